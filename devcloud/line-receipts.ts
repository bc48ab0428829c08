// Received quantities of purchase-order lines. Two tills may receive against one line; the cloud
// adds up what each till received since the value it last synced (pushed or pulled), and refuses
// for good a change that would take the line above the quantity ordered. Such a change carries no
// version check: a till's rise is merged into the line whatever it last saw of the others'.
import type { CloudDatabase } from "./database";
import type { Json } from "./sync-records";

export const LINE_RECEIPTS_SCHEMA = `
CREATE TABLE IF NOT EXISTS sync_line_receipts (
  account_id TEXT NOT NULL,
  store_id TEXT NOT NULL,
  record_id TEXT NOT NULL,
  device_id TEXT NOT NULL,
  synced_quantity REAL NOT NULL,
  PRIMARY KEY (account_id, store_id, record_id, device_id)
);
`;

export const LINE_TABLE = "purchase_order_items";
export const EXCEEDS_ORDERED_REASON = "quantity_received_exceeds_ordered";

/** Keys a receipt's line update carries beside bookkeeping: the received quantity, its packaging unchanged. */
const RECEIPT_KEYS = new Set(["id", "quantity_received", "bulk_quantity", "units_per_bulk", "updated_at", "_version", "_synced", "store_id"]);

export interface LineKey {
  accountId: string;
  storeId: string;
  recordId: string;
}

function numberOf(value: unknown): number {
  const number = Number(value);
  return Number.isFinite(number) ? number : 0;
}

/** True for a line change that only reports received quantities. */
export function isReceiptOnlyChange(payload: Json): boolean {
  return "quantity_received" in payload && Object.keys(payload).every((key) => RECEIPT_KEYS.has(key));
}

/** Notes the received quantity a till now holds for the line. */
export function noteSyncedQuantity(db: CloudDatabase, key: LineKey, deviceId: string | null, quantity: unknown): void {
  if (deviceId === null) return;
  db.prepare(
    `INSERT INTO sync_line_receipts (account_id, store_id, record_id, device_id, synced_quantity) VALUES (?, ?, ?, ?, ?)
     ON CONFLICT(account_id, store_id, record_id, device_id) DO UPDATE SET synced_quantity = excluded.synced_quantity`,
  ).run(key.accountId, key.storeId, key.recordId, deviceId, numberOf(quantity));
}

/**
 * The line as it is to be stored after a till's change, or the refusal. `stored` is the cloud's
 * copy (absent for a new line). The till's rise is its quantity less the one it last synced (0 for
 * a till that never synced the line); the line's new quantity is the cloud's plus that rise.
 */
export function mergeReceivedQuantity(db: CloudDatabase, key: LineKey, deviceId: string | null, payload: Json, stored: Json | null): { reason: string } | { payload: Json } {
  if (!("quantity_received" in payload)) return { payload };
  const synced = deviceId === null
    ? undefined
    : (db
        .prepare("SELECT synced_quantity FROM sync_line_receipts WHERE account_id = ? AND store_id = ? AND record_id = ? AND device_id = ?")
        .pluck()
        .get(key.accountId, key.storeId, key.recordId, deviceId) as number | undefined);
  const rise = numberOf(payload.quantity_received) - (synced ?? 0);
  const current = numberOf(stored?.quantity_received);
  const total = Math.max(0, current + rise);
  const ordered = numberOf("bulk_quantity" in payload ? payload.bulk_quantity : stored?.bulk_quantity);
  if (rise > 0 && total > ordered) return { reason: EXCEEDS_ORDERED_REASON };
  return { payload: { ...payload, quantity_received: total } };
}
