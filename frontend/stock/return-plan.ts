/**
 * Where the units of one returned sale line go, in memory: restocked units back into the batches
 * the line took them from, discarded units against those batches, each batch at most up to what it
 * gave the line less what earlier returns of the sale already took back from it.
 */

export interface LineBatchRow {
  stock_batch_id: string;
  quantity: number;
}

export interface BatchUnits {
  batchId: string;
  units: number;
}

export interface DispositionPlan {
  restocks: BatchUnits[];
  discards: BatchUnits[];
  /** Restocked units no batch of the line could take back. */
  restockLeft: number;
  /** Discarded units no batch of the line could account for. */
  discardLeft: number;
}

/** Splits a return of `returnQuantity` units, `discardQuantity` of them thrown away. */
export function planDisposition(
  rows: readonly LineBatchRow[],
  takenBack: ReadonlyMap<string, number>,
  returnQuantity: number,
  discardQuantity: number,
): DispositionPlan {
  const plan: DispositionPlan = { restocks: [], discards: [], restockLeft: 0, discardLeft: 0 };
  if (!(returnQuantity > 0)) return plan;
  let discard = Math.max(0, Math.min(discardQuantity || 0, returnQuantity));
  let restock = returnQuantity - discard;
  // Two rows of one batch share what was taken back, so the count is spent as rows use it.
  const taken = new Map(takenBack);
  for (const row of rows) {
    if (restock <= 0 && discard <= 0) break;
    const batchId = row.stock_batch_id;
    let left = Math.max(0, row.quantity - (taken.get(batchId) ?? 0));
    if (left === 0) continue;
    let used = 0;
    if (restock > 0) {
      const units = Math.min(left, restock);
      restock -= units;
      left -= units;
      used += units;
      plan.restocks.push({ batchId, units });
    }
    if (discard > 0 && left > 0) {
      const units = Math.min(left, discard);
      discard -= units;
      used += units;
      plan.discards.push({ batchId, units });
    }
    taken.set(batchId, (taken.get(batchId) ?? 0) + used);
  }
  plan.restockLeft = restock;
  plan.discardLeft = discard;
  return plan;
}

/** What one earlier return of the sale did with this product: restocks per batch and discards. */
export interface EarlierReturn {
  restocked: ReadonlyMap<string, number>;
  discarded: number;
}

/**
 * Units each batch already gave back to earlier returns, oldest return first. Restocks name their
 * batch; a discard names none, so it is placed on the batches the way that return placed it (after
 * its restocks, in the line's batch order), which keeps a later return from restocking a batch
 * beyond what it gave the line.
 */
export function unitsTakenBack(rows: readonly LineBatchRow[], earlier: readonly EarlierReturn[]): Map<string, number> {
  const taken = new Map<string, number>();
  const add = (batchId: string, units: number) => taken.set(batchId, (taken.get(batchId) ?? 0) + units);
  for (const previous of earlier) {
    const restockedTotal = [...previous.restocked.values()].reduce((sum, units) => sum + units, 0);
    const replay = planDisposition(rows, taken, restockedTotal + previous.discarded, previous.discarded);
    for (const [batchId, units] of previous.restocked) add(batchId, units);
    for (const { batchId, units } of replay.discards) add(batchId, units);
  }
  return taken;
}
