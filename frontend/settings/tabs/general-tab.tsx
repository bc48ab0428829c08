"use client";

/** The General tab: how the program looks on this device, and the store's regional settings. */
import { MonitorIcon, MoonIcon, SunIcon } from "lucide-react";
import { APP_NAME } from "@/foundation/build/constants";
import { cn } from "@/foundation/format/cn";
import { COLOR_THEMES } from "@/shell/theme-customizer";
import { useSidebarPeekPreference } from "@/shell/sidebar-preferences";
import type { ThemeMode } from "@/shell/theme-mode";
import { SettingSwitch, SettingsCard } from "../settings-card";
import type { SettingsValue } from "../use-settings";
import { RegionalSettingsCard } from "./regional-card";

const MODES: { mode: ThemeMode; label: string; Icon: typeof SunIcon }[] = [
  { mode: "light", label: "Light", Icon: SunIcon },
  { mode: "dark", label: "Dark", Icon: MoonIcon },
  { mode: "system", label: "System", Icon: MonitorIcon },
];

const choiceClass = (chosen: boolean) =>
  cn("flex items-center gap-2 rounded-lg border p-3 text-left text-sm font-medium transition-colors hover:bg-accent", chosen && "border-primary ring-2 ring-primary");

export function GeneralTab(settings: SettingsValue) {
  const { theme, setTheme, activeTheme, setAppTheme, tabAccess } = settings;
  const { peekEnabled, setPeekEnabled } = useSidebarPeekPreference();
  return (
    <div className="flex flex-col gap-6">
      <SettingsCard title="Appearance" description={`Customize how ${APP_NAME} looks on this device.`}>
        <section aria-labelledby="theme-mode-heading" className="flex flex-col gap-2">
          <h3 id="theme-mode-heading" className="text-sm font-semibold">
            Theme Mode
          </h3>
          <div className="grid grid-cols-3 gap-2">
            {MODES.map(({ mode, label, Icon }) => (
              <button key={mode} type="button" aria-pressed={theme === mode} onClick={() => setTheme(mode)} className={choiceClass(theme === mode)}>
                <Icon aria-hidden="true" className="size-4" />
                {label}
              </button>
            ))}
          </div>
        </section>
        <section aria-labelledby="color-themes-heading" className="flex flex-col gap-2">
          <h3 id="color-themes-heading" className="text-sm font-semibold">
            Color Themes
          </h3>
          <div className="grid grid-cols-1 gap-2 sm:grid-cols-2 lg:grid-cols-3">
            {COLOR_THEMES.map((option) => (
              <button
                key={option.id}
                type="button"
                aria-pressed={activeTheme === option.id}
                onClick={() => void setAppTheme(option.id)}
                className={choiceClass(activeTheme === option.id)}
              >
                <span aria-hidden="true" className="size-5 rounded-full" style={{ background: option.swatch }} />
                {option.name}
              </button>
            ))}
          </div>
        </section>
      </SettingsCard>
      <SettingsCard title="Sidebar" description="Controls how the collapsed sidebar behaves on this device.">
        <SettingSwitch
          id="sidebar-peek"
          label="Expand on hover when collapsed"
          description="When off, the collapsed sidebar stays icon-only and won't expand when your cursor passes over it. Only applies with a mouse or trackpad. Touch devices (eg tablets) never peek on hover."
          checked={peekEnabled}
          onCheckedChange={setPeekEnabled}
        />
      </SettingsCard>
      {tabAccess.holds("manage_store_settings") && <RegionalSettingsCard {...settings} />}
    </div>
  );
}
