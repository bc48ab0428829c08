/**
 * The three health figures every push request carries, so the server can compare the device's
 * data with its own: stock fingerprint, table fingerprint (at most every 15 minutes per window)
 * and queue report (which drains the delivery-age histogram).
 */
import { drainDeliveredAges, type DeliveredAges } from "../../data/change-queue";
import { query, STORE_SCOPED_TABLES } from "../../data/db";
import { quoteIdentifier } from "../../data/writes/columns";

export const TABLE_FINGERPRINT_INTERVAL_MS = 900_000;
const STUCK_ATTEMPTS = 5;
const MAX_STUCK = 50;

export interface StockFingerprint {
  batch_count: number;
  quantity_sum: number;
  value_sum: number;
}

export interface TableFingerprint {
  tables: { t: string; r: number; v: number; p: number }[];
}

export interface QueueStateReport {
  queue_depth: number;
  oldest_queued_seconds: number | null;
  delivered_ages: DeliveredAges | null;
  stuck: { table_name: string; record_id: string; attempts: number; reason: string | null }[];
}

let lastTableFingerprintAt: number | null = null;

/** Forgets when the table fingerprint was last built (a new window starts without one). */
export function resetTableFingerprintClock(): void {
  lastTableFingerprintAt = null;
}

export async function buildStockFingerprint(storeId: string | null): Promise<StockFingerprint | null> {
  if (!storeId) return null;
  try {
    const [row] = await query<{ batch_count: number; quantity_sum: number; value_sum: number }>(
      `SELECT COUNT(*) AS batch_count, COALESCE(SUM(b.quantity), 0) AS quantity_sum,
              COALESCE(SUM(b.quantity * COALESCE(b.cost_price, 0)), 0) AS value_sum
         FROM stock_batches b JOIN products p ON p.id = b.product_id
        WHERE (b._deleted = 0 OR b._deleted IS NULL) AND p.store_id = ?`,
      [storeId],
    );
    return { batch_count: Number(row.batch_count), quantity_sum: Number(row.quantity_sum), value_sum: Number(row.value_sum) };
  } catch {
    return null;
  }
}

export async function buildTableFingerprint(storeId: string | null): Promise<TableFingerprint | null> {
  if (!storeId) return null;
  if (lastTableFingerprintAt !== null && Date.now() - lastTableFingerprintAt < TABLE_FINGERPRINT_INTERVAL_MS) return null;
  const tables: TableFingerprint["tables"] = [];
  for (const table of STORE_SCOPED_TABLES) {
    if (table === "audit_logs") continue;
    try {
      const [row] = await query<{ r: number; v: number; p: number }>(
        `SELECT COUNT(*) AS r, COALESCE(SUM(_version), 0) AS v,
                (SELECT COUNT(*) FROM _sync_queue WHERE table_name = ?) AS p
           FROM ${quoteIdentifier(table)} WHERE store_id = ?`,
        [table, storeId],
      );
      tables.push({ t: table, r: Number(row.r), v: Number(row.v), p: Number(row.p) });
    } catch {
      // A table this device cannot count is left out.
    }
  }
  if (tables.length === 0) return null;
  lastTableFingerprintAt = Date.now();
  return { tables };
}

export async function buildQueueStateReport(storeId: string | null): Promise<QueueStateReport | null> {
  if (!storeId) return null;
  try {
    const [depth] = await query<{ n: number; oldest: string | null }>("SELECT COUNT(*) AS n, MIN(created_at) AS oldest FROM _sync_queue");
    const stuck = await query<{ table_name: string; record_id: string; retry_count: number; last_error: string | null }>(
      "SELECT table_name, record_id, retry_count, last_error FROM _sync_queue WHERE retry_count >= ? ORDER BY retry_count DESC, id LIMIT ?",
      [STUCK_ATTEMPTS, MAX_STUCK],
    );
    const oldestMs = depth.oldest ? Date.parse(depth.oldest) : Number.NaN;
    return {
      queue_depth: Number(depth.n),
      oldest_queued_seconds: Number(depth.n) > 0 && Number.isFinite(oldestMs) ? Math.max(0, Math.floor((Date.now() - oldestMs) / 1000)) : null,
      delivered_ages: drainDeliveredAges(),
      stuck: stuck.map((row) => ({ table_name: row.table_name, record_id: row.record_id, attempts: Number(row.retry_count), reason: row.last_error })),
    };
  } catch {
    return null;
  }
}
