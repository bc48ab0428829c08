// The work the writes benchmark times, in Node and in a page of the desktop program alike.
import { generateId, GuardedWrite, type Tx } from "../../frontend/data/db";
import { insert } from "../../frontend/data/writes";

const QUEUE_COLUMNS = ["table_name", "record_id", "operation", "payload", "created_at", "retry_count", "next_retry_at"];

export const WRITES = 2000;

function productRow(i: number) {
  return { name: `product ${i}`, barcode: `6150000${i}`, selling_price: 150 + i, markup_percentage: 20, reorder_level: 5 };
}

export async function throughRecordWrites(_: void, tx: Tx): Promise<void> {
  for (let i = 0; i < WRITES; i++) await insert("products", productRow(i), { tx });
}

/** The same four rows as plain INSERTs, sent the way the record writes send theirs: without waiting. */
export async function plainInserts(_: void, tx: Tx): Promise<void> {
  for (let i = 0; i < WRITES; i++) {
    const now = new Date().toISOString();
    const id = generateId();
    const row = { ...productRow(i), id, created_at: now, updated_at: now, _version: 1, _synced: 0, store_id: "store-1" };
    const json = JSON.stringify(row);
    tx.send(GuardedWrite.insert("products", Object.keys(row), Object.values(row)));
    tx.send(GuardedWrite.insert("_sync_queue", QUEUE_COLUMNS, ["products", id, "INSERT", json, now, 0, null]));
    const auditId = generateId();
    const audit = { id: auditId, user_id: "user-1", store_id: "store-1", action: "INSERT", table_name: "products", record_id: id, details: json, correlation_id: null, occurrence_count: 1, last_occurred_at: now, created_at: now };
    tx.send(GuardedWrite.insert("audit_logs", Object.keys(audit), Object.values(audit)));
    tx.send(GuardedWrite.insert("_sync_queue", QUEUE_COLUMNS, ["audit_logs", auditId, "INSERT", json, now, 0, null]));
  }
}
