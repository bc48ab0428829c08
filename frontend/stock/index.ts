/**
 * Stock control: the ledger, batch reads, sale allocation, owed stock and return disposition.
 */
import { registerBatchQuantityResolver } from "@/data/writes";
import { resolveBatchQuantity } from "./batch-quantities";
import { movementChange } from "./ledger";

export * from "./constants";
export { movementChange, onHandFromLog, type BatchChange, type ResolvedBatchQuantity } from "./ledger";
export { FEFO_ORDER_SQL, NOT_EXPIRED_SQL, SELLABLE_SQL } from "./fefo";
export * from "./batch-quantities";
export * from "./stock-integrity";
export * from "./batches";
export * from "./movement-lists";
export { recordSaleItemStock, type SaleItemStockInput } from "./sale-stock";
export * from "./backorders";
export { useOutstandingBackorders } from "./use-outstanding-backorders";
export { deriveSaleStockOwedStatus, type SaleStockOwedStatus } from "./owed";
export * from "./return-disposition";
export * from "./stock-alerts";
export * from "./movement-display";
export * from "./adjustment-reasons";
export * from "./adjustment-groups";
export * from "./stock-adjustments";
export * from "./adjustment-drafts";
export * from "./transfers";
/** Repeatable ids of the rows a received delivery writes. */
export { repeatableId as receiptRecordId } from "@/data/db";

/**
 * Connects the record writes to the batch recompute, so that every movement they write or withdraw
 * brings its batch up to date in the same transaction. The database provider calls it once, before
 * the first write; calling it again changes nothing.
 */
export function connectStockLedger(): void {
  registerBatchQuantityResolver((batchId, movement, tx) =>
    resolveBatchQuantity(batchId, movementChange(movement.quantity, movement.added), tx),
  );
}
export { applyStockDelta, type StockDelta } from "./stock-delta";
export * from "./stock-audits";
export * from "./batch-cost";
export * from "./audit-rows";
export * from "./audit-drafts";
export * from "./audit-session-api";
export * from "./audit-session-items";
export * from "./audit-session-queue";
export { AuditSessionController, type AuditSessionState } from "./audit-session";
