/** What the indicator tells a user whose store the cloud refused, and which store it offers instead. */
import type { RefusalStore, StoreRefusal } from "@/sync/store-refusal";

export interface RefusalAdvice {
  advice: string;
  /** The store that "Switch to <name>" moves to, when one is offered. */
  offer: RefusalStore | null;
}

/** `userStoreId` is the signed-in user's own store: a user of one store cannot switch. */
export function refusalAdvice(refusal: StoreRefusal, userStoreId: string | null | undefined): RefusalAdvice {
  const stores = refusal.accessibleStores;
  if (stores.length === 0) return { advice: "Ask the store owner to restore your access to keep syncing.", offer: null };
  if (userStoreId) {
    if (refusal.reassignedStore) {
      return { advice: `Sign out and sign in again to move this till to ${refusal.reassignedStore.name || "your new store"}.`, offer: null };
    }
    return { advice: "Ask the store owner which store this till should use.", offer: null };
  }
  if (refusal.storeDeleted) return { advice: "This store was deleted. Check the store menu for the store this device now uses.", offer: null };
  if (stores.length > 1) return { advice: "Pick another store from the store menu to keep syncing.", offer: null };
  const [only] = stores;
  return { advice: `Switch to ${only.name || "your other store"} to keep syncing.`, offer: only };
}

export function switchActionLabel(store: RefusalStore): string {
  return `Switch to ${store.name || "store"}`;
}
