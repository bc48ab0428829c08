/**
 * The kinds of stock movement and the texts that tag them. Every unit that enters or leaves a batch
 * is one signed row of `stock_movements`; these names and reasons are how readers tell the rows apart.
 */

export const MOVEMENT_TYPES = {
  purchase: "purchase",
  sale: "sale",
  return: "return",
  adjustment: "adjustment",
  transferOut: "transfer_out",
  transferIn: "transfer_in",
  syncReconciliation: "sync_reconciliation",
  syncReconciliationReversal: "sync_reconciliation_reversal",
} as const;

export type MovementType = (typeof MOVEMENT_TYPES)[keyof typeof MOVEMENT_TYPES];

/** Movements that count in batch quantities but are left out of every list shown to users. */
export const HIDDEN_MOVEMENT_TYPES: readonly string[] = [
  MOVEMENT_TYPES.syncReconciliation,
  MOVEMENT_TYPES.syncReconciliationReversal,
];
export const HIDDEN_MOVEMENT_TYPES_SQL = `(${HIDDEN_MOVEMENT_TYPES.map(() => "?").join(", ")})`;

export const ADJUSTMENT_REASON_NOTE_SEPARATOR = " — ";
export const ADJUSTMENT_REFERENCE_TYPE = "stock_adjustment";
export const AUDIT_REFERENCE_TYPE = "stock_audit";
export const BACKORDER_REASON = "Sold before stock was received";
export const BACKORDER_REFERENCE_TYPE = "backorder";
export const BACKORDER_SETTLEMENT_REASON = "Already sold before this delivery";
export const BACKORDER_SETTLEMENT_REFERENCE_TYPE = "backorder_settlement";
export const LEGACY_PRODUCT_IMPORT_REASON = "Bulk import stock update";
export const OVERSELL_COMPENSATION_REASON = "Oversell compensation: sold units the ledger did not hold";
export const OVERSELL_REFERENCE_TYPE = "oversell";
export const PRODUCT_IMPORT_REFERENCE_TYPE = "import";
export const STOCK_LOSS_REASON_LABELS: readonly string[] = ["Damage", "Loss"];

export const SALE_REFERENCE_TYPE = "sale";
export const RETURN_REFERENCE_TYPE = "return";
export const SALE_REASON = "Customer sale";
export const OVERSOLD_SALE_REASON = "Customer sale (oversold — insufficient batch stock)";
export const RETURN_RESTOCK_REASON = "Customer return";
export const RETURN_DISCARD_REASON = `Damage${ADJUSTMENT_REASON_NOTE_SEPARATOR}Customer return discarded`;

/** Batch-number prefixes of the batches the system makes itself. */
export const TARGET_BATCH_PREFIXES = {
  adjustment: "ADJ",
  audit: "AUDIT",
  sale: "SALE",
  return: "RETURN",
} as const;

/** True when an adjustment reason counts as stock loss: a loss label alone, or the label and a note. */
export function isStockLossReason(reason: string | null | undefined): boolean {
  if (!reason) return false;
  return STOCK_LOSS_REASON_LABELS.some(
    (label) => reason === label || reason.startsWith(label + ADJUSTMENT_REASON_NOTE_SEPARATOR),
  );
}
