/**
 * Adding, deleting and quick-editing products. Every write goes through the record writes; a
 * category given as text becomes a category row in the same transaction as the product.
 */
import { withTransaction, type Tx } from "@/data/db";
import { insert, isUuid, softDelete, update, type RecordValues } from "@/data/writes";
import { createCategory, getCategoryByName, getOwnCategoryByName } from "./categories";
import { getProductDeletionBlockers } from "./product-reads";

/**
 * Inserts a product and answers its id. A `category_id` that is not a UUID is a category name: the
 * active store's own category of that name, or a new one made in the same transaction, so a failed
 * product insert leaves no category behind.
 */
export function createProduct(fields: RecordValues, tx?: Tx): Promise<string> {
  return withTransaction(tx, async (tx) => {
    const row = { ...fields };
    const category = row.category_id;
    if (typeof category === "string" && category.trim() !== "" && !isUuid(category)) {
      row.category_id = (await getOwnCategoryByName(category, tx)) ?? (await createCategory(category, tx));
    } else if (typeof category === "string" && category.trim() === "") {
      row.category_id = null;
    }
    return insert("products", row, { tx });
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
export function deleteProduct(productId: string, tx?: Tx): Promise<void> {
  // One transaction, so no stock or order can arrive between the check and the delete.
  return withTransaction(tx, async (tx) => {
    const { stockOnHand, openPurchaseOrders } = await getProductDeletionBlockers(productId, tx);
    const refusal = deletionRefusal(stockOnHand, openPurchaseOrders);
    if (refusal) throw new Error(refusal);
    await softDelete("products", productId, { tx });
  });
}

export interface QuickEditProduct {
  id: string;
  sellingPrice?: number;
  reorderLevel?: number;
  /** A category name; empty text clears the category. */
  category?: string;
}

/** The id of the category the store sees under this name, made when there is none; null for empty text. */
export async function categoryIdForName(text: string, tx: Tx): Promise<string | null> {
  const name = text.trim();
  if (name === "") return null;
  return (await getCategoryByName(name, tx)) ?? (await createCategory(name, tx));
}

/** Writes only the fields given; a category name is found or made in the same transaction. */
export function quickEditProduct({ id, sellingPrice, reorderLevel, category }: QuickEditProduct, tx?: Tx): Promise<void> {
  return withTransaction(tx, async (tx) => {
    const changes: RecordValues = { selling_price: sellingPrice, reorder_level: reorderLevel };
    if (category !== undefined) changes.category_id = await categoryIdForName(category, tx);
    await update("products", id, changes, { tx });
  });
}

/**
 * Saves the product form's payload, whose `category_id` is a category name: the category the store
 * sees under it, or a new one, in the same transaction. With an `id` the product is updated (every
 * field but the id), else added to the active store. Answers the product's id.
 */
export function saveProductForm(payload: RecordValues, tx?: Tx): Promise<string> {
  return withTransaction(tx, async (tx) => {
    const { id, category_id: category, ...fields } = payload;
    const row: RecordValues = { ...fields, category_id: await categoryIdForName(typeof category === "string" ? category : "", tx) };
    if (typeof id === "string" && id !== "") {
      if (!(await update("products", id, row, { tx }))) throw new Error("This product no longer exists.");
      return id;
    }
    return insert("products", row, { tx });
  });
}
