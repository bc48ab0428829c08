"use client";

/** The Register Configs tab: five checkout switches, each saved the moment it is flipped. */
import { SettingSwitch, SettingsCard } from "../settings-card";
import type { InstantSwitchColumn } from "../store-settings-actions";
import type { SettingsValue } from "../use-settings";

type FormSwitch = "requireSaleNotes" | "displayStockLevels" | "uppercaseDisplayEnabled";

interface RegisterSwitch {
  id: string;
  label: string;
  description: string;
  column: InstantSwitchColumn;
  /** The form value it shows; without one it shows the store row's column. */
  formValue?: FormSwitch;
}

const REGISTER_SWITCHES: readonly RegisterSwitch[] = [
  {
    id: "require-sale-notes",
    label: "Require Sale Notes",
    description: "Ensure every sale includes a note before checkout can be completed.",
    column: "require_sale_notes",
    formValue: "requireSaleNotes",
  },
  {
    id: "display-stock-levels",
    label: "Display Item Stock Levels",
    description: "Show available stock next to each item while selling.",
    column: "display_stock_levels",
    formValue: "displayStockLevels",
  },
  {
    id: "uppercase-display",
    label: "Display Names in Uppercase",
    description:
      "Show product and category names in uppercase across the app, receipts, and exports. Names are always stored the same way regardless of this setting.",
    column: "uppercase_display_enabled",
    formValue: "uppercaseDisplayEnabled",
  },
  {
    id: "markup-sales",
    label: "Enable Markup Sales",
    description:
      "Let staff mark up a sale's price at checkout - either for a reseller agent (commission owed) or as a store markup kept in-house. Off by default.",
    column: "markup_sales_enabled",
  },
  {
    id: "allow-sale-without-stock",
    label: "Allow sales beyond recorded stock",
    description:
      "Staff can sell more than the system shows. The extra units are recorded as owed and are taken off the next delivery you receive. Make sure every till is updated before turning this on.",
    column: "allow_sale_without_stock",
  },
];

export function RegisterConfigsTab(settings: SettingsValue) {
  const { storeProfile, saveStoreSwitch } = settings;
  const setters: Record<FormSwitch, (on: boolean) => void> = {
    requireSaleNotes: settings.setRequireSaleNotes,
    displayStockLevels: settings.setDisplayStockLevels,
    uppercaseDisplayEnabled: settings.setUppercaseDisplayEnabled,
  };
  return (
    <SettingsCard title="Register Configs" description="Manage specific configurations and settings for your registers.">
      {REGISTER_SWITCHES.map((entry) => (
        <SettingSwitch
          key={entry.id}
          id={entry.id}
          label={entry.label}
          description={entry.description}
          checked={entry.formValue ? settings[entry.formValue] : Number(storeProfile?.[entry.column] ?? 0) === 1}
          onCheckedChange={(on) => {
            if (entry.formValue) setters[entry.formValue](on);
            void saveStoreSwitch(entry.column, on);
          }}
        />
      ))}
    </SettingsCard>
  );
}
