/**
 * The permission keys, what each role holds by default and which keys later catalogue versions
 * added to groups stored under an older one.
 */

export type PermissionCategory =
  | "Sales & POS"
  | "Inventory & Stock"
  | "Prescriptions"
  | "Customers & Loyalty"
  | "Reports & Activity"
  | "Expenses"
  | "Staff & Groups"
  | "Store & Settings";

export interface PermissionEntry {
  key: string;
  label: string;
  category: PermissionCategory;
  description?: string;
}

const SALES: PermissionCategory = "Sales & POS";
const STOCK: PermissionCategory = "Inventory & Stock";
const RX: PermissionCategory = "Prescriptions";
const CUSTOMERS: PermissionCategory = "Customers & Loyalty";
const REPORTS: PermissionCategory = "Reports & Activity";
const EXPENSES: PermissionCategory = "Expenses";
const STAFF: PermissionCategory = "Staff & Groups";
const SETTINGS: PermissionCategory = "Store & Settings";

export const PERMISSION_CATALOG: readonly PermissionEntry[] = [
  { key: "process_sales", label: "Process Sales", category: SALES },
  { key: "apply_discounts", label: "Apply Discounts", category: SALES },
  { key: "void_refund_sales", label: "Void / Refund Sales", category: SALES },
  { key: "override_price", label: "Override Price at Checkout", category: SALES },
  { key: "hold_sales", label: "Hold / Resume a Sale", category: SALES },
  { key: "view_sales_history", label: "View Sales History", category: SALES },
  { key: "reprint_receipt", label: "Reprint / Re-send a Receipt", category: SALES },
  { key: "run_daily_close", label: "Run Daily Close (End of Day)", category: SALES },
  { key: "manage_products", label: "Manage Products & Categories", category: STOCK },
  { key: "adjust_stock_counts", label: "Adjust Stock Counts", category: STOCK },
  { key: "manage_purchase_orders", label: "Manage Purchase Orders", category: STOCK },
  { key: "receive_purchase_orders", label: "Receive Purchase Orders", category: STOCK },
  { key: "manage_suppliers", label: "Manage Suppliers", category: STOCK },
  { key: "request_stock_transfers", label: "Request Stock Transfers", category: STOCK },
  { key: "approve_stock_transfers", label: "Review Stock Transfers", category: STOCK },
  { key: "view_cost_fields", label: "View Cost & Margin Fields", category: STOCK },
  { key: "edit_product_cost", label: "Edit Product Cost Price", category: STOCK },
  { key: "edit_product_price", label: "Edit Product Selling Price", category: STOCK },
  { key: "delete_products", label: "Delete Products", category: STOCK },
  { key: "perform_stock_audit", label: "Perform Stock Audit (Physical Count)", category: STOCK },
  { key: "view_stock_adjustment_history", label: "View Stock Adjustment History", category: STOCK },
  { key: "print_product_labels", label: "Print Product Labels & Tags", category: STOCK },
  { key: "export_product_list", label: "Export Product List", category: STOCK },
  { key: "view_suppliers", label: "View Supplier Details", category: STOCK },
  { key: "delete_suppliers", label: "Delete Suppliers", category: STOCK },
  {
    key: "view_stock_quantities",
    label: "View Stock Quantities",
    category: STOCK,
    description:
      "Hides stock numbers on selling and browsing screens. Staff still see 'In stock', 'Low stock' and 'Out of stock'. Staff who can count, adjust or receive stock, view stock history or view reports still see quantities on those screens. This hides numbers from view; it does not encrypt the till's data. It takes effect on each till once that till is updated.",
  },
  { key: "dispense_prescriptions", label: "Dispense Prescriptions", category: RX },
  { key: "manage_prescriptions", label: "Manage Prescription Records", category: RX },
  { key: "manage_customers", label: "Manage Customers", category: CUSTOMERS },
  { key: "manage_loyalty", label: "Manage Loyalty Program", category: CUSTOMERS },
  { key: "delete_customers", label: "Delete Customers", category: CUSTOMERS },
  { key: "view_customer_balances", label: "View Customer Account Balances", category: CUSTOMERS },
  { key: "view_reports", label: "View Reports & Analytics", category: REPORTS },
  { key: "export_reports", label: "Export / Print Reports", category: REPORTS },
  { key: "view_activity_log", label: "View Activity Log", category: REPORTS },
  { key: "view_dashboard", label: "View Dashboard Overview", category: REPORTS },
  { key: "view_financial_reports", label: "View Financial Reports (P&L, Margins)", category: REPORTS },
  { key: "record_expenses", label: "Record Expenses", category: EXPENSES },
  { key: "view_all_expenses", label: "View All Expenses", category: EXPENSES },
  { key: "manage_staff", label: "Manage Staff", category: STAFF },
  { key: "manage_roles_permissions", label: "Manage Roles & Permission Groups", category: STAFF },
  { key: "manage_store_settings", label: "Manage Store Settings", category: SETTINGS },
  { key: "manage_payment_accounts", label: "Manage Payment Accounts", category: SETTINGS },
  { key: "manage_online_store", label: "Manage Online Store", category: SETTINGS },
  { key: "backup_restore_data", label: "Backup / Restore Local Data", category: SETTINGS },
  { key: "manage_device_settings", label: "Manage This Device's Settings", category: SETTINGS },
  { key: "install_app_updates", label: "Install App Updates", category: SETTINGS },
  { key: "factory_reset", label: "Factory Reset Device", category: SETTINGS },
];

export const PERMISSION_CATEGORIES: readonly PermissionCategory[] = [SALES, STOCK, RX, CUSTOMERS, REPORTS, EXPENSES, STAFF, SETTINGS];

const ALL_KEYS: readonly string[] = PERMISSION_CATALOG.map((entry) => entry.key);

/** Keys some screen checks; `view_dashboard` is stored and edited but gates nothing yet. */
export const ENFORCED_PERMISSION_KEYS: ReadonlySet<string> = new Set(ALL_KEYS.filter((key) => key !== "view_dashboard"));

export const PERMISSION_CATALOG_VERSION = 3;

export type StaffRole = "admin" | "manager" | "specialist" | "sales_staff" | "auditor";

/** The default groups' roles, in the order they are seeded. */
export const DEFAULT_GROUP_ROLES: readonly StaffRole[] = ["admin", "manager", "specialist", "sales_staff", "auditor"];

const MANAGER_EXCLUDED: ReadonlySet<string> = new Set(["view_activity_log", "manage_roles_permissions", "factory_reset"]);

export const DEFAULT_GROUP_PERMISSIONS: Readonly<Record<StaffRole, readonly string[]>> = {
  admin: ALL_KEYS,
  manager: ALL_KEYS.filter((key) => !MANAGER_EXCLUDED.has(key)),
  specialist: [
    "process_sales",
    "manage_products",
    "adjust_stock_counts",
    "manage_purchase_orders",
    "receive_purchase_orders",
    "manage_suppliers",
    "request_stock_transfers",
    "dispense_prescriptions",
    "manage_prescriptions",
    "manage_customers",
    "record_expenses",
    "hold_sales",
    "view_sales_history",
    "view_cost_fields",
    "edit_product_cost",
    "edit_product_price",
    "perform_stock_audit",
    "view_stock_adjustment_history",
    "print_product_labels",
    "export_product_list",
    "view_suppliers",
    "view_dashboard",
    "manage_device_settings",
    "view_customer_balances",
    "view_stock_quantities",
  ],
  sales_staff: [
    "process_sales",
    "manage_customers",
    "record_expenses",
    "hold_sales",
    "view_sales_history",
    "reprint_receipt",
    "view_dashboard",
    "request_stock_transfers",
    "override_price",
    "view_customer_balances",
    "view_stock_quantities",
  ],
  auditor: [
    "view_reports",
    "export_reports",
    "view_all_expenses",
    "view_sales_history",
    "view_cost_fields",
    "view_stock_adjustment_history",
    "view_suppliers",
    "view_customer_balances",
    "view_dashboard",
    "view_financial_reports",
    "export_product_list",
    "view_stock_quantities",
  ],
};

const ADMIN_AND_MANAGER_V2 = [
  "hold_sales",
  "view_sales_history",
  "reprint_receipt",
  "run_daily_close",
  "view_cost_fields",
  "edit_product_cost",
  "edit_product_price",
  "delete_products",
  "perform_stock_audit",
  "view_stock_adjustment_history",
  "print_product_labels",
  "export_product_list",
  "view_suppliers",
  "delete_suppliers",
  "delete_customers",
  "view_customer_balances",
  "view_dashboard",
  "view_financial_reports",
  "manage_device_settings",
  "install_app_updates",
];

const EVERY_ROLE_V3 = ["view_stock_quantities"];

/** Keys added to default groups, by catalogue version and role. */
export const DEFAULT_GROUP_PERMISSION_ADDITIONS: Readonly<Record<number, Readonly<Record<StaffRole, readonly string[]>>>> = {
  2: {
    admin: ADMIN_AND_MANAGER_V2,
    manager: ADMIN_AND_MANAGER_V2,
    specialist: [
      "hold_sales",
      "view_sales_history",
      "view_cost_fields",
      "edit_product_cost",
      "edit_product_price",
      "perform_stock_audit",
      "view_stock_adjustment_history",
      "print_product_labels",
      "export_product_list",
      "view_suppliers",
      "view_customer_balances",
      "view_dashboard",
      "manage_device_settings",
    ],
    sales_staff: [
      "hold_sales",
      "view_sales_history",
      "reprint_receipt",
      "override_price",
      "request_stock_transfers",
      "view_customer_balances",
      "view_dashboard",
    ],
    auditor: [
      "view_sales_history",
      "view_cost_fields",
      "view_stock_adjustment_history",
      "view_suppliers",
      "view_customer_balances",
      "view_dashboard",
      "view_financial_reports",
      "export_product_list",
    ],
  },
  3: {
    admin: EVERY_ROLE_V3,
    manager: EVERY_ROLE_V3,
    specialist: EVERY_ROLE_V3,
    sales_staff: EVERY_ROLE_V3,
    auditor: EVERY_ROLE_V3,
  },
};

/** Keys added to every group, default or custom, by catalogue version. */
export const ALL_GROUP_PERMISSION_ADDITIONS: Readonly<Record<number, readonly string[]>> = {
  3: ["view_stock_quantities"],
};

export const STAFF_ROLES: readonly { value: StaffRole; label: string }[] = [
  { value: "admin", label: "Admin (Local Master)" },
  { value: "manager", label: "Manager (Admin)" },
  { value: "specialist", label: "Specialist (Sub-account)" },
  { value: "sales_staff", label: "Sales Staff / Cashier" },
  { value: "auditor", label: "Auditor (Read-only)" },
];

export const DEFAULT_GROUP_NAMES: Readonly<Record<StaffRole, string>> = {
  admin: "Admin",
  manager: "Manager",
  specialist: "Specialist",
  sales_staff: "Sales Staff",
  auditor: "Auditor",
};

export function isStaffRole(role: string): role is StaffRole {
  return (DEFAULT_GROUP_ROLES as readonly string[]).includes(role);
}
