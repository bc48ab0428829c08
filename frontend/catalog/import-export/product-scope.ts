/** The active store's live products `p`, only those listed when a list is given (a filtered catalog). */
import { getActiveStoreId } from "@/data/db";

export function liveStoreProducts(productIds?: readonly string[]): { where: string; params: string[] } {
  const storeId = getActiveStoreId();
  const params: string[] = [];
  let where = "p._deleted = 0";
  if (storeId) {
    where += " AND p.store_id = ?";
    params.push(storeId);
  }
  if (productIds) {
    where += " AND p.id IN (SELECT value FROM json_each(?))";
    params.push(JSON.stringify(productIds));
  }
  return { where, params };
}
