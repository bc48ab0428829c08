/**
 * Recording a count: for each counted product a reconciled `stock_audits` row, the counted cost on
 * its sellable batches, the counted selling price on the product, and the quantity difference as a
 * signed correction against the stock as it stood when the product was counted.
 */
import { generateId, transaction } from "@/data/db";
import { insert, update } from "@/data/writes";
import { getProductStockQuantity, sellableBatches } from "./batches";
import { AUDIT_REFERENCE_TYPE, TARGET_BATCH_PREFIXES } from "./constants";
import { applyStockDelta } from "./stock-delta";

export interface StockAuditSubmission {
  productId: string;
  systemQty?: number | null;
  countedQty?: number | null;
  /** The stock when the product was counted; the stock now when absent. */
  baselineQty?: number | null;
  systemCostPrice?: number | null;
  countedCostPrice?: number | null;
  systemSellingPrice?: number | null;
  countedSellingPrice?: number | null;
  reason?: string | null;
}

export const STOCK_AUDIT_PERFORMER_REQUIRED = "Cannot record a stock audit without a performing user";
const COUNT_REASON = "Cycle count adjustment";
const COUNT_SHORTFALL_REASON = "Cycle count adjustment (shortfall exceeded tracked batch quantity)";

const isNumber = (value: number | null | undefined): value is number => typeof value === "number" && Number.isFinite(value);
const difference = (counted: number | null | undefined, system: number | null | undefined) => (isNumber(counted) && isNumber(system) ? counted - system : 0);

/** Records the submissions in one transaction and answers the new `stock_audits` ids (products with no difference are skipped). */
export function submitStockAudit(
  submissions: readonly StockAuditSubmission[],
  performer: string | null | undefined,
  referenceType: string = AUDIT_REFERENCE_TYPE,
): Promise<string[]> {
  if (!performer) return Promise.reject(new Error(STOCK_AUDIT_PERFORMER_REQUIRED));
  return transaction(async (tx) => {
    const ids: string[] = [];
    for (const item of submissions) {
      const current = await getProductStockQuantity(item.productId, tx);
      const countGiven = isNumber(item.countedQty);
      const counted = countGiven ? (item.countedQty as number) : current;
      const baseline = countGiven && isNumber(item.baselineQty) ? item.baselineQty : current;
      const quantityDifference = counted - baseline;
      const costDifference = difference(item.countedCostPrice, item.systemCostPrice);
      const sellingDifference = difference(item.countedSellingPrice, item.systemSellingPrice);
      if (quantityDifference === 0 && costDifference === 0 && sellingDifference === 0) continue;

      const id = generateId();
      const now = new Date().toISOString();
      await insert(
        "stock_audits",
        {
          id,
          product_id: item.productId,
          expected_quantity: baseline,
          actual_quantity: counted,
          difference: quantityDifference,
          expected_cost_price: item.systemCostPrice ?? null,
          actual_cost_price: item.countedCostPrice ?? null,
          cost_price_difference: costDifference || null,
          expected_selling_price: item.systemSellingPrice ?? null,
          actual_selling_price: item.countedSellingPrice ?? null,
          selling_price_difference: sellingDifference || null,
          notes: item.reason ?? null,
          user_id: performer,
          status: "reconciled",
          reconciled_at: now,
        },
        { tx },
      );
      if (costDifference !== 0 && isNumber(item.countedCostPrice)) {
        for (const batch of await sellableBatches(item.productId, "allocation", tx)) {
          await update("stock_batches", batch.id, { cost_price: item.countedCostPrice }, { tx });
        }
      }
      if (sellingDifference !== 0 && isNumber(item.countedSellingPrice)) {
        await update("products", item.productId, { selling_price: item.countedSellingPrice }, { tx });
      }
      if (quantityDifference !== 0) {
        await applyStockDelta(
          {
            productId: item.productId,
            delta: quantityDifference,
            unitCost: item.countedCostPrice ?? item.systemCostPrice ?? 0,
            reason: item.reason || COUNT_REASON,
            shortfallReason: item.reason || COUNT_SHORTFALL_REASON,
            referenceId: id,
            referenceType,
            batchPrefix: TARGET_BATCH_PREFIXES.audit,
            performedBy: performer,
          },
          tx,
        );
      }
      ids.push(id);
    }
    return ids;
  });
}
