/**
 * Support's full resend: every row of the synced tables is queued again as an INSERT, so the next
 * push sends the whole database. Queue rows it cannot rebuild are kept: those of other tables, and
 * those of records that no longer exist here (pending hard deletes).
 */
import { transaction } from "../db";
import { quoteIdentifier } from "../writes/columns";
import { queueAsInserts } from "./requeue";

export const FORCE_SYNC_TABLES = [
  "products",
  "stock_batches",
  "categories",
  "customers",
  "sales",
  "sale_items",
  "prescriptions",
  "prescription_items",
  "returns",
  "return_items",
  "customer_payments",
  "stores",
  "expenses",
  "users",
  "audit_logs",
  "purchase_orders",
  "purchase_order_items",
  "suppliers",
  "stock_audits",
  "held_transactions",
  "loyalty_transactions",
  "feedback",
  "stock_movements",
  "payment_accounts",
  "services",
  "sale_services",
  "return_services",
] as const;

async function requeueWholeTable(table: string): Promise<number> {
  const quoted = quoteIdentifier(table);
  return transaction(async (tx) => {
    // Only rows rebuilt below leave the queue; each table in its own transaction, so a table that
    // fails keeps its queue as it was.
    await tx.execute(`DELETE FROM _sync_queue WHERE table_name = ? AND record_id IN (SELECT id FROM ${quoted})`, [table]);
    await tx.execute(`UPDATE ${quoted} SET _synced = 0`);
    const rows = await tx.query(`SELECT * FROM ${quoted}`);
    await queueAsInserts(table, rows, tx, new Date().toISOString());
    return rows.length;
  });
}

export async function forceSyncAllData(): Promise<string> {
  let queued = 0;
  for (const table of FORCE_SYNC_TABLES) {
    try {
      queued += await requeueWholeTable(table);
    } catch {
      // A table that cannot be read is left out; the count says what was queued.
    }
  }
  console.log(`[Sync] Force sync queued ${queued} records`);
  return `Done! Queued ${queued} records. You can now press 'Sync' on the POS to push everything to the cloud.`;
}

if (typeof window !== "undefined") {
  (window as unknown as { forceSyncAllData: typeof forceSyncAllData }).forceSyncAllData = forceSyncAllData;
}
