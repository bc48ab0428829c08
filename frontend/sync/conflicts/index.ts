/** Conflict log, identity remap of duplicate names, and stock deltas waiting for their batch. */
export {
  conflictFieldList,
  conflictTouchedField,
  getUnresolvedConflicts,
  MAX_CONFLICTS,
  recordTerminalConflict,
  resolveConflictsById,
  resolveConflictsForRecords,
  type ConflictRecord,
  type SyncConflict,
} from "./conflict-log";
export {
  applyIdMap,
  columnExists,
  DUPLICATE_NAME_TABLES,
  isDuplicateNameTable,
  mergeLocalDuplicates,
  nameKey,
  remapForeignKey,
  tableExists,
  type ForeignReference,
} from "./identity-remap";
export {
  applyDeferredStockDeltas,
  countDeferredStockDeltas,
  discardDeferredStockDeltas,
  isChronicAttempt,
  recordDeferredStockDelta,
  type DeferredStockDelta,
} from "./deferred-stock-deltas";
