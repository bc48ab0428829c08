import type { TableName } from "./schema";

/**
 * Tables whose rows belong to one store: record writes stamp and check `store_id` on them.
 * `users` and `payment_accounts` carry `store_id` too but are shared across the device's stores.
 */
export const STORE_SCOPED_TABLES = [
  "products",
  "stock_batches",
  "categories",
  "customers",
  "suppliers",
  "sales",
  "sale_items",
  "sale_services",
  "sale_item_batches",
  "services",
  "prescriptions",
  "prescription_items",
  "expenses",
  "returns",
  "return_items",
  "return_services",
  "purchase_orders",
  "purchase_order_items",
  "stock_audits",
  "held_transactions",
  "loyalty_transactions",
  "customer_payments",
  "stock_movements",
  "requested_products",
  "supplier_payments",
  "audit_logs",
  "loyalty_tiers",
  "loyalty_redemption_options",
  "permission_groups",
] as const satisfies readonly TableName[];

export type StoreScopedTable = (typeof STORE_SCOPED_TABLES)[number];

export function isStoreScopedTable(table: string): table is StoreScopedTable {
  return (STORE_SCOPED_TABLES as readonly string[]).includes(table);
}
