/**
 * Product categories: flat, named rows of `categories`, owned by one store or (store NULL) shared
 * by every store. Names are stored trimmed and lower-case by the record writes; a name typed
 * anywhere is looked up lower-cased here in JavaScript, which folds every letter (SQLite's
 * `lower()` folds ASCII only).
 */
import { getActiveStoreId, query, sqlFor, type Tx } from "@/data/db";
import { insert, softDelete, update } from "@/data/writes";

export type CategoryEntry = {
  id: string;
  name: string;
  productCount: number;
};

/** The stored form of a typed name. */
export function storedName(text: string): string {
  return text.trim().toLowerCase();
}

/** Categories of the active store and shared ones; every store's when none is active. */
function visibleToStore(alias: string): { sql: string; params: string[] } {
  const storeId = getActiveStoreId();
  return storeId ? { sql: ` AND (${alias}.store_id = ? OR ${alias}.store_id IS NULL)`, params: [storeId] } : { sql: "", params: [] };
}

/** Every live, active category the store sees, by name, with how many of the store's products use it. */
export function getCategoryList(): Promise<CategoryEntry[]> {
  const storeId = getActiveStoreId();
  const visible = visibleToStore("c");
  const productStore = storeId ? " AND store_id = ?" : "";
  return query<CategoryEntry>(
    `SELECT c.id, c.name, COALESCE(used.n, 0) AS productCount
      FROM categories c
      LEFT JOIN (SELECT category_id, COUNT(*) AS n FROM products WHERE _deleted = 0${productStore} GROUP BY category_id) used
        ON used.category_id = c.id
      WHERE c._deleted = 0 AND (c.is_active IS NULL OR c.is_active = 1)${visible.sql}
      ORDER BY c.name ASC`,
    [...(storeId ? [storeId] : []), ...visible.params],
  );
}

/** The id of the first live category of the store (or shared) with this name in any letter case; read in `tx` when given. */
export async function getCategoryByName(name: string, tx?: Tx): Promise<string | null> {
  const visible = visibleToStore("c");
  const [row] = await sqlFor(tx).query<{ id: string }>(
    `SELECT c.id FROM categories c WHERE c._deleted = 0 AND c.name = ?${visible.sql}
      ORDER BY c.store_id IS NULL, c.created_at, c.rowid LIMIT 1`,
    [storedName(name), ...visible.params],
  );
  return row?.id ?? null;
}

/** The id of the active store's own live category of this name; shared categories are not looked at. */
export async function getOwnCategoryByName(name: string, tx?: Tx): Promise<string | null> {
  const [row] = await sqlFor(tx).query<{ id: string }>(
    "SELECT id FROM categories WHERE _deleted = 0 AND name = ? AND store_id IS ? ORDER BY created_at, rowid LIMIT 1",
    [storedName(name), getActiveStoreId()],
  );
  return row?.id ?? null;
}

/** Adds an active category of the active store and answers its id; in `tx` when given. */
export function createCategory(name: string, tx?: Tx): Promise<string> {
  return insert(
    "categories",
    { name: name.trim(), is_active: 1, store_id: getActiveStoreId(), created_at: new Date().toISOString() },
    { tx },
  );
}

export async function renameCategory(id: string, name: string): Promise<void> {
  await update("categories", id, { name: name.trim() });
}

/**
 * Marks the category deleted. Its products keep the id until the next start's migration pass
 * unlinks them; until then they show as uncategorised wherever only live categories are joined.
 */
export function deleteCategory(id: string): Promise<void> {
  return softDelete("categories", id);
}
