/**
 * Supplier look-ups by name for the catalog forms and the import. Supplier names are stored as
 * typed, so they are compared lower-cased here in JavaScript: SQLite's `lower()` and NOCASE fold
 * ASCII letters only, and "CRÈME" must find "crème".
 */
import { getActiveStoreId, sqlFor, type Row, type Tx } from "@/data/db";

export type SupplierRow = Row & { id: string; name: string };

function liveSuppliers(tx?: Tx): Promise<SupplierRow[]> {
  const storeId = getActiveStoreId();
  return sqlFor(tx).query<SupplierRow>(
    `SELECT * FROM suppliers WHERE _deleted = 0${storeId ? " AND store_id = ?" : ""} ORDER BY created_at, rowid`,
    storeId ? [storeId] : [],
  );
}

const folded = (text: string) => text.trim().toLowerCase();

/** The first live supplier of the active store with this name in any letter case, or null; read in `tx` when given. */
export async function getSupplierByName(name: string, tx?: Tx): Promise<SupplierRow | null> {
  const wanted = folded(name);
  if (wanted === "") return null;
  return (await liveSuppliers(tx)).find((supplier) => folded(String(supplier.name ?? "")) === wanted) ?? null;
}

/** The names of the active store's live suppliers. */
export async function getSupplierNames(): Promise<string[]> {
  return (await liveSuppliers()).map((supplier) => String(supplier.name));
}
