"use client";

/**
 * What each settings tab shows: one entry per tab key. A tab without an entry shows its header
 * only. Every content component gets the whole `useSettings` object as its props. `data`, `roles`,
 * `branches` and `diagnostics` are loaded the first time they are shown.
 */
import dynamic from "next/dynamic";
import type { ComponentType } from "react";
import { CategorySettingsSection, UnitSettingsSection } from "@/catalog/settings-sections";
import { PaymentMethodsTab } from "@/pos/payment-methods-tab";
import { ReceiptSettingsTab } from "@/pos/receipt-settings-tab";
import { PermissionMatrix } from "@/identity/roles-editor/permission-matrix";
import { PersonalInfoCard } from "@/sync/account";
import type { SettingsTabKey } from "./settings-tabs";
import { AlertsTab } from "./tabs/alerts-tab";
import { BusinessInfoTab } from "./tabs/business-info-tab";
import { DangerZoneTab } from "./tabs/danger-zone-tab";
import { GeneralTab } from "./tabs/general-tab";
import { RegisterConfigsTab } from "./tabs/register-configs-tab";
import { SecurityTab } from "./tabs/security-tab";
import { StaffTab } from "./tabs/staff-tab";
import { SystemTab } from "./tabs/system-tab";
import type { SettingsValue } from "./use-settings";

export type SettingsTabContent = ComponentType<SettingsValue>;

function Loading() {
  return <p className="p-4 text-sm text-muted-foreground">Loading...</p>;
}

export const TAB_CONTENTS: Partial<Record<SettingsTabKey, SettingsTabContent>> = {
  appearance: GeneralTab,
  "personal-info": PersonalInfoCard,
  security: SecurityTab,
  "business-info": BusinessInfoTab,
  branches: dynamic(() => import("./tabs/branches-tab").then((module) => module.BranchesTab), { loading: Loading }),
  staff: StaffTab,
  roles: PermissionMatrix,
  "register-configs": RegisterConfigsTab,
  "product-units": UnitSettingsSection,
  categories: CategorySettingsSection,
  "payment-methods": PaymentMethodsTab,
  "receipt-settings": ReceiptSettingsTab,
  notifications: AlertsTab,
  system: SystemTab,
  "danger-zone": DangerZoneTab,
  data: dynamic(() => import("./tabs/data-panel").then((module) => module.DataPanel), { loading: Loading }),
  // Never pre-rendered: it reads the device's own database and storage.
  diagnostics: dynamic(() => import("./diagnostics/device-diagnostics-panel").then((module) => module.DeviceDiagnosticsPanel), { ssr: false, loading: Loading }),
};
