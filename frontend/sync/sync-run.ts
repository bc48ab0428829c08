/**
 * The single entry of a sync run, which every caller (store context, sign-in catch-up, setup,
 * schedule, screens) goes through: it refuses to start when it cannot work, pushes and then pulls
 * under one run identity, and never throws: every failure is a result with the reason in `error`.
 */
import { execute, getCurrentUserId, isWriterTab, query } from "../data/db";
import { logCrash } from "../foundation/crash-log";
import { APP_EVENTS, emitAppEvent } from "../foundation/events/app-events";
import { invalidatePendingSyncCount, invalidateSyncedTables } from "../foundation/query/query-client";
import { writeRaw } from "../foundation/storage/browser-storage";
import { STORAGE_KEYS } from "../foundation/storage/keys";
import { setLastSyncTime } from "../foundation/storage/named-keys";
import { isImpersonatedSession } from "../identity/session-storage";
import { apiClient } from "./api-client";
import { pruneAuditLog } from "./audit-prune";
import { pullChanges, setupReadyOnce, type SetupReadyCallback } from "./pull/pull-changes";
import { clearPullWindows, restorePullWindows } from "./pull/pull-windows";
import { pushChanges } from "./push/push-changes";
import { STORE_REFUSED_MESSAGE, type StoreRefusal } from "./store-refusal";
import {
  IMPERSONATED_SYNC_ERROR,
  OFFLINE_SYNC_ERROR,
  pushBatchesFailedError,
  recordSyncOutcome,
  SYNC_IN_PROGRESS_ERROR,
  SYNC_READ_ONLY_TAB_MESSAGE,
  UNAUTHENTICATED_SYNC_ERROR,
  type SyncResult,
} from "./sync-outcome";
import { resolveSyncRun } from "./sync-run-identity";
import { getToken } from "./token-store";

export { resolveSyncRun, type SyncRun } from "./sync-run-identity";
export type { SetupReadyCallback } from "./pull/pull-changes";
export {
  failUnlessSucceeded,
  isIntervalElapsed,
  isPushBatchesFailedError,
  pushBatchesFailedError,
  readSyncOutcome,
  recordSyncOutcome,
  SYNC_IN_PROGRESS_ERROR,
  SYNC_READ_ONLY_TAB_MESSAGE,
  type SyncOutcome,
  type SyncResult,
} from "./sync-outcome";
export { readStoreRefusal, STORE_REFUSED_MESSAGE, type StoreRefusal } from "./store-refusal";

const SUGGESTIONS_KEY = "global_suggestions";
const QUEUE_LINES_REPORTED = 20;

let running = false;

export function isSyncing(): boolean {
  return running;
}

const failure = (error: string): SyncResult => ({ success: false, pushed: 0, pulled: 0, error });

function refusalToStart(): string | null {
  if (running) return SYNC_IN_PROGRESS_ERROR;
  if (isImpersonatedSession()) return IMPERSONATED_SYNC_ERROR;
  if (!isWriterTab()) return SYNC_READ_ONLY_TAB_MESSAGE;
  if (!getToken()) return UNAUTHENTICATED_SYNC_ERROR;
  if (typeof navigator !== "undefined" && navigator.onLine === false) return OFFLINE_SYNC_ERROR;
  return null;
}

/** Refreshes every cached query that reads the change queue. */
export function refreshPendingCount(): Promise<void> {
  return invalidatePendingSyncCount();
}

async function refreshSuggestions(): Promise<void> {
  try {
    let answer: unknown;
    try {
      answer = await apiClient.getSystemConfig(SUGGESTIONS_KEY);
    } catch {
      return; // a failing fetch counts as nothing
    }
    if (typeof answer === "string") {
      JSON.parse(answer);
      writeRaw(STORAGE_KEYS.suggestions, answer);
    } else if (answer !== null && typeof answer === "object") {
      writeRaw(STORAGE_KEYS.suggestions, JSON.stringify(answer));
    }
  } catch (error) {
    console.warn("Failed to sync autocomplete suggestions:", error);
  }
}

/**
 * The refused round: when the signed-in user's local row still names the refused store and the
 * server's profile puts the user in one of the accessible stores, the row follows it.
 */
export async function refusedRound(pushed: number, pulled: number, refusal: StoreRefusal): Promise<SyncResult> {
  let reassignedStore: StoreRefusal["reassignedStore"] = null;
  try {
    const userId = getCurrentUserId();
    if (userId) {
      const [local] = await query<{ store_id: string | null }>("SELECT store_id FROM users WHERE id = ?", [userId]);
      if (local && local.store_id === refusal.storeId) {
        const profile = await apiClient.getProfile();
        const target = refusal.accessibleStores.find((store) => store.id === profile?.store_id);
        if (profile && String(profile.id) === userId && target) {
          await execute("UPDATE users SET store_id = ? WHERE id = ? AND store_id = ?", [target.id, userId, refusal.storeId]);
          reassignedStore = target;
        }
      }
    }
  } catch (error) {
    console.warn("[Sync] Could not re-point the user to an accessible store:", error);
    reassignedStore = null;
  }
  return { success: false, pushed, pulled, error: STORE_REFUSED_MESSAGE, refusal: { ...refusal, reassignedStore } };
}

async function queueBreakdown(): Promise<string> {
  try {
    const rows = await query("SELECT table_name, operation, COUNT(*) AS n FROM _sync_queue GROUP BY table_name, operation ORDER BY n DESC LIMIT ?", [QUEUE_LINES_REPORTED]);
    return JSON.stringify(rows);
  } catch {
    return "[]";
  }
}

async function runLocked(manual: boolean, setup: boolean, onSetupReady: SetupReadyCallback): Promise<SyncResult> {
  try {
    const run = resolveSyncRun();
    const pushed = await pushChanges(manual, setup, run);
    const pulled = await pullChanges(manual, setup, onSetupReady, run);
    await refreshSuggestions();
    if (!pulled.refusal) setLastSyncTime(new Date());
    if (isWriterTab()) {
      try {
        await pruneAuditLog();
      } catch (error) {
        console.warn("[Sync] Audit log prune failed:", error);
      }
    }
    if (pulled.updatedTables.length > 0) await invalidateSyncedTables(pulled.updatedTables);
    emitAppEvent(APP_EVENTS.syncCompleted, { updatedTables: [...pulled.updatedTables] });
    if (pulled.refusal) return await refusedRound(pushed.pushed, pulled.pulled, pulled.refusal);
    if (pushed.failedBatches > 0) return { success: false, pushed: pushed.pushed, pulled: pulled.pulled, error: pushBatchesFailedError(pushed.failedBatches) };
    return { success: true, pushed: pushed.pushed, pulled: pulled.pulled };
  } catch (error) {
    console.error("Sync failed:", error);
    await logCrash(error, false, { area: "sync-run", queue: await queueBreakdown() });
    const message = error instanceof Error ? error.message : String(error);
    return failure(message);
  }
}

/**
 * One sync run. `manual` sends every queued row and marks the requests manual; `setup` marks them
 * as a new device's first sync. `onSetupReady` is called exactly once: true as soon as the pull
 * has the device's stores and users (or at its end), false when the run did not get that far.
 */
export async function sync(manual = false, setup = false, onSetupReady?: SetupReadyCallback): Promise<SyncResult> {
  const signal = setupReadyOnce(onSetupReady);
  let result: SyncResult;
  const refusal = refusalToStart();
  if (refusal !== null) {
    result = failure(refusal);
  } else {
    running = true;
    try {
      result = await runLocked(manual, setup, signal);
    } finally {
      try {
        await refreshPendingCount();
      } finally {
        running = false;
      }
    }
  }
  signal(false);
  recordSyncOutcome(result);
  return result;
}

/** Forgets the store's pull windows and runs a manual sync; a run that wrote no window gets them back. */
export async function forceFullResync(): Promise<SyncResult> {
  if (running) return failure(SYNC_IN_PROGRESS_ERROR);
  const storeId = resolveSyncRun().storeId;
  const windows = await clearPullWindows(storeId);
  try {
    return await sync(true);
  } finally {
    try {
      await restorePullWindows(storeId, windows);
    } catch (error) {
      console.warn("[Sync] Could not put the pull windows back:", error);
    }
  }
}
