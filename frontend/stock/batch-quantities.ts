/**
 * Keeping `stock_batches.quantity` equal to the batch's live movements. The record writes call
 * `resolveBatchQuantity` for every movement they insert or withdraw (registered in index.ts) and update
 * the batch themselves; the sync pull and the deferred deltas call `recomputeBatchQuantities`,
 * which writes the quantity with a plain statement because pulled batches are not local changes.
 */
import { getActiveStoreId, query, sqlFor, type Tx } from "@/data/db";
import { type BatchChange, type ResolvedBatchQuantity, resolveQuantity, toNumber } from "./ledger";

/**
 * What the batch should hold after `change` was written or withdrawn; null when no batch has the id.
 * Read in `tx` when given: the record writes call it in the movement's own transaction.
 */
export async function resolveBatchQuantity(
  batchId: string,
  change: BatchChange,
  tx?: Tx,
): Promise<ResolvedBatchQuantity | null> {
  // One statement: this runs for every movement written, inside the writer's transaction.
  const [batch] = await sqlFor(tx).query<{ stored: unknown; total: unknown; inbound: unknown }>(
    `SELECT b.quantity AS stored, COALESCE(SUM(m.quantity), 0) AS total,
            COALESCE(SUM(CASE WHEN m.quantity > 0 THEN m.quantity ELSE 0 END), 0) AS inbound
       FROM stock_batches b LEFT JOIN stock_movements m ON m.stock_batch_id = b.id AND m._deleted = 0
      WHERE b.id = ? GROUP BY b.id`,
    [batchId],
  );
  if (!batch) return null;
  return resolveQuantity(toNumber(batch.stored), toNumber(batch.total), toNumber(batch.inbound), change);
}

/** Brings each named batch up to date (in `tx` when given); a change of 0 and 0 re-checks a batch against its log. */
export async function recomputeBatchQuantities(changes: ReadonlyMap<string, BatchChange>, tx?: Tx): Promise<void> {
  for (const [batchId, change] of changes) {
    const resolved = await resolveBatchQuantity(batchId, change, tx);
    if (resolved && resolved.quantity !== resolved.stored) {
      await sqlFor(tx).execute("UPDATE stock_batches SET quantity = ? WHERE id = ?", [resolved.quantity, batchId]);
    }
  }
}

export interface BatchDeficit {
  batchId: string;
  productId: string;
  productName: string;
  deficit: number;
  lastMovementDate: string | null;
}

/**
 * Batches whose log went below 0 and whose stored quantity the incomplete-history carve-out does
 * not explain: more left them than was ever recorded coming in. Largest deficit first.
 */
export async function getBatchDeficits(): Promise<BatchDeficit[]> {
  const storeId = getActiveStoreId();
  const rows = await query<{ batchId: string; productId: string; productName: string; total: unknown; lastMovementDate: string | null }>(
    `SELECT b.id AS batchId, b.product_id AS productId, p.name AS productName,
            SUM(m.quantity) AS total, MAX(m.movement_date) AS lastMovementDate
       FROM stock_movements m
       JOIN stock_batches b ON b.id = m.stock_batch_id
       JOIN products p ON p.id = b.product_id
      WHERE m._deleted = 0 AND b._deleted = 0 AND b.is_active = 1 AND p._deleted = 0
        ${storeId ? "AND p.store_id = ?" : ""}
      GROUP BY b.id
     HAVING SUM(m.quantity) < 0
        AND COALESCE(MAX(b.quantity), 0) <= SUM(CASE WHEN m.quantity > 0 THEN m.quantity ELSE 0 END)
      ORDER BY total ASC`,
    storeId ? [storeId] : [],
  );
  return rows.map((row) => ({
    batchId: row.batchId,
    productId: row.productId,
    productName: row.productName,
    deficit: -toNumber(row.total),
    lastMovementDate: row.lastMovementDate,
  }));
}

/**
 * True once the active store's movement history has been pulled in full with no paged pull of it
 * left unfinished; only then may a negative log sum be trusted as a real shortfall.
 */
export async function movementLogIsComplete(tx?: Tx): Promise<boolean> {
  const [state] = await sqlFor(tx).query<{ last_synced_at: string | null; server_cursor: string | null }>(
    "SELECT last_synced_at, server_cursor FROM _sync_state WHERE store_id = ? AND table_name = 'stock_movements'",
    [getActiveStoreId() ?? ""],
  );
  return !!state && !!state.last_synced_at && !state.server_cursor;
}
