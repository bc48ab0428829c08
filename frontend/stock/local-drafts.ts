/**
 * Clears what this window keeps between screens of one user and store: the open sale cart, and
 * (as they are built) the count and adjustment drafts, each unless the caller keeps it.
 */
import { clearPOSCartStorage } from "@/pos/cart-store";
import { clearAllStockAdjustmentDrafts, useStockAdjustmentDraftStore } from "./adjustment-drafts";

export { hasActiveStockAdjustmentDraft } from "./adjustment-drafts";

export interface ClearLocalDraftsOptions {
  /** Keep the count drafts (they are written out at once instead). */
  preserveStoreAudit?: boolean;
  /** Keep the stock-adjustment drafts. */
  preserveStoreAdjustment?: boolean;
}

export async function clearLocalDrafts(options: ClearLocalDraftsOptions = {}): Promise<void> {
  clearPOSCartStorage();
  if (!options.preserveStoreAdjustment) clearAllStockAdjustmentDrafts();
}

/** The store context hands every change of the active store to the adjustment drafts. */
export function followActiveStoreInDrafts(storeId: string | null): void {
  useStockAdjustmentDraftStore.getState().setActiveStoreId(storeId);
}

/** Added to a data reset's warning when an unfinished cycle count would go with the data. */
export const UNFINISHED_COUNT_WIPE_NOTE =
  "An unfinished cycle count saved on this device will be deleted too. Rows already saved to the store's cloud count session stay there and can be taken over from Cycle Count.";

/** Whether this device holds an unfinished cycle count for the store (any store for null). No counts are kept yet. */
export function useUnfinishedStockCountOnDevice(_storeId: string | null): boolean {
  return false;
}
