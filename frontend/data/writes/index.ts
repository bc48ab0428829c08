/** The record writes: the one write path of every business change, with its audit trail. */
export {
  insert,
  update,
  softDelete,
  remove,
  STORE_MISMATCH_MESSAGE,
  type RecordValues,
  type WriteOptions,
  type UpdateOptions,
  type SoftDeleteOptions,
} from "./record-writes";
export { logAction } from "./audit";
export { assertWritable, registerInspectionSessionCheck, READ_ONLY_REFUSAL_MESSAGE } from "./write-guard";
export { registerBatchQuantityResolver, type BatchMovement, type BatchQuantityResolver } from "./movement-hook";
export { deviceHoldsSeveralStores, isUuid } from "./stores";
export { isSchemaTable, localTableColumns, quoteIdentifier } from "./columns";
