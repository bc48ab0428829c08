/**
 * The header's title, tooltip description and actions for a path: the first entry whose path is a
 * prefix of the current one, and who may see each action.
 */
import { APP_NAME } from "@/foundation/build/constants";

export interface HeaderAccess {
  role: string | null;
  isAdmin: boolean;
  canManageStockBatch: boolean;
  storeCount: number;
  hasPermission(permission: string): boolean;
}

export interface HeaderAction {
  label: string;
  href: string;
  /** Opens the count overlay instead of navigating. */
  opensAudit?: boolean;
}

type Rule = "adminOnly" | "adminOrSalesStaff" | { permission: string };

interface PrimaryEntry extends HeaderAction {
  rules: readonly Rule[];
  /** Needs `isAdmin` and more than one store; else the fallback is offered. */
  multiStoreAdmin?: HeaderAction;
}

interface PageEntry {
  path: string;
  title: string;
  description: string;
  primary?: PrimaryEntry;
  audit?: boolean;
}

const ADD_PRODUCT: HeaderAction = { label: "Add Product", href: "/inventory/catalog?action=add" };
const START_AUDIT: HeaderAction = { label: "Start Audit", href: "/inventory/audits", opensAudit: true };
const adminOnly = (action: HeaderAction): PrimaryEntry => ({ ...action, rules: ["adminOnly"] });

export const PAGE_TABLE: readonly PageEntry[] = [
  { path: "/dashboard", title: "Dashboard", description: "Your store's daily overview.", primary: { label: "New Sale", href: "/pos", rules: [] } },
  {
    path: "/inventory/catalog",
    title: "Product Catalog",
    description: "Manage your pharmacy's core product database and pricing.",
    primary: adminOnly(ADD_PRODUCT),
    audit: true,
  },
  {
    path: "/inventory/services",
    title: "Services Catalog",
    description: "Manage walk-in spa, styling, clinic, or repair services.",
    primary: adminOnly({ label: "Add Service", href: "/inventory/services?action=add" }),
  },
  { path: "/inventory/overview", title: "Inventory Dashboard", description: "Overview of your inventory health and metrics.", primary: adminOnly(ADD_PRODUCT), audit: true },
  {
    path: "/inventory/adjustments",
    title: "Stock Adjustments",
    description: "Every stock correction made outside a sale, purchase, or transfer.",
    primary: { label: "Adjust Stock", href: "/inventory/adjustments?action=create", rules: [{ permission: "adjust_stock_counts" }] },
    audit: true,
  },
  {
    path: "/inventory/ledger",
    title: "Stock Movements",
    description: "Full audit trail of every stock movement: sales, receipts, and adjustments.",
    primary: { label: "Transfer Stock", href: "/inventory/ledger?action=transfer", rules: ["adminOnly"], multiStoreAdmin: ADD_PRODUCT },
    audit: true,
  },
  { path: "/inventory", title: "Inventory Dashboard", description: "Overview of your inventory health and metrics.", primary: adminOnly(ADD_PRODUCT), audit: true },
  {
    path: "/customers",
    title: "Customer Management",
    description: "View and manage customer profiles, credit, and history.",
    primary: { label: "Add Customer", href: "/customers?action=add", rules: [{ permission: "manage_customers" }] },
  },
  { path: "/sales", title: "Sales History", description: "View and manage past transactions and returns." },
  {
    path: "/prescriptions",
    title: "Prescription Management",
    description: "Track and fulfill patient prescriptions securely.",
    primary: { label: "New Prescription", href: "/prescriptions?action=add", rules: [{ permission: "manage_prescriptions" }] },
  },
  {
    path: "/procurement/vendors",
    title: "Vendors & Suppliers",
    description: "Manage supplier directory and view debt.",
    primary: { label: "Add Supplier", href: "/procurement/vendors?action=add", rules: ["adminOnly", { permission: "manage_suppliers" }] },
  },
  {
    path: "/procurement/requests",
    title: "Requested Products",
    description: "View and manage products requested by staff or customers.",
    primary: adminOnly({ label: "Request Product", href: "/procurement/requests?action=add" }),
  },
  { path: "/procurement/new", title: "Create Purchase Order", description: "Make new purchase orders." },
  {
    path: "/procurement",
    title: "Procurement",
    description: "Manage suppliers, create purchase orders, and track deliveries.",
    primary: { label: "Create Order", href: "/procurement/new", rules: ["adminOnly", { permission: "manage_purchase_orders" }] },
  },
  {
    path: "/expenses",
    title: "Expenses",
    description: "Track and manage your pharmacy's operational expenses.",
    primary: { label: "Add Expense", href: "/expenses?action=add", rules: ["adminOrSalesStaff", { permission: "record_expenses" }] },
  },
  { path: "/reports", title: "Reporting Center", description: "View performance metrics and generate detailed reports." },
  { path: "/settings", title: "Settings", description: "Manage your pharmacy configuration and preferences." },
];

export interface PageHeaderInfo {
  title: string;
  description?: string;
  primary?: HeaderAction;
  secondary?: HeaderAction;
}

function passes(rule: Rule, access: HeaderAccess): boolean {
  if (rule === "adminOnly") return access.canManageStockBatch;
  if (rule === "adminOrSalesStaff") return access.canManageStockBatch || access.role === "sales_staff";
  return access.hasPermission(rule.permission);
}

function primaryAction(entry: PrimaryEntry, access: HeaderAccess): HeaderAction | undefined {
  if (!entry.rules.every((rule) => passes(rule, access))) return undefined;
  if (entry.multiStoreAdmin && !(access.isAdmin && access.storeCount > 1)) return entry.multiStoreAdmin;
  return { label: entry.label, href: entry.href };
}

export function pageHeaderInfo(pathname: string, access: HeaderAccess): PageHeaderInfo {
  const entry = PAGE_TABLE.find((row) => pathname.startsWith(row.path));
  if (!entry) return { title: APP_NAME };
  return {
    title: entry.title,
    description: entry.description,
    primary: entry.primary && primaryAction(entry.primary, access),
    secondary: entry.audit && access.hasPermission("perform_stock_audit") ? START_AUDIT : undefined,
  };
}

/** The dashboard's title: a greeting by the local hour. */
export function greetingFor(hour: number): string {
  if (hour < 12) return "Good morning,";
  if (hour === 12) return "Good noon,";
  if (hour < 17) return "Good afternoon,";
  return "Good evening,";
}
