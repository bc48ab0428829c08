/** The change queue: local changes waiting for the cloud, their back-off and their settling. */
export { addToSyncQueue, type QueueRow, type QueuePayload, type SyncOperation } from "./queue-rows";
export { getPendingSyncItems, markSynced, markConflictSettled, type SyncedRecord } from "./delivery";
export {
  recordSyncFailure,
  registerSyncFailureReporter,
  retryDelayMs,
  REPORTED_PREFIX,
  STUCK_RETRY_COUNT,
  type SyncFailureReporter,
} from "./failures";
export { requeueOrphanedRows, requeueOrphanedRowsOnce, serializeRequeuePayload } from "./requeue";
export { forceSyncAllData, FORCE_SYNC_TABLES } from "./force-sync";
export {
  recordAcceptedQueueAges,
  peekDeliveredAges,
  drainDeliveredAges,
  type DeliveredAges,
} from "./delivered-ages";
export { CRASH_REPORT_TABLE, CRASH_REPORT_QUEUE_ROW_SQL, hasPendingNonCrashFeedback } from "./crash-rows";
