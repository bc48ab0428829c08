"use client";

/**
 * The code lookup behind the scanner, the camera and the search field's Enter: the first product
 * whose barcode or single live batch number is the code goes through the till's add-to-cart (with
 * its prescription lock and spot-sourcing offer), and the search text is cleared.
 */
import { useCallback, useMemo, type KeyboardEvent } from "react";
import { toast } from "sonner";
import type { CartProduct } from "./cart-types";
import { buildProductCodeIndex, findProductByCode } from "./product-codes";

export interface PosScanningOptions<T extends CartProduct> {
  products: readonly T[];
  /** The checkout's `handleAddToCart`. */
  onAddToCart(product: T): void;
  setSearchText(text: string): void;
  displayName(name: string): string;
}

export function usePosScanning<T extends CartProduct>({ products, onAddToCart, setSearchText, displayName }: PosScanningOptions<T>) {
  const index = useMemo(() => buildProductCodeIndex(products), [products]);

  const handleScanSuccess = useCallback(
    (code: string) => {
      const product = findProductByCode(index, code);
      if (!product) {
        toast.error(`No product found for barcode: ${code}`);
        return;
      }
      onAddToCart(product);
      setSearchText("");
      // Shown even when the lock or the spot-sourcing offer kept the item out for now.
      toast.success(`Scanned: ${displayName(product.name)}`);
    },
    [index, onAddToCart, setSearchText, displayName],
  );

  /** Attached to the search fields: Enter with a non-blank text looks it up as a code. */
  const handleKeyPress = useCallback(
    (event: KeyboardEvent<HTMLInputElement>) => {
      if (event.key !== "Enter") return;
      const text = event.currentTarget.value.trim();
      if (text !== "") handleScanSuccess(text);
    },
    [handleScanSuccess],
  );

  return { handleScanSuccess, handleKeyPress };
}
