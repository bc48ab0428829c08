/** The push of the change queue to the cloud. */
export { pushChanges, pushPacing, type PushOutcome, type SyncPushResult } from "./push-changes";
export { attributeStorelessProductsFromEvidence } from "./legacy-attribution";
export { buildQueueStateReport, buildStockFingerprint, buildTableFingerprint, type QueueStateReport, type StockFingerprint, type TableFingerprint } from "./health-figures";
export { canonicaliseReason, TERMINAL_REASONS } from "./refusal-reasons";
export { registerSyncCommandRunner, type SyncCommand, type SyncCommandResult, type SyncCommandRunner } from "./command-results";
export { conflictNoticeTexts, tableLabel } from "./conflict-notices";
