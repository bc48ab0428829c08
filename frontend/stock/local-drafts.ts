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
