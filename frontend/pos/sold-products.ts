/**
 * Which products the till puts first: those sold most recently and those sold most often, from the
 * sale lines of the active store (every store without one). Deleted lines count too: a returned or
 * voided line still says the product moves. Both reads rerun after every sale, so they walk the
 * (store_id, product_id) index of `sale_items` rather than the table.
 */
import { getActiveStoreId, query, type SqlParam } from "@/data/db";

export const RECENTLY_SOLD_LIMIT = 5;
export const COMMONLY_SOLD_LIMIT = 8;

function soldProductIds(order: string, limit: number): Promise<string[]> {
  const storeId = getActiveStoreId();
  const params: SqlParam[] = storeId ? [storeId, limit] : [limit];
  return query<{ product_id: string }>(
    `SELECT product_id FROM sale_items
      WHERE product_id IS NOT NULL${storeId ? " AND store_id = ?" : ""}
      GROUP BY product_id ORDER BY ${order} LIMIT ?`,
    params,
  ).then((rows) => rows.map((row) => row.product_id));
}

/** The 5 products whose latest sale line is newest, newest first. */
export function getRecentlySoldProductIds(): Promise<string[]> {
  return soldProductIds("MAX(created_at) DESC", RECENTLY_SOLD_LIMIT);
}

/** The 8 products with the largest quantity sold. */
export function getCommonlySoldProductIds(): Promise<string[]> {
  return soldProductIds("SUM(quantity) DESC", COMMONLY_SOLD_LIMIT);
}
