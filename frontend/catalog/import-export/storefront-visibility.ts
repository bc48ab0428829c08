/** Showing or hiding many products at once on the store's public storefront. */
import { transaction } from "@/data/db";
import { update } from "@/data/writes";
import { liveStoreProducts } from "./product-scope";

/**
 * Sets `show_online` on the active store's live products that would change (only `productIds`
 * when given), in one transaction; answers how many changed.
 */
export async function setProductsShowOnline(show: boolean, productIds?: readonly string[]): Promise<number> {
  const { where, params } = liveStoreProducts(productIds);
  const changes = show ? "(p.show_online IS NULL OR p.show_online = 0)" : "p.show_online = 1";
  return transaction(async (tx) => {
    const changing = await tx.query<{ id: string }>(`SELECT p.id FROM products p WHERE ${where} AND ${changes}`, params);
    for (const { id } of changing) await update("products", id, { show_online: show ? 1 : 0 }, { tx });
    return changing.length;
  });
}
