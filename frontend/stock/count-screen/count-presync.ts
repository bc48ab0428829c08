/**
 * The sync a count starts with, so each count is measured against the latest stock: at most 25 s,
 * up to 3 tries while another sync is running (waiting for it, 250 ms polls, 8 s at most), and a
 * verdict of ready, stale (counting against this till's last sync) or failed.
 */
import { isPushBatchesFailedError, SYNC_IN_PROGRESS_ERROR, SYNC_READ_ONLY_TAB_MESSAGE, type SyncResult } from "@/sync/sync-run";
import { IMPERSONATED_SYNC_ERROR, OFFLINE_SYNC_ERROR } from "@/sync/sync-outcome";

export type PresyncState =
  | { status: "syncing" }
  | { status: "ready"; notice?: string }
  | { status: "stale" }
  | { status: "failed"; error: string };

export const PRESYNC_LIMIT_MS = 25_000;
export const PRESYNC_TRIES = 3;
export const RUNNING_SYNC_POLL_MS = 250;
export const RUNNING_SYNC_WAIT_MS = 8_000;
export const PRESYNC_TIMEOUT_ERROR = "Syncing is taking too long.";
export const PUSH_PENDING_NOTICE = "The latest stock is in, but some changes from this till didn't upload yet. They retry automatically.";

export interface PresyncDeps {
  isOnline(): boolean;
  hasToken(): boolean;
  sync(): Promise<SyncResult>;
  isSyncing(): boolean;
  /** Reads the catalog rows again before a ready state is shown. */
  refreshCatalog(): Promise<unknown>;
  wait(ms: number): Promise<void>;
}

async function waitForRunningSync(deps: PresyncDeps): Promise<void> {
  for (let waited = 0; deps.isSyncing() && waited < RUNNING_SYNC_WAIT_MS; waited += RUNNING_SYNC_POLL_MS) await deps.wait(RUNNING_SYNC_POLL_MS);
}

async function syncVerdict(deps: PresyncDeps): Promise<PresyncState> {
  if (!deps.isOnline()) return { status: "stale" };
  if (!deps.hasToken()) return { status: "ready" };
  let result = await deps.sync();
  for (let tries = 1; tries < PRESYNC_TRIES && result.error === SYNC_IN_PROGRESS_ERROR; tries++) {
    await waitForRunningSync(deps);
    result = await deps.sync();
  }
  if (result.success) return { status: "ready" };
  if (isPushBatchesFailedError(result.error)) return { status: "ready", notice: PUSH_PENDING_NOTICE };
  if (!deps.isOnline() || result.error === OFFLINE_SYNC_ERROR || result.error === SYNC_READ_ONLY_TAB_MESSAGE || result.error === IMPERSONATED_SYNC_ERROR) {
    return { status: "stale" };
  }
  return { status: "failed", error: result.error ?? "" };
}

/** The pre-sync's verdict; a ready one only after the catalog rows were read again. */
export async function runCountPresync(deps: PresyncDeps): Promise<PresyncState> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const limit = new Promise<PresyncState>((resolve) => {
    timer = setTimeout(() => resolve({ status: "failed", error: PRESYNC_TIMEOUT_ERROR }), PRESYNC_LIMIT_MS);
  });
  const work = (async (): Promise<PresyncState> => {
    const verdict = await syncVerdict(deps);
    if (verdict.status === "ready") await deps.refreshCatalog().catch((error) => console.warn("[Cycle count] Could not refresh the catalog rows:", error));
    return verdict;
  })();
  try {
    return await Promise.race([work, limit]);
  } finally {
    clearTimeout(timer);
  }
}
