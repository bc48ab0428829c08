/**
 * The single entry of a sync run, which every caller (store context, sign-in catch-up, setup,
 * schedule) goes through. Push and pull are not on this till yet, so every run reports that it
 * did not happen and no run is ever in progress; callers treat it as any failed run.
 */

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

export async function sync(): Promise<SyncResult> {
  return { success: false, pushed: 0, pulled: 0, error: SYNC_UNAVAILABLE_ERROR };
}
