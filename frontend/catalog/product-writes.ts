/**
 * Adding, deleting and quick-editing products. Every write goes through the record writes; a
 * category given as text becomes a category row in the same transaction as the product.
 */
import { insert, isUuid, softDelete, update, type RecordValues } from "@/data/writes";
import { withinTransaction } from "@/stock/within-transaction";
import { createCategory, getCategoryByName, getOwnCategoryByName } from "./categories";
import { getProductDeletionBlockers } from "./product-reads";

/**
 * Inserts a product and answers its id. A `category_id` that is not a UUID is a category name: the
 * active store's own category of that name, or a new one made in the same transaction, so a failed
 * product insert leaves no category behind.
 */
export function createProduct(fields: RecordValues): Promise<string> {
  return withinTransaction(async () => {
    const row = { ...fields };
    const category = row.category_id;
    if (typeof category === "string" && category.trim() !== "" && !isUuid(category)) {
      row.category_id = (await getOwnCategoryByName(category)) ?? (await createCategory(category));
    } else if (typeof category === "string" && category.trim() === "") {
      row.category_id = null;
    }
    return insert("products", row);
  });
}

function plural(count: number, one: string, many: string): string {
  return count === 1 ? one : many;
}

/** The refusal of a deletion, or null when the product may go. */
export function deletionRefusal(stockOnHand: number, openPurchaseOrders: number): string | null {
  if (stockOnHand > 0) {
    return `This product still has ${stockOnHand} in stock. Clear or write off the stock before deleting it.`;
  }
  if (openPurchaseOrders > 0) {
    return `This product is on ${openPurchaseOrders} open purchase ${plural(openPurchaseOrders, "order", "orders")}. Receive or cancel ${plural(openPurchaseOrders, "it", "them")} before deleting it.`;
  }
  return null;
}

/**
 * Soft-deletes a product that holds no stock and is on no open purchase order; otherwise fails
 * with the reason and writes nothing. Past sales, orders and movements keep naming it.
 */
export function deleteProduct(productId: string): Promise<void> {
  // One transaction, so no stock or order can arrive between the check and the delete.
  return withinTransaction(async () => {
    const { stockOnHand, openPurchaseOrders } = await getProductDeletionBlockers(productId);
    const refusal = deletionRefusal(stockOnHand, openPurchaseOrders);
    if (refusal) throw new Error(refusal);
    await softDelete("products", productId);
  });
}

export interface QuickEditProduct {
  id: string;
  sellingPrice?: number;
  reorderLevel?: number;
  /** A category name; empty text clears the category. */
  category?: string;
}

/** Writes only the fields given; a category name is found or made in the same transaction. */
export function quickEditProduct({ id, sellingPrice, reorderLevel, category }: QuickEditProduct): Promise<void> {
  return withinTransaction(async () => {
    const changes: RecordValues = { selling_price: sellingPrice, reorder_level: reorderLevel };
    if (category !== undefined) {
      const name = category.trim();
      changes.category_id = name === "" ? null : ((await getCategoryByName(name)) ?? (await createCategory(name)));
    }
    await update("products", id, changes);
  });
}
