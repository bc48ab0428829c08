// Every browser storage key the application owns. Keys of session storage are marked in
// SESSION_STORAGE_KEYS; all others live in local storage.

export const STORAGE_KEYS = {
  authToken: "auth_token",
  authTokenIssuedAt: "auth_token_issued_at",
  user: "kelvo_user",
  recentUsers: "kelvo_recent_users",
  activeStoreId: "kelvo_active_store_id",
  lastSyncTime: "last_sync_time",
  suggestions: "kelvo_suggestions",
  apiUrl: "kelvo_api_url",
  posCart: "pos-cart-storage",
  orphanRequeueMarker: "kelvo_orphan_requeue_v1",
  deviceId: "kelvo_device_id",
  impersonatedUser: "kelvo_impersonated_user",
  impersonatorReturnCode: "impersonator_handoff_return_code",
  tillInspection: "kelvo_till_inspection",
  lastSyncOutcome: "kelvo_last_sync_outcome",
  pendingCrashes: "kelvora_pending_crashes",
  clearedLegacyV2: "kelvora_cleared_legacy_v2",
  justRestored: "kelvo_just_restored",
  lastAuditLogPrune: "kelvo_last_audit_log_prune",
  lastSyncHealthCheck: "kelvo_last_sync_health_check",
  syncHealthDeficitState: "kelvo_sync_health_deficit_state",
  syncUniqueSkipCounts: "kelvo_sync_unique_skip_counts",
  syncDeliveredAges: "kelvo_sync_delivered_ages",
  loginLockout: "kelvo_login_lockout",
  tourCompleted: "kelvo_client_tour_completed",
  tourSnoozedUntil: "kelvo_client_tour_snoozed_until",
  widgetPromptDismissed: "kelvo_widget_prompt_dismissed",
  sidebarCollapsed: "sidebar_collapsed",
  sidebarPeekEnabled: "sidebar_peek_enabled",
  receiptPaperSize: "receipt_paper_size",
  labelPrintLayout: "label_print_layout",
  cameraScannerAllowed: "camera_scanner_allowed",
  recentDownloads: "klv_recent_downloads",
  exportColumns: "klv_export_columns",
  /** A prefix: the key is this text, ":" and the build stamp. */
  chunkReloadGuard: "chunk-error-reload-attempted",
} as const;

export type StorageKeyName = keyof typeof STORAGE_KEYS;
export type StorageKey = (typeof STORAGE_KEYS)[StorageKeyName];

export const SESSION_STORAGE_KEYS: ReadonlySet<string> = new Set([STORAGE_KEYS.tillInspection, STORAGE_KEYS.justRestored]);
