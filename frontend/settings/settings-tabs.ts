/**
 * The settings area's tabs: their sidebar groups and labels, the index cards, who may open each,
 * the header titles and how the page addresses map onto them.
 */

export const SETTINGS_TAB_KEYS = [
  "appearance",
  "personal-info",
  "security",
  "business-info",
  "branches",
  "staff",
  "roles",
  "payment-methods",
  "receipt-settings",
  "register-configs",
  "product-units",
  "categories",
  "notifications",
  "data",
  "system",
  "danger-zone",
  "diagnostics",
] as const;

export type SettingsTabKey = (typeof SETTINGS_TAB_KEYS)[number];

/**
 * "everyone"; "admin" (needs `isAdmin`); a permission key, which decides instead of `isAdmin`; or
 * "support-session" (only during a till inspection or a support hand-over).
 */
export type TabAccess = "everyone" | "admin" | { permission: string } | "support-session";

export interface SettingsTab {
  key: SettingsTabKey;
  /** Sidebar and index heading; the first group has none. */
  group: string | null;
  label: string;
  cardTitle: string;
  cardDescription: string;
  access: TabAccess;
}

const permission = (key: string): TabAccess => ({ permission: key });

export const SETTINGS_TABS: readonly SettingsTab[] = [
  { key: "appearance", group: null, label: "General", cardTitle: "General", cardDescription: "Theme & Display settings", access: "everyone" },
  { key: "personal-info", group: "Account", label: "Personal Info", cardTitle: "Personal Info", cardDescription: "Profile, sessions & account settings", access: "admin" },
  { key: "security", group: "Account", label: "Security", cardTitle: "Security", cardDescription: "PIN & access control", access: "everyone" },
  {
    key: "business-info",
    group: "Business",
    label: "Business Info",
    cardTitle: "Business Info",
    cardDescription: "Business details & contact specialist",
    access: permission("manage_store_settings"),
  },
  { key: "branches", group: "Business", label: "Branches", cardTitle: "Branches", cardDescription: "Manage every store location", access: permission("manage_store_settings") },
  { key: "staff", group: "Business", label: "Staff", cardTitle: "Staff", cardDescription: "Manage store personnel", access: "admin" },
  { key: "roles", group: "Business", label: "Roles", cardTitle: "Roles & Permissions", cardDescription: "Custom staff permissions", access: "admin" },
  {
    key: "payment-methods",
    group: "Sales",
    label: "Payment Methods",
    cardTitle: "Payment Methods",
    cardDescription: "Accepted payment options",
    access: permission("manage_payment_accounts"),
  },
  {
    key: "receipt-settings",
    group: "Sales",
    label: "Receipt Settings",
    cardTitle: "Receipt Settings",
    cardDescription: "Header, footer & branding",
    access: permission("manage_store_settings"),
  },
  {
    key: "register-configs",
    group: "Sales",
    label: "Register Configs",
    cardTitle: "Register Configs",
    cardDescription: "Checkout rules & behavior",
    access: permission("manage_store_settings"),
  },
  { key: "product-units", group: "Inventory", label: "Product Units", cardTitle: "Product Units", cardDescription: "Manage selling & pack units", access: "admin" },
  { key: "categories", group: "Inventory", label: "Categories", cardTitle: "Categories", cardDescription: "Organize your product catalog", access: "admin" },
  { key: "notifications", group: "System", label: "Alerts", cardTitle: "Alerts", cardDescription: "Stock & expiry warnings", access: "everyone" },
  { key: "data", group: "System", label: "Data & Sync", cardTitle: "Data & Sync", cardDescription: "Cloud backup & resets", access: permission("backup_restore_data") },
  { key: "system", group: "System", label: "System", cardTitle: "System", cardDescription: "App information & logs", access: permission("manage_device_settings") },
  { key: "danger-zone", group: "Danger Zone", label: "Danger Zone", cardTitle: "Danger Zone", cardDescription: "Irreversible resets & deletions", access: "admin" },
  {
    key: "diagnostics",
    group: "Support",
    label: "Diagnostics",
    cardTitle: "Diagnostics",
    cardDescription: "What this device believes about its own sync",
    access: "support-session",
  },
];

const TAB_BY_KEY = new Map(SETTINGS_TABS.map((tab) => [tab.key, tab]));

export function isSettingsTabKey(key: string): key is SettingsTabKey {
  return TAB_BY_KEY.has(key as SettingsTabKey);
}

/** The page addresses that are not tab keys themselves. */
export const SETTINGS_TAB_ALIASES: Readonly<Record<string, SettingsTabKey>> = {
  account: "personal-info",
  store: "business-info",
  general: "appearance",
  alerts: "notifications",
  cloud: "data",
};

/** Every `/settings/<key>` page that is pre-rendered: each tab key and each alias. */
export const SETTINGS_ROUTE_KEYS: readonly string[] = [...SETTINGS_TAB_KEYS, ...Object.keys(SETTINGS_TAB_ALIASES)].sort();

/** The tab a route key names (aliases translated), or null for an unknown key. */
export function tabOfRouteKey(routeKey: string): SettingsTabKey | null {
  const key = SETTINGS_TAB_ALIASES[routeKey] ?? routeKey;
  return isSettingsTabKey(key) ? key : null;
}

/** The address a tab change writes. */
export function settingsPathOf(key: SettingsTabKey): string {
  const urlKey = key === "appearance" ? "general" : key === "notifications" ? "alerts" : key;
  return `/settings/${urlKey}`;
}

const HEADER_TITLES: Partial<Record<SettingsTabKey, string>> = {
  appearance: "General",
  notifications: "Alerts",
  "personal-info": "Personal Info",
  "business-info": "Business Info",
  "payment-methods": "Payment Methods",
  "receipt-settings": "Receipt Settings",
  "register-configs": "Register Configs",
  "product-units": "Product Units",
  roles: "Roles & Permissions",
  "danger-zone": "Danger Zone",
  diagnostics: "Diagnostics",
};

export function headerTitleOf(key: SettingsTabKey): string {
  return HEADER_TITLES[key] ?? key.charAt(0).toUpperCase() + key.slice(1);
}

/** What `canAccessTab` needs to know of the window's session. */
export interface TabAccessContext {
  isAdmin: boolean;
  isInspecting: boolean;
  isImpersonating: boolean;
  holds(permission: string): boolean;
}

export function canAccessTab(key: SettingsTabKey, session: TabAccessContext): boolean {
  const supportSession = session.isInspecting || session.isImpersonating;
  if (key === "diagnostics") return supportSession;
  // A till inspection is read-only and about the device's sync; nothing else of the settings opens.
  if (session.isInspecting) return false;
  const { access } = TAB_BY_KEY.get(key)!;
  if (typeof access === "object") return session.holds(access.permission);
  return access === "everyone" || (access === "admin" && session.isAdmin);
}

const CONTENT_FOR_ADMINS: ReadonlySet<SettingsTabKey> = new Set(["personal-info", "staff", "roles", "product-units", "categories", "danger-zone"]);
const CONTENT_FOR_EVERYONE: ReadonlySet<SettingsTabKey> = new Set(["appearance", "security", "notifications"]);

/** Whether a tab's content is drawn, which is checked again where it is drawn. */
export function mayShowTabContent(key: SettingsTabKey, session: TabAccessContext): boolean {
  if (CONTENT_FOR_ADMINS.has(key)) return session.isAdmin;
  if (CONTENT_FOR_EVERYONE.has(key)) return true;
  if (key === "diagnostics") return session.isInspecting || session.isImpersonating;
  return canAccessTab(key, session);
}

/** The tab an address opens: its key when allowed, else General; General without a key. */
export function openingTab(routeKey: string | null | undefined, session: TabAccessContext): SettingsTabKey {
  const key = routeKey ? tabOfRouteKey(routeKey) : null;
  return key && canAccessTab(key, session) ? key : "appearance";
}

export interface SettingsTabGroup {
  heading: string | null;
  tabs: SettingsTab[];
}

/** The sidebar's and the index's groups, with only the allowed tabs; empty groups left out. */
export function visibleTabGroups(session: TabAccessContext): SettingsTabGroup[] {
  const groups: SettingsTabGroup[] = [];
  for (const tab of SETTINGS_TABS) {
    if (!canAccessTab(tab.key, session)) continue;
    const last = groups.at(-1);
    if (last && last.heading === tab.group) last.tabs.push(tab);
    else groups.push({ heading: tab.group, tabs: [tab] });
  }
  return groups;
}
