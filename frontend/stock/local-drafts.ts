/**
 * Clears what this window keeps between screens of one user and store: the open sale cart, and
 * (as they are built) the count and adjustment drafts, each unless the caller keeps it.
 */
import { clearPOSCartStorage } from "@/pos/cart-store";

export interface ClearLocalDraftsOptions {
  /** Keep the count drafts (they are written out at once instead). */
  preserveStoreAudit?: boolean;
  /** Keep the stock-adjustment drafts. */
  preserveStoreAdjustment?: boolean;
}

export async function clearLocalDrafts(_options: ClearLocalDraftsOptions = {}): Promise<void> {
  clearPOSCartStorage();
}

/** Whether this device holds an unfinished stock-adjustment draft for the store. No drafts are kept yet. */
export function hasActiveStockAdjustmentDraft(_storeId: string | null): boolean {
  return false;
}

/** Whether this device holds an unfinished cycle count for the store. No counts are kept yet. */
export function useUnfinishedStockCountOnDevice(_storeId: string | null): boolean {
  return false;
}
