export { SyncIndicator } from "./sync-indicator";
export { SyncStatusHost } from "./sync-status-host";
export { runSync, useSyncStatusStore, type RunSyncContext } from "./sync-status-store";
