/**
 * Recording a stock adjustment: every item's signed delta posted under one new reference id, in
 * one transaction, so a failing item leaves none of them written.
 */
import { generateId, query, transaction } from "@/data/db";
import { ADJUSTMENT_REFERENCE_TYPE, TARGET_BATCH_PREFIXES } from "./constants";
import { applyStockDelta } from "./stock-delta";

export interface StockAdjustmentItem {
  productId: string;
  delta: number;
  unitCost?: number | null;
}

export interface StockAdjustmentOptions {
  /** The stored reason text (`buildAdjustmentReason`). */
  reason: string;
  performedBy: string | null | undefined;
}

export const STOCK_ADJUSTMENT_PERFORMER_REQUIRED = "Cannot record a stock adjustment without a performing user";

/** Posts the items with a non-zero delta and answers the adjustment's reference id. */
export async function submitStockAdjustment(items: readonly StockAdjustmentItem[], options: StockAdjustmentOptions): Promise<string> {
  const performer = options.performedBy;
  if (!performer) throw new Error(STOCK_ADJUSTMENT_PERFORMER_REQUIRED);
  const referenceId = generateId();
  await transaction(async (tx) => {
    for (const item of items) {
      if (!Number.isFinite(item.delta) || item.delta === 0) continue;
      await applyStockDelta(
        {
          productId: item.productId,
          delta: item.delta,
          unitCost: Number(item.unitCost) || 0,
          reason: options.reason,
          referenceId,
          referenceType: ADJUSTMENT_REFERENCE_TYPE,
          batchPrefix: TARGET_BATCH_PREFIXES.adjustment,
          performedBy: performer,
        },
        tx,
      );
    }
  });
  return referenceId;
}

/** The products an adjustment (or any reference) actually moved stock of. */
export async function getProductsMovedBy(referenceId: string): Promise<Set<string>> {
  const rows = await query<{ product_id: string }>("SELECT DISTINCT product_id FROM stock_movements WHERE reference_id = ? AND _deleted = 0", [referenceId]);
  return new Set(rows.map((row) => row.product_id));
}
