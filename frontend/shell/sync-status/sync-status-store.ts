/**
 * The window's sync status and its one run step: every indicator shows this state, and presses
 * and the automatic schedule both run through `runSync`, so a failure of a scheduled run shows on
 * every indicator and the expired dialog opens once.
 */
import { toast } from "sonner";
import { create } from "zustand";
import { isSyncing, sync, SYNC_IN_PROGRESS_ERROR } from "@/sync/sync-run";
import { refusalAdvice, switchActionLabel } from "./refusal-advice";
import type { NetworkStatus } from "./sync-status-texts";

export const SYNC_SUCCESS_TOAST = "Sync completed successfully";
export const IMPERSONATED_SYNC_TOAST = "Sync is disabled during an impersonated session.";
export const READ_ONLY_SYNC_TOAST = "This tab is read-only. Switch to the tab where Kelvora is active to sync.";

interface SyncStatusState {
  network: NetworkStatus;
  errorMessage: string | null;
  expiredOpen: boolean;
  /** This window's run step is going. */
  running: boolean;
  /** Mirrors the sync engine's own flag, re-read after each run and by the indicators' poll. */
  engineSyncing: boolean;
  /** The store whose refusal was last announced in this window. */
  announcedRefusal: string | null;
  setNetwork(status: "online" | "offline"): void;
  setExpiredOpen(open: boolean): void;
}

export const useSyncStatusStore = create<SyncStatusState>()((set) => ({
  network: typeof navigator !== "undefined" && navigator.onLine === false ? "offline" : "online",
  errorMessage: null,
  expiredOpen: false,
  running: false,
  engineSyncing: false,
  announcedRefusal: null,
  setNetwork: (network) => set({ network }),
  setExpiredOpen: (expiredOpen) => set({ expiredOpen }),
}));

/** What the run step needs to know of the session and the tab. */
export interface RunSyncContext {
  isImpersonating: boolean;
  isReadOnlyTab: boolean;
  /** The signed-in user's own store, if they belong to one. */
  userStoreId: string | null;
  switchStore(storeId: string): Promise<void> | void;
}

const namesExpiry = (text: string) => text.includes("Unauthenticated") || text.includes("401");

/** One sync through the indicator's rules; `manual` for a press, false for the schedule. */
export async function runSync(manual: boolean, context: RunSyncContext): Promise<void> {
  const store = useSyncStatusStore;
  if (context.isImpersonating) {
    if (manual) toast.info(IMPERSONATED_SYNC_TOAST);
    return;
  }
  if (context.isReadOnlyTab) {
    if (manual) toast.info(READ_ONLY_SYNC_TOAST);
    return;
  }
  if (store.getState().running) return;
  const before = store.getState().network;
  store.setState({ running: true, network: "syncing", engineSyncing: true });
  try {
    const result = await sync(manual);
    if (result.success) {
      store.setState({ network: "online", errorMessage: null, announcedRefusal: null });
      if (manual) toast.success(SYNC_SUCCESS_TOAST);
    } else if (result.error === SYNC_IN_PROGRESS_ERROR) {
      // Another caller's run is going; its outcome is not this step's to show.
      store.setState({ network: before });
    } else {
      const failure = result.error || "Sync failed";
      let message = failure;
      if (result.refusal) {
        const { advice, offer } = refusalAdvice(result.refusal, context.userStoreId);
        message = `${failure} ${advice}`;
        if (manual || store.getState().announcedRefusal !== result.refusal.storeId) {
          toast.error(failure, {
            description: advice,
            action: offer ? { label: switchActionLabel(offer), onClick: () => void context.switchStore(offer.id) } : undefined,
          });
        }
        store.setState({ announcedRefusal: result.refusal.storeId });
      }
      store.setState({ network: "error", errorMessage: message, ...(namesExpiry(failure) ? { expiredOpen: true } : {}) });
    }
  } catch (error) {
    console.error("Sync failed:", error);
    const text = error instanceof Error ? error.message : String(error);
    store.setState({
      network: "error",
      errorMessage: text.includes("Unauthenticated") ? "Cloud Account Unauthenticated. Please re-link in settings." : "Sync failed. Check your connection.",
      ...(namesExpiry(text) ? { expiredOpen: true } : {}),
    });
  } finally {
    store.setState({ running: false, engineSyncing: isSyncing() });
  }
}
