/**
 * Finding a product by a scanned code. The till's list can hold 100,000 products and a scanner
 * fires a code every second or two, so the list gets a code index once (lower-cased barcode and
 * batch-number text to the first product, in list order, that carries it) instead of a pass over
 * the list per scan. `batch_number` is the live batches' numbers joined by ", ", so a batch number
 * finds its product only while it is the product's single live batch.
 */
import type { CartProduct } from "./cart-types";

type CodedProduct = Pick<CartProduct, "barcode" | "batch_number">;

export type ProductCodeIndex<T> = ReadonlyMap<string, T>;

export function buildProductCodeIndex<T extends CodedProduct>(products: readonly T[]): ProductCodeIndex<T> {
  const index = new Map<string, T>();
  for (const product of products) {
    for (const code of [product.barcode, product.batch_number]) {
      const key = (code ?? "").toLowerCase();
      if (key !== "" && !index.has(key)) index.set(key, product);
    }
  }
  return index;
}

/** The product the code names, case and surrounding space ignored; null when none. */
export function findProductByCode<T>(index: ProductCodeIndex<T>, code: string): T | null {
  const key = code.trim().toLowerCase();
  return key === "" ? null : (index.get(key) ?? null);
}
