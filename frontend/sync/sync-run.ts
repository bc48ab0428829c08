/**
 * The single entry of a sync run, which every caller (store context, sign-in catch-up, setup,
 * schedule) goes through. The run is not wired to the push and pull yet, so every run reports that it
 * did not happen and no run is ever in progress; callers treat it as any failed run.
 */
import { getActiveStoreId } from "../data/db";
import { getStoredActiveStoreId } from "../foundation/storage/named-keys";

export interface SyncResult {
  success: boolean;
  pushed: number;
  pulled: number;
  error?: string;
}

export const SYNC_IN_PROGRESS_ERROR = "Sync already in progress";
export const SYNC_UNAVAILABLE_ERROR = "Cloud sync is not available on this till yet.";

export function isSyncing(): boolean {
  return false;
}

/** Called once by a setup run's pull: true once the setup-critical tables are in, false when the pull failed. */
export type SetupReadyCallback = (ok: boolean) => void;

/**
 * `manual` sends every queued row and marks the requests manual; `setup` marks them as a new
 * device's first sync; `onSetupReady` goes to the pull.
 */
export async function sync(_manual = false, _setup = false, _onSetupReady?: SetupReadyCallback): Promise<SyncResult> {
  return { success: false, pushed: 0, pulled: 0, error: SYNC_UNAVAILABLE_ERROR };
}

/** The identity of one sync run: its id goes out as `X-Sync-Run-Id`, its store as `X-Store-Id`. */
export interface SyncRun {
  id: string;
  storeId: string | null;
}

function newRunId(): string {
  if (typeof crypto !== "undefined" && typeof crypto.randomUUID === "function") return crypto.randomUUID();
  return `${Date.now()}-${Math.random().toString(36).slice(2, 10)}`;
}

/** The given run, or a new one for the active store (else the stored one). */
export function resolveSyncRun(run?: SyncRun): SyncRun {
  if (run) return run;
  return { id: newRunId(), storeId: getActiveStoreId() ?? getStoredActiveStoreId() ?? null };
}
