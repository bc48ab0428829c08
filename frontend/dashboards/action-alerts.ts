/** The Action Center's alerts: collected in a fixed order, then sorted by priority, keeping that order among equals. */
import { pluralize } from "@/foundation/format/helpers";

export type AlertPriority = "critical" | "warning" | "info" | "success";
export type AlertKind = "cloud" | "staff" | "store" | "expiry" | "stock" | "oversold" | "owed" | "widget" | "app" | "sync";

export interface ActionAlert {
  id: string;
  priority: AlertPriority;
  kind: AlertKind;
  title: string;
  description: string;
  /** Where a click goes; the widget prompt runs its action instead. */
  href?: string;
}

export interface AlertFacts {
  cloudLinked: boolean;
  staffCount: number;
  profile: Record<string, unknown> | null;
  expiringSoon: number;
  lowStock: number;
  oversold: { count: number; firstName: string | null };
  owed: { count: number; firstName: string | null };
  missingExpiry: number;
  widgetPrompt: boolean;
  getTheApp: boolean;
  pendingChanges: number;
}

const RANK: Record<AlertPriority, number> = { critical: 3, warning: 2, info: 1, success: 0 };

const filled = (value: unknown) => value !== null && value !== undefined && String(value).trim() !== "";

/** The share of the profile's contact fields that are filled (the licence too for a pharmacy), in whole percent. */
export function profileCompleteness(profile: Record<string, unknown>): number {
  const fields = ["name", "address", "phone", "email", "logo_url", ...(profile.store_type === "pharmacy" ? ["pcn_license"] : [])];
  return Math.round((fields.filter((field) => filled(profile[field])).length / fields.length) * 100);
}

export function collectAlerts(facts: AlertFacts): ActionAlert[] {
  const alerts: ActionAlert[] = [];
  const add = (alert: ActionAlert) => alerts.push(alert);
  if (!facts.cloudLinked) {
    add({ id: "cloud-sync", priority: "critical", kind: "cloud", title: "No Cloud Account", description: "Enable backups and remote sync.", href: "/settings/cloud" });
  }
  if (facts.staffCount === 0) {
    add({ id: "no-staff", priority: "critical", kind: "staff", title: "No Staff Accounts", description: "Create staff PINs for POS access.", href: "/settings/staff" });
  }
  if (!facts.profile) {
    add({ id: "profile-missing", priority: "critical", kind: "store", title: "Store Setup Required", description: "Configure business details.", href: "/settings/store" });
  } else {
    const complete = profileCompleteness(facts.profile);
    if (complete < 100) {
      add({ id: "profile-incomplete", priority: "info", kind: "store", title: `Profile ${complete}% Complete`, description: "Ensure professional receipts.", href: "/settings/store" });
    }
  }
  if (facts.expiringSoon > 0) {
    const n = facts.expiringSoon;
    add({ id: "expiring-soon", priority: "warning", kind: "expiry", title: `${n} ${pluralize(n, "Item")} Expiring`, description: "Discount or remove items.", href: "/inventory/catalog" });
  }
  if (facts.lowStock > 0) {
    const n = facts.lowStock;
    add({ id: "low-stock", priority: "warning", kind: "stock", title: `${n} ${pluralize(n, "Item")} Low Stock`, description: "Below designated reorder level.", href: "/inventory/catalog?status=low_stock" });
  }
  if (facts.oversold.count > 0) {
    const { count: n, firstName } = facts.oversold;
    add({
      id: "oversold",
      priority: "critical",
      kind: "oversold",
      title: `${n} ${pluralize(n, "Item")} Oversold`,
      description: n === 1 && firstName ? `${firstName} — stock floored at zero.` : "Stock floored at zero — reconcile now.",
      href: "/inventory/catalog?status=out_of_stock",
    });
  }
  if (facts.owed.count > 0) {
    const { count: n, firstName } = facts.owed;
    add({
      id: "owed-units",
      priority: "warning",
      kind: "owed",
      title: `${n} ${pluralize(n, "Product")} Owed`,
      description: n === 1 && firstName ? `${firstName} — receive stock to settle.` : "Sold before stock received. Receive delivery to settle.",
      href: "/inventory/catalog?status=stock_owed",
    });
  }
  if (facts.missingExpiry > 0) {
    const n = facts.missingExpiry;
    add({ id: "missing-expiry", priority: "warning", kind: "expiry", title: `${n} ${pluralize(n, "Batch", "Batches")} Missing Expiry`, description: "Update to maintain safety net.", href: "/inventory/overview" });
  }
  if (facts.widgetPrompt) {
    add({ id: "add-widget", priority: "info", kind: "widget", title: "Add Home Screen Widget", description: "See today's sales at a glance." });
  }
  if (facts.getTheApp) {
    add({ id: "get-the-app", priority: "info", kind: "app", title: "Get the App", description: "Install or download Kelvora for faster access.", href: "/settings/system" });
  }
  if (facts.pendingChanges > 0) {
    const n = facts.pendingChanges;
    add({ id: "pending-sync", priority: "warning", kind: "sync", title: `${n} ${pluralize(n, "Change")} Unsynced`, description: "Sync to cloud to backup safely.", href: "/settings/cloud" });
  }
  // Array.prototype.sort is stable: equals keep their collection order.
  return alerts.sort((a, b) => RANK[b.priority] - RANK[a.priority]);
}
