/** Showing or hiding many products at once on the store's public storefront. */
import { getActiveStoreId, transaction } from "@/data/db";
import { update } from "@/data/writes";

/**
 * Sets `show_online` on the active store's live products that would change (only `productIds`
 * when given), in one transaction; answers how many changed.
 */
export async function setProductsShowOnline(show: boolean, productIds?: readonly string[]): Promise<number> {
  const storeId = getActiveStoreId();
  const params: string[] = [];
  let where = `p._deleted = 0 AND ${show ? "(p.show_online IS NULL OR p.show_online = 0)" : "p.show_online = 1"}`;
  if (storeId) {
    where += " AND p.store_id = ?";
    params.push(storeId);
  }
  if (productIds) {
    where += " AND p.id IN (SELECT value FROM json_each(?))";
    params.push(JSON.stringify(productIds));
  }
  return transaction(async (tx) => {
    const changing = await tx.query<{ id: string }>(`SELECT p.id FROM products p WHERE ${where}`, params);
    for (const { id } of changing) await update("products", id, { show_online: show ? 1 : 0 }, { tx });
    return changing.length;
  });
}
