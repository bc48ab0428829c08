/**
 * One signed stock correction posted as `adjustment` movements, inside the caller's transaction:
 * an increase lands on the product's target batch, a decrease is taken from its sellable batches
 * first expiry first, and what they cannot cover goes on its most recently updated active batch.
 * That batch is chosen before anything is posted: each movement re-stamps the batch it lands on,
 * which would otherwise make the last batch drawn from the most recent one.
 */
import type { Tx } from "@/data/db";
import { insert } from "@/data/writes";
import { roundMoney } from "@/foundation/money";
import { getAnyActiveBatchForProduct, getOrCreateTargetBatchForProduct, sellableBatches } from "./batches";
import { MOVEMENT_TYPES } from "./constants";
import { toNumber } from "./ledger";

export interface StockDelta {
  productId: string;
  delta: number;
  unitCost: number;
  reason: string;
  /** The reason of the part no batch could cover; the reason itself when not given. */
  shortfallReason?: string | null;
  referenceId: string;
  referenceType: string;
  batchPrefix: string;
  performedBy: string | null;
}

export async function applyStockDelta(input: StockDelta, tx: Tx): Promise<void> {
  const { productId, delta, unitCost } = input;
  if (delta === 0) return;
  const movementDate = new Date().toISOString();
  const post = (batchId: string, quantity: number, reason: string) =>
    insert(
      "stock_movements",
      {
        stock_batch_id: batchId,
        product_id: productId,
        movement_type: MOVEMENT_TYPES.adjustment,
        quantity,
        unit_cost: unitCost,
        total_cost: roundMoney(unitCost * quantity),
        reference_id: input.referenceId,
        reference_type: input.referenceType,
        reason,
        performed_by: input.performedBy,
        movement_date: movementDate,
      },
      { tx },
    );

  if (delta > 0) {
    const target = await getOrCreateTargetBatchForProduct(productId, { unitCost, batchNumberPrefix: input.batchPrefix, tx });
    await post(target.id, delta, input.reason);
    return;
  }

  const [fallback] = await getAnyActiveBatchForProduct(productId, { includeExpired: true, tx });
  let remaining = -delta;
  for (const batch of await sellableBatches(productId, "allocation", tx)) {
    if (remaining <= 0) break;
    const take = Math.min(toNumber(batch.quantity), remaining);
    if (take <= 0) continue;
    await post(batch.id, -take, input.reason);
    remaining -= take;
  }
  if (remaining <= 0) return;
  // With no active batch at all there is nowhere to record the rest.
  if (fallback) await post(fallback.id, -remaining, input.shortfallReason || input.reason);
}
