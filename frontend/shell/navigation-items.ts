/**
 * What the signed-in frame offers to whom: the sidebar's and the "More" drawer's items, which
 * layout a path gets and where a sideways swipe leads.
 */

export interface NavAccess {
  storeType: string;
  isAdmin: boolean;
  canManageStockBatch: boolean;
}

export interface NavItem {
  name: string;
  href: string;
  /** Shown beside the expanded sidebar item. */
  tooltip?: string;
}

const PRESCRIPTIONS: NavItem = { name: "Prescriptions", href: "/prescriptions", tooltip: "Manage prescription queues and fulfillments" };
const PROCUREMENT: NavItem = { name: "Procurement", href: "/procurement", tooltip: "Manage purchase orders and vendor relations" };
const EXPENSES: NavItem = { name: "Expenses", href: "/expenses", tooltip: "Track store expenses and cash flow" };
const REPORTS: NavItem = { name: "Reports", href: "/reports", tooltip: "View detailed analytics and performance reports" };
const ACTIVITY_LOG: NavItem = { name: "Activity Log", href: "/activity-log" };
const SETTINGS: NavItem = { name: "Settings", href: "/settings" };

const managesStore = (access: NavAccess) => access.isAdmin || access.canManageStockBatch;

export function sidebarItems(access: NavAccess): NavItem[] {
  return [
    { name: "Dashboard", href: "/dashboard" },
    { name: "Inventory", href: "/inventory" },
    { name: "Point of Sale", href: "/pos" },
    ...(access.storeType === "pharmacy" ? [PRESCRIPTIONS] : []),
    { name: "Customers", href: "/customers" },
    ...(managesStore(access)
      ? [PROCUREMENT, EXPENSES, REPORTS, ACTIVITY_LOG, SETTINGS]
      : [EXPENSES, { name: "Daily Close", href: "/reports?tab=daily_close" }]),
  ];
}

export function moreDrawerItems(access: NavAccess): NavItem[] {
  return [
    ...(access.storeType === "pharmacy" ? [PRESCRIPTIONS] : []),
    ...(managesStore(access) ? [PROCUREMENT, EXPENSES, REPORTS, ACTIVITY_LOG, SETTINGS] : [EXPENSES]),
  ];
}

/** An item is active on every path under its own; its query does not count. */
export function isActivePath(pathname: string, href: string): boolean {
  return pathname.startsWith(href.split("?")[0]);
}

export function tourNavId(href: string): string {
  return `tour-nav${href.replaceAll("/", "-")}`;
}

export type LayoutVariant = "pos" | "settings" | "createPO" | "default";

export function layoutVariant(pathname: string): LayoutVariant {
  if (pathname.startsWith("/pos")) return "pos";
  if (pathname.startsWith("/settings")) return "settings";
  if (pathname.startsWith("/procurement/new")) return "createPO";
  return "default";
}

/** The paths of the bottom bar, in swipe order. */
export const SWIPE_PATHS = ["/dashboard", "/inventory", "/pos", "/customers"] as const;

export const SWIPE_MIN_PX = 50;

export type SwipeOutcome = { kind: "navigate"; href: string; from: "left" | "right" } | { kind: "openMore" } | null;

/** Where a finished swipe by (dx, dy) on `pathname` leads; null when it was no swipe. */
export function swipeOutcome(pathname: string, dx: number, dy: number): SwipeOutcome {
  if (Math.abs(dx) <= Math.abs(dy) || Math.abs(dx) <= SWIPE_MIN_PX) return null;
  const index = SWIPE_PATHS.findIndex((path) => pathname.startsWith(path));
  if (index < 0) return null;
  if (dx > 0) return index > 0 ? { kind: "navigate", href: SWIPE_PATHS[index - 1], from: "left" } : null;
  if (index === SWIPE_PATHS.length - 1) return { kind: "openMore" };
  return { kind: "navigate", href: SWIPE_PATHS[index + 1], from: "right" };
}

/** The bottom bar's "More" is active on every page outside its four paths. */
export function isMoreActive(pathname: string): boolean {
  return !SWIPE_PATHS.some((path) => pathname.startsWith(path));
}
