/**
 * Clearing the device's data: the device reset keeps the stores and staff so sign-in still works;
 * the clearing before a change of store leaves nothing of the old store behind. Each runs as one
 * transaction on the write chain, so no other write lands between its deletions, and it is made of
 * plain statements: nothing reaches the change queue, and the cloud keeps its data.
 */
import { removeKey } from "@/foundation/storage/browser-storage";
import { STORAGE_KEYS } from "@/foundation/storage/keys";
import { clearLastSyncTime, clearRecentUsers } from "@/foundation/storage/named-keys";
import { STORE_SCOPED_TABLES, transaction } from "../db";
import { logDataError } from "../log";

/** Business and sync tables, children before their parents so no foreign key blocks a deletion. */
export const DEVICE_RESET_TABLES = [
  "prescription_items",
  "prescriptions",
  "return_items",
  "return_services",
  "returns",
  "sale_items",
  "sale_services",
  "sale_item_batches",
  "sales",
  "services",
  "purchase_order_items",
  "purchase_orders",
  "customer_payments",
  "customers",
  "supplier_payments",
  "suppliers",
  "stock_audits",
  "stock_movements",
  "stock_batches",
  "products",
  "categories",
  "expenses",
  "audit_logs",
  "held_transactions",
  "loyalty_transactions",
  "requested_products",
  "loyalty_tiers",
  "loyalty_redemption_options",
  "permission_groups",
  "feedback",
  "payment_accounts",
  "_sync_state",
  "_sync_queue",
  "_pending_stock_deltas",
  "_sync_conflicts",
  "stock_audit_drafts",
] as const;

const STORE_CHANGE_KEYS = [
  STORAGE_KEYS.suggestions,
  STORAGE_KEYS.syncUniqueSkipCounts,
  STORAGE_KEYS.syncHealthDeficitState,
  STORAGE_KEYS.lastSyncHealthCheck,
  STORAGE_KEYS.orphanRequeueMarker,
  STORAGE_KEYS.lastAuditLogPrune,
  STORAGE_KEYS.posCart,
];

/** Deletes every row of the tables in one transaction; a table that fails is logged and skipped. */
function clearTables(tables: readonly string[], failureSuffix: string): Promise<void> {
  return transaction(async (tx) => {
    for (const table of tables) {
      try {
        // Names from the fixed lists above, never from outside.
        await tx.execute(`DELETE FROM "${table}"`);
      } catch (error) {
        logDataError(`Failed to clear table ${table}${failureSuffix}`, error);
      }
    }
  });
}

/** Clears the business data of this device, keeps stores and staff, then reloads the page. */
export async function clearBusinessData(reload: () => void = () => window.location.reload()): Promise<void> {
  await clearTables(DEVICE_RESET_TABLES, "");
  clearLastSyncTime();
  reload();
}

/** Clears everything of the old store before this device joins another one. */
export async function clearForNewStore(): Promise<void> {
  const cleared = new Set<string>(DEVICE_RESET_TABLES);
  const storeScoped = STORE_SCOPED_TABLES.filter((table) => !cleared.has(table));
  await clearTables([...DEVICE_RESET_TABLES, ...storeScoped, "stores", "users"], " during store transition");
  clearLastSyncTime();
  clearRecentUsers();
  for (const key of STORE_CHANGE_KEYS) {
    try {
      removeKey(key);
    } catch (error) {
      logDataError(`Failed to remove ${key} during store transition`, error);
    }
  }
}
