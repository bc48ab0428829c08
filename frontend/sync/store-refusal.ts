/** The server's refusal of this device's store, as the first pull page carries it. */

export interface RefusalStore {
  id: string;
  name: string;
}

export interface StoreRefusal {
  storeId: string;
  accessibleStores: RefusalStore[];
  storeDeleted: boolean;
  reassignedStore: RefusalStore | null;
}

export const STORE_REFUSED_MESSAGE = "Sync is paused: this device's store is no longer available to your account.";

const isDeleted = (row: Record<string, unknown>) =>
  row._deleted === true || row._deleted === 1 || row._deleted === "1" || (row.deleted_at !== undefined && row.deleted_at !== null && row.deleted_at !== "");

/** The refusal when the page refuses the run's store, else null (`reassignedStore` is filled in later). */
export function readStoreRefusal(page: unknown, storeId: string | null): StoreRefusal | null {
  if (!page || typeof page !== "object" || storeId === null) return null;
  const { refused_store_id: refused, changes } = page as { refused_store_id?: unknown; changes?: unknown };
  if (typeof refused !== "string" || refused !== storeId) return null;
  const stores = changes && typeof changes === "object" && Array.isArray((changes as { stores?: unknown }).stores) ? ((changes as { stores: unknown[] }).stores as Record<string, unknown>[]) : [];
  const accessibleStores: RefusalStore[] = [];
  let storeDeleted = false;
  for (const row of stores) {
    if (!row || typeof row !== "object" || typeof row.id !== "string") continue;
    if (row.id === refused) {
      if (isDeleted(row)) storeDeleted = true;
      continue;
    }
    if (!isDeleted(row)) accessibleStores.push({ id: row.id, name: typeof row.name === "string" ? row.name : "" });
  }
  return { storeId: refused, accessibleStores, storeDeleted, reassignedStore: null };
}
