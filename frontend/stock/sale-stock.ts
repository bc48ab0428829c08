/**
 * The stock side of one sale line: the `sale_items` row, its split over batches first expiry
 * first, a `sale` movement per batch, and what happens to units sold beyond the recorded stock.
 */
import { withTransaction, type Tx } from "@/data/db";
import { insert } from "@/data/writes";
import { roundMoney } from "@/foundation/money";
import { allocateLine, type AllocationBatch } from "./allocation";
import { getAnyActiveBatchForProduct, getOrCreateTargetBatchForProduct, sellableBatches } from "./batches";
import { movementLogIsComplete } from "./batch-quantities";
import {
  BACKORDER_REASON,
  BACKORDER_REFERENCE_TYPE,
  MOVEMENT_TYPES,
  OVERSELL_COMPENSATION_REASON,
  OVERSELL_REFERENCE_TYPE,
  OVERSOLD_SALE_REASON,
  SALE_REASON,
  SALE_REFERENCE_TYPE,
  TARGET_BATCH_PREFIXES,
} from "./constants";
import { toNumber } from "./ledger";


export interface SaleItemStockInput {
  saleId: string;
  productId: string;
  quantity: number;
  unitPrice: number;
  listPrice?: number | null;
  costPrice?: number | null;
  subtotal: number;
  cashierId?: string | null;
  correlationId?: string | null;
  /** Record units sold beyond stock as owed (the store sells without stock). */
  recordShortfallAsOwed: boolean;
  /** Bought in for this sale: moves no stock. */
  isSpotSourced?: boolean;
}

type Compensation = "backorder" | "oversell" | null;

async function candidateBatches(productId: string, costPrice: number, tx: Tx): Promise<AllocationBatch[]> {
  const sellable = await sellableBatches(productId, "allocation", tx);
  if (sellable.length > 0) return sellable.map(asAllocationBatch);
  const recent = await mostRecentActiveBatch(productId, tx);
  if (recent) return [recent];
  const made = await getOrCreateTargetBatchForProduct(productId, {
    batchNumberPrefix: TARGET_BATCH_PREFIXES.sale,
    unitCost: costPrice,
    tx,
  });
  return [asAllocationBatch(made)];
}

function asAllocationBatch(batch: { id: string; quantity: unknown }): AllocationBatch {
  return { id: batch.id, quantity: toNumber(batch.quantity) };
}

/**
 * The most recently updated active batch, a not-expired one when there is one. It takes a line when
 * nothing is sellable, and the units no candidate holds.
 */
async function mostRecentActiveBatch(productId: string, tx: Tx): Promise<AllocationBatch | null> {
  const [recent] = await getAnyActiveBatchForProduct(productId, { tx });
  if (recent) return asAllocationBatch(recent);
  const [expired] = await getAnyActiveBatchForProduct(productId, { includeExpired: true, tx });
  return expired ? asAllocationBatch(expired) : null;
}

/**
 * Writes one product line of a sale with its stock and answers the new `sale_items` id; in the
 * sale's transaction `tx` when given, else in one of its own.
 */
export function recordSaleItemStock(input: SaleItemStockInput, tx?: Tx): Promise<string> {
  return withTransaction(tx, async (tx) => {
    const options = { correlationId: input.correlationId ?? null, tx };
    const costPrice = toNumber(input.costPrice);
    const line = {
      sale_id: input.saleId,
      product_id: input.productId,
      quantity: input.quantity,
      unit_price: input.unitPrice,
      list_price: input.listPrice ?? null,
      cost_price: costPrice,
      total_price: input.subtotal,
    };
    if (input.isSpotSourced) return insert("sale_items", { ...line, stock_batch_id: null }, options);

    const candidates = await candidateBatches(input.productId, costPrice, tx);
    const saleItemId = await insert("sale_items", { ...line, stock_batch_id: candidates[0].id }, options);

    const covered = candidates.reduce((sum, batch) => sum + Math.max(0, batch.quantity), 0) >= input.quantity;
    const remainder = covered ? null : ((await mostRecentActiveBatch(input.productId, tx)) ?? candidates[candidates.length - 1]);
    const allocation = allocateLine(input.quantity, candidates, remainder);

    let compensation: Compensation = null;
    if (input.recordShortfallAsOwed) compensation = "backorder";
    else if (allocation.anyOversold && (await movementLogIsComplete(tx))) compensation = "oversell";

    const movementDate = new Date().toISOString();
    const movement = {
      product_id: input.productId,
      unit_cost: costPrice,
      reference_id: input.saleId,
      performed_by: input.cashierId ?? null,
      movement_date: movementDate,
    };
    for (const take of allocation.takes) {
      await insert("sale_item_batches", { sale_item_id: saleItemId, stock_batch_id: take.batchId, quantity: take.taken }, options);
      await insert(
        "stock_movements",
        {
          ...movement,
          stock_batch_id: take.batchId,
          movement_type: MOVEMENT_TYPES.sale,
          quantity: -take.taken,
          total_cost: roundMoney(costPrice * take.taken),
          reference_type: SALE_REFERENCE_TYPE,
          reason: take.oversold > 0 ? OVERSOLD_SALE_REASON : SALE_REASON,
        },
        options,
      );
      if (take.oversold > 0 && compensation) {
        await insert(
          "stock_movements",
          {
            ...movement,
            stock_batch_id: take.batchId,
            movement_type: MOVEMENT_TYPES.adjustment,
            quantity: take.oversold,
            total_cost: roundMoney(costPrice * take.oversold),
            reference_type: compensation === "backorder" ? BACKORDER_REFERENCE_TYPE : OVERSELL_REFERENCE_TYPE,
            reason: compensation === "backorder" ? BACKORDER_REASON : OVERSELL_COMPENSATION_REASON,
          },
          options,
        );
      }
    }
    return saleItemId;
  });
}
