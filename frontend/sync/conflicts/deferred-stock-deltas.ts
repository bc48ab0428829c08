/**
 * Pulled stock movements whose batch has not arrived yet: the movement is stored at once, but its
 * batch's quantity is recomputed only once the batch exists. A delta that keeps waiting is
 * reported as chronic at its 10th attempt and every 25 after, and is never dropped.
 */
import { sqlFor, type Tx } from "../../data/db";
import { recomputeBatchQuantities, type BatchChange } from "../../stock";

const FIRST_CHRONIC_ATTEMPT = 10;
const CHRONIC_EVERY = 25;

export type DeferredStockDelta = {
  movement_id: string;
  stock_batch_id: string;
  quantity: number;
  attempts: number;
};

export function isChronicAttempt(attempts: number): boolean {
  return attempts >= FIRST_CHRONIC_ATTEMPT && (attempts - FIRST_CHRONIC_ATTEMPT) % CHRONIC_EVERY === 0;
}

/** Records the delta of a movement, or replaces its batch and quantity (its attempts are kept). */
export async function recordDeferredStockDelta(movementId: string, batchId: string, quantity: number, tx?: Tx): Promise<void> {
  await sqlFor(tx).execute(
    `INSERT INTO _pending_stock_deltas (movement_id, stock_batch_id, quantity, attempts) VALUES (?, ?, ?, 0)
     ON CONFLICT(movement_id) DO UPDATE SET stock_batch_id = excluded.stock_batch_id, quantity = excluded.quantity`,
    [movementId, batchId, quantity],
  );
}

export async function countDeferredStockDeltas(tx?: Tx): Promise<number> {
  const [row] = await sqlFor(tx).query<{ n: number }>("SELECT COUNT(*) AS n FROM _pending_stock_deltas");
  return Number(row?.n ?? 0);
}

export async function discardDeferredStockDeltas(movementIds: readonly string[], tx?: Tx): Promise<void> {
  for (let start = 0; start < movementIds.length; start += 500) {
    const part = movementIds.slice(start, start + 500);
    await sqlFor(tx).execute(`DELETE FROM _pending_stock_deltas WHERE movement_id IN (${part.map(() => "?").join(", ")})`, part);
  }
}

/** Settles what can be settled; answers the deltas that became chronic in this call. */
export async function applyDeferredStockDeltas({ countAttempts = true }: { countAttempts?: boolean } = {}, tx?: Tx): Promise<DeferredStockDelta[]> {
  const sql = sqlFor(tx);
  const deltas = await sql.query<DeferredStockDelta & { movement_alive: number | null; batch_exists: number | null }>(
    `SELECT d.movement_id, d.stock_batch_id, d.quantity, d.attempts,
            (SELECT 1 FROM stock_movements m WHERE m.id = d.movement_id AND (m._deleted = 0 OR m._deleted IS NULL)) AS movement_alive,
            (SELECT 1 FROM stock_batches b WHERE b.id = d.stock_batch_id) AS batch_exists
       FROM _pending_stock_deltas d ORDER BY d.rowid`,
  );
  const chronic: DeferredStockDelta[] = [];
  const settled: string[] = [];
  const batches = new Map<string, BatchChange>();
  for (const delta of deltas) {
    if (!delta.movement_alive) {
      settled.push(delta.movement_id);
    } else if (!delta.batch_exists) {
      if (!countAttempts) continue;
      const attempts = Number(delta.attempts) + 1;
      await sql.execute("UPDATE _pending_stock_deltas SET attempts = ? WHERE movement_id = ?", [attempts, delta.movement_id]);
      if (isChronicAttempt(attempts)) {
        chronic.push({ movement_id: delta.movement_id, stock_batch_id: delta.stock_batch_id, quantity: Number(delta.quantity), attempts });
      }
    } else {
      batches.set(delta.stock_batch_id, { delta: 0, inbound: 0 });
      settled.push(delta.movement_id);
    }
  }
  await discardDeferredStockDeltas(settled, tx);
  await recomputeBatchQuantities(batches, tx);
  return chronic;
}
