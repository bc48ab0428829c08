/**
 * Correcting the cost price a batch was received at. The correction is checked again when it is
 * confirmed, against the batch as it is stored then, and is audited with the cost it replaced.
 */
import { query } from "@/data/db";
import { update } from "@/data/writes";
import { AUDIT_ACTIONS } from "@/foundation/audit/audit-actions";
import { roundMoney } from "@/foundation/money";

export const BATCH_COST_INVALID_MESSAGE = "Enter a cost price of 0 or more.";
export const BATCH_MISSING_MESSAGE = "This batch no longer exists.";
const MAX_BATCH_COST = 1_000_000_000;

/** The typed cost, or null when it is empty, not a number, negative or above 1,000,000,000. */
export function readBatchCost(text: string): number | null {
  if (text.trim() === "") return null;
  const value = Number(text);
  return Number.isFinite(value) && value >= 0 && value <= MAX_BATCH_COST ? value : null;
}

/** Whether the typed cost is a change at all: both are compared rounded to 2 decimals. */
export function isBatchCostChange(current: number | null | undefined, typed: string): boolean {
  const next = readBatchCost(typed);
  return next !== null && roundMoney(next) !== roundMoney(Number(current ?? 0) || 0);
}

/**
 * Sets the batch's cost price to the typed value (rounded) when it differs from the stored one;
 * answers whether it wrote. Fails with the texts above for a bad value or a missing batch.
 */
export async function correctBatchCost(batchId: string, typed: string): Promise<boolean> {
  const next = readBatchCost(typed);
  if (next === null) throw new Error(BATCH_COST_INVALID_MESSAGE);
  const [batch] = await query<{ product_id: string; batch_number: string | null; cost_price: number | null }>(
    "SELECT product_id, batch_number, cost_price FROM stock_batches WHERE id = ? AND _deleted = 0",
    [batchId],
  );
  if (!batch) throw new Error(BATCH_MISSING_MESSAGE);
  const rounded = roundMoney(next);
  const previous = Number(batch.cost_price ?? 0) || 0;
  if (rounded === roundMoney(previous)) return false;
  await update(
    "stock_batches",
    batchId,
    { cost_price: rounded },
    {
      action: AUDIT_ACTIONS.BATCH_COST_CORRECTED,
      auditDetails: { product_id: batch.product_id, batch_number: batch.batch_number, previous_cost_price: batch.cost_price },
    },
  );
  return true;
}
