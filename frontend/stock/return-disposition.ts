/**
 * The stock side of one returned sale line: restocked units go back into the batches the sale took
 * them from, discarded units are written off as damage without touching any batch.
 */
import { sqlFor, withTransaction, type Tx } from "@/data/db";
import { insert } from "@/data/writes";
import { roundMoney } from "@/foundation/money";
import { getOrCreateTargetBatchForProduct } from "./batches";
import {
  MOVEMENT_TYPES,
  RETURN_DISCARD_REASON,
  RETURN_REFERENCE_TYPE,
  RETURN_RESTOCK_REASON,
  TARGET_BATCH_PREFIXES,
} from "./constants";
import { toNumber } from "./ledger";
import { type EarlierReturn, type LineBatchRow, planDisposition, unitsTakenBack } from "./return-plan";

export interface ReturnDispositionInput {
  saleItemId: string;
  legacyStockBatchId?: string | null;
  returnQuantity: number;
  discardQuantity?: number;
  discardReason?: string | null;
  productId: string;
  costPrice: number;
  returnId: string;
  saleId?: string | null;
  performedBy?: string | null;
}

/** The live batch split of a sale line, in the order it was written; read in `tx` when given. */
export async function getSaleItemBatches(
  saleItemId: string,
  tx?: Tx,
): Promise<Array<LineBatchRow & { id: string; sale_item_id: string }>> {
  const rows = await sqlFor(tx).query<{ id: string; sale_item_id: string; stock_batch_id: string; quantity: unknown }>(
    "SELECT * FROM sale_item_batches WHERE sale_item_id = ? AND _deleted = 0 ORDER BY created_at, rowid",
    [saleItemId],
  );
  return rows.map((row) => ({ ...row, quantity: toNumber(row.quantity) }));
}

/** What the sale's other returns did with this product, oldest return first. */
async function earlierReturns(saleId: string, productId: string, returnId: string, tx: Tx): Promise<EarlierReturn[]> {
  const rows = await tx.query<{ return_id: string; movement_type: string; stock_batch_id: string | null; quantity: unknown }>(
    `SELECT m.reference_id AS return_id, m.movement_type, m.stock_batch_id, m.quantity
       FROM stock_movements m JOIN returns r ON r.id = m.reference_id
      WHERE m.product_id = ? AND m.reference_type = ? AND m._deleted = 0
        AND r.sale_id = ? AND r.id <> ?
        AND (m.movement_type = ? OR (m.movement_type = ? AND m.reason LIKE 'Damage%'))
      ORDER BY r.created_at, r.id, m.created_at`,
    [productId, RETURN_REFERENCE_TYPE, saleId, returnId, MOVEMENT_TYPES.return, MOVEMENT_TYPES.adjustment],
  );
  const byReturn = new Map<string, { restocked: Map<string, number>; discarded: number }>();
  for (const row of rows) {
    const entry = byReturn.get(row.return_id) ?? { restocked: new Map(), discarded: 0 };
    byReturn.set(row.return_id, entry);
    const units = Math.abs(toNumber(row.quantity));
    if (row.movement_type === MOVEMENT_TYPES.adjustment) entry.discarded += units;
    else if (row.stock_batch_id) entry.restocked.set(row.stock_batch_id, (entry.restocked.get(row.stock_batch_id) ?? 0) + units);
  }
  return [...byReturn.values()];
}

async function batchCosts(batchIds: readonly string[], tx: Tx): Promise<Map<string, number>> {
  if (batchIds.length === 0) return new Map();
  const rows = await tx.query<{ id: string; cost_price: unknown }>(
    `SELECT id, cost_price FROM stock_batches WHERE id IN (${batchIds.map(() => "?").join(", ")})`,
    batchIds,
  );
  return new Map(rows.map((row) => [row.id, toNumber(row.cost_price)]));
}

/**
 * Writes the stock movements of one returned line, all in one transaction: the return's `tx` when
 * given, else one of its own, so a failure part-way leaves none of them.
 */
export async function recordReturnDisposition(input: ReturnDispositionInput, tx?: Tx): Promise<void> {
  if (!(input.returnQuantity > 0)) return;
  await withTransaction(tx, (tx) => writeDisposition(input, tx));
}

async function writeDisposition(input: ReturnDispositionInput, tx: Tx): Promise<void> {
  const rows = await getSaleItemBatches(input.saleItemId, tx);
  const taken = input.saleId
    ? unitsTakenBack(rows, await earlierReturns(input.saleId, input.productId, input.returnId, tx))
    : new Map();
  const plan = planDisposition(rows, taken, input.returnQuantity, input.discardQuantity ?? 0);

  const batchIds = rows.map((row) => row.stock_batch_id);
  if (input.legacyStockBatchId) batchIds.push(input.legacyStockBatchId);
  const costs = await batchCosts([...new Set(batchIds)], tx);
  const costOf = (batchId: string) => {
    const cost = costs.get(batchId) ?? 0;
    return cost > 0 ? cost : input.costPrice;
  };
  const movement = {
    product_id: input.productId,
    reference_type: RETURN_REFERENCE_TYPE,
    reference_id: input.returnId,
    performed_by: input.performedBy ?? null,
    movement_date: new Date().toISOString(),
  };
  const restock = (batchId: string, units: number, unitCost: number) =>
    insert(
      "stock_movements",
      {
        ...movement,
        stock_batch_id: batchId,
        movement_type: MOVEMENT_TYPES.return,
        quantity: units,
        unit_cost: unitCost,
        total_cost: roundMoney(unitCost * units),
        reason: RETURN_RESTOCK_REASON,
      },
      { tx },
    );
  const discardReason = input.discardReason?.trim() ? `${RETURN_DISCARD_REASON}: ${input.discardReason.trim()}` : RETURN_DISCARD_REASON;
  const discard = (units: number, unitCost: number) =>
    insert(
      "stock_movements",
      {
        ...movement,
        stock_batch_id: null,
        movement_type: MOVEMENT_TYPES.adjustment,
        quantity: -units,
        unit_cost: unitCost,
        total_cost: roundMoney(unitCost * units),
        reason: discardReason,
      },
      { tx },
    );

  for (const { batchId, units } of plan.restocks) await restock(batchId, units, costOf(batchId));
  for (const { batchId, units } of plan.discards) await discard(units, costOf(batchId));
  if (plan.restockLeft > 0) {
    if (input.legacyStockBatchId) {
      await restock(input.legacyStockBatchId, plan.restockLeft, costOf(input.legacyStockBatchId));
    } else {
      const target = await getOrCreateTargetBatchForProduct(input.productId, {
        batchNumberPrefix: TARGET_BATCH_PREFIXES.return,
        unitCost: input.costPrice,
        tx,
      });
      const cost = toNumber(target.cost_price);
      await restock(target.id, plan.restockLeft, cost > 0 ? cost : input.costPrice);
    }
  }
  if (plan.discardLeft > 0) await discard(plan.discardLeft, input.costPrice);
}

/** Puts returned units back on the shelf without discarding any. */
export function restoreReturnedStock(input: ReturnDispositionInput, tx?: Tx): Promise<void> {
  return recordReturnDisposition({ ...input, discardQuantity: 0 }, tx);
}
