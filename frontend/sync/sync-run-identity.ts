/** The identity of one sync run: its id goes out as `X-Sync-Run-Id`, its store as `X-Store-Id`. */
import { getActiveStoreId } from "../data/db";
import { getStoredActiveStoreId } from "../foundation/storage/named-keys";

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
