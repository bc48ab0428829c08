"use client";

/**
 * Loading a prescription into the till from `?dispense_rx=<id>` (with `refill=1` for a refill): once
 * the user may dispense, the product list has loaded and the cart is empty, its items are matched
 * to the catalog by name and strength and replace the cart, which is then locked to it.
 */
import { useEffect, useRef, useState } from "react";
import { toast } from "sonner";
import { getPrescriptionItems, sameStrength, type PrescriptionItemRow } from "@/customers";
import { logCrash } from "@/foundation/crash-log";
import { buildNewCartItem } from "./cart-lines";
import type { CartLine, CartProduct } from "./cart-types";
import { removeSearchParams } from "./pos-url";

export const PRESCRIPTION_LOADED_MESSAGE = "Prescription loaded into POS";
export const REFILL_LOADED_MESSAGE = "Refill loaded into POS";
export const PRESCRIPTION_UNMATCHED_MESSAGE = "Could not match prescription items to stock batch.";
export const PRESCRIPTION_LOAD_FAILED_MESSAGE = "Failed to load prescription.";
export const CART_LOCKED_MESSAGE = "Cart is locked to this prescription. Edit the prescription to change medications.";

/**
 * The cart lines of the prescription's items: each the first product of that exact name and
 * strength, at its price, of the item's quantity (1 when missing or 0). Items with no such product
 * are dropped; items naming one product share its line.
 */
export function prescriptionLines(items: readonly PrescriptionItemRow[], products: readonly CartProduct[]): CartLine[] {
  const lines: CartLine[] = [];
  for (const item of items) {
    const product = products.find(
      (candidate) => candidate.name === item.product_name && sameStrength(candidate.strength, item.strength),
    );
    if (!product) continue;
    const quantity = Number(item.quantity) > 0 ? Number(item.quantity) : 1;
    const index = lines.findIndex((line) => line.id === product.id);
    const line = buildNewCartItem(product, { quantity: index === -1 ? quantity : lines[index].quantity + quantity });
    if (index === -1) lines.push({ ...line, item_type: "product" });
    else lines[index] = { ...line, item_type: "product" };
  }
  return lines;
}

export interface PrescriptionDispenseOptions {
  /** `dispense_rx` and `refill` of the address. */
  prescriptionParam: string | null;
  refillParam: string | null;
  canDispense: boolean;
  products: readonly CartProduct[];
  cartLength: number;
  restoreCart(lines: CartLine[]): void;
}

export function usePrescriptionDispense({ prescriptionParam, refillParam, canDispense, products, cartLength, restoreCart }: PrescriptionDispenseOptions) {
  const [dispensedRxId, setDispensedRxId] = useState<string | null>(null);
  const [isRefillDispense, setIsRefillDispense] = useState(false);
  const running = useRef<string | null>(null);
  // A prescription loaded once is not loaded again when the cart empties, whatever the address still reads.
  const loaded = useRef<string | null>(null);
  const latest = useRef({ products, restoreCart });
  latest.current = { products, restoreCart };
  const productsReady = products.length > 0;

  useEffect(() => {
    if (!prescriptionParam || !canDispense || !productsReady || cartLength > 0) return;
    if (running.current === prescriptionParam || loaded.current === prescriptionParam) return;
    running.current = prescriptionParam;
    const isRefill = refillParam === "1";
    void (async () => {
      try {
        const lines = prescriptionLines(await getPrescriptionItems(prescriptionParam), latest.current.products);
        if (lines.length === 0) {
          toast.error(PRESCRIPTION_UNMATCHED_MESSAGE);
          return;
        }
        loaded.current = prescriptionParam;
        latest.current.restoreCart(lines);
        setDispensedRxId(prescriptionParam);
        setIsRefillDispense(isRefill);
        removeSearchParams("dispense_rx", "refill");
        toast.success(isRefill ? REFILL_LOADED_MESSAGE : PRESCRIPTION_LOADED_MESSAGE);
      } catch (error) {
        console.error("Failed to load prescription", error);
        void logCrash(error, false, { area: "pos-dispense" });
        toast.error(PRESCRIPTION_LOAD_FAILED_MESSAGE);
      } finally {
        running.current = null;
      }
    })();
  }, [prescriptionParam, refillParam, canDispense, productsReady, cartLength]);

  return {
    dispensedRxId,
    isRefillDispense,
    isPrescriptionLocked: dispensedRxId !== null,
    clearPrescription: () => {
      setDispensedRxId(null);
      setIsRefillDispense(false);
    },
  };
}
