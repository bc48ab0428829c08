/**
 * Clears what this window keeps between screens of one user and store: the open sale cart, the
 * count drafts with the queued count-session calls, and the adjustment drafts, each unless the
 * caller keeps it.
 */
import { clearPOSCartStorage } from "@/pos/cart-store";
import { clearAllStockAdjustmentDrafts, useStockAdjustmentDraftStore } from "./adjustment-drafts";
import { clearAllStockAuditDrafts, flushStockAuditDraftSaves, useStockAuditDraftStore } from "./audit-drafts";
import { clearAuditSessionOps } from "./audit-session-queue";

export { hasActiveStockAdjustmentDraft, useHasActiveStockAdjustmentDraft } from "./adjustment-drafts";

export interface ClearLocalDraftsOptions {
  /** Keep the count drafts (they are written out at once instead). */
  preserveStoreAudit?: boolean;
  /** Keep the stock-adjustment drafts. */
  preserveStoreAdjustment?: boolean;
}

export async function clearLocalDrafts(options: ClearLocalDraftsOptions = {}): Promise<void> {
  clearPOSCartStorage();
  if (options.preserveStoreAudit) {
    await flushStockAuditDraftSaves();
  } else {
    await clearAllStockAuditDrafts();
    clearAuditSessionOps();
  }
  if (!options.preserveStoreAdjustment) clearAllStockAdjustmentDrafts();
}

/** The store context hands every change of the active store to the count and adjustment drafts. */
export function followActiveStoreInDrafts(storeId: string | null): void {
  useStockAdjustmentDraftStore.getState().setActiveStoreId(storeId);
  useStockAuditDraftStore.getState().setActiveStoreId(storeId);
}

/** Added to a data reset's warning when an unfinished cycle count would go with the data. */
export const UNFINISHED_COUNT_WIPE_NOTE =
  "An unfinished cycle count saved on this device will be deleted too. Rows already saved to the store's cloud count session stay there and can be taken over from Cycle Count.";

export { useUnfinishedStockCountOnDevice } from "./audit-drafts";
