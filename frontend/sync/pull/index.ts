/** The pull of the server's changes into the local tables, and the per-table pull windows. */
export { pullChanges, MAX_PULL_PAGES, SETUP_CRITICAL_TABLES, type PullResult, type SyncPullPage, type SyncPullRequest } from "./pull-changes";
export { applyPulledRecord, applyPulledRows, getValidColumns, QUANTITY_ONLY_BATCH_KEYS, TABLES_NEVER_PULLED, type ApplyContext, type PullSkip } from "./apply-records";
export { retireAbsentStores, storesSnapshotIsAccountWide } from "./retire-stores";
export {
  clearPullWindows,
  completePullWindow,
  cursorForLastRecord,
  forgetWithheldPullWindows,
  PULL_PROGRESS,
  readPullStartState,
  restoreExhaustedPullWindows,
  restorePullWindows,
  rewindPullWindow,
  savePullPosition,
  type PullCursor,
  type PullWindow,
} from "./pull-windows";
