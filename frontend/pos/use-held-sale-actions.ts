"use client";

/**
 * Hold and recall at the till. A hold writes the cart as a held row and empties the till; a recall
 * re-prices the held lines against today's catalog, deletes the held row and puts the lines in the
 * cart. A failure leaves the cart as it was (and, before the delete, the held row too).
 */
import { useCallback, useRef } from "react";
import { toast } from "sonner";
import { insert, remove } from "@/data/writes";
import { logCrash } from "@/foundation/crash-log";
import type { CartLine, CartProduct, CartService, MarkupType, POSCartState } from "./cart-types";
import type { DiscountType } from "@/foundation/money";
import {
  buildHeldTransaction,
  HOLD_FAILED_MESSAGE,
  HOLD_SUCCESS_MESSAGE,
  recallHeldTransaction,
  RECALL_FAILED_MESSAGE,
  RECALL_SUCCESS_MESSAGE,
  type HeldCustomer,
  type HeldTransactionRow,
} from "./held-sales";

/** The cart as hold and recall use it (the result of `usePOSCart`). */
export interface HeldSaleCart extends POSCartState {
  clearCart(): void;
  restoreCart(
    lines: CartLine[],
    discount?: number,
    discountType?: DiscountType,
    reseller?: { isResellerSale: boolean; markupType: MarkupType | null },
  ): void;
}

export interface HeldSaleOptions<C extends HeldCustomer> {
  cart: HeldSaleCart;
  vatRate: number;
  customer: C | null;
  customers: readonly C[];
  setCustomer(customer: C | null): void;
  products: readonly CartProduct[];
  services: readonly CartService[];
  /** The till leaves the prescription it was dispensing. */
  endPrescription(): void;
  /** Called once a recall has put the lines in the cart. */
  onRecalled?(): void;
}

export function useHeldSaleActions<C extends HeldCustomer>(options: HeldSaleOptions<C>) {
  const latest = useRef(options);
  latest.current = options;

  const handleHoldTransaction = useCallback(async () => {
    const { cart, vatRate, customer, setCustomer, endPrescription } = latest.current;
    if (cart.cart.length === 0) return;
    try {
      await insert("held_transactions", buildHeldTransaction(cart, vatRate, customer));
    } catch (error) {
      console.error("Hold failed", error);
      void logCrash(error, false, { area: "pos-hold" });
      toast.error(HOLD_FAILED_MESSAGE);
      return;
    }
    toast.success(HOLD_SUCCESS_MESSAGE);
    cart.clearCart();
    setCustomer(null);
    endPrescription();
  }, []);

  const handleRecallTransaction = useCallback(async (row: HeldTransactionRow) => {
    const { cart, customers, setCustomer, products, services, endPrescription, onRecalled } = latest.current;
    try {
      const recalled = recallHeldTransaction(row, products, services);
      await remove("held_transactions", row.id);
      cart.clearCart();
      cart.restoreCart(recalled.lines, recalled.discount, recalled.discountType, {
        isResellerSale: recalled.isResellerSale,
        markupType: recalled.markupType,
      });
      endPrescription();
      const customer = recalled.customerId ? customers.find((candidate) => candidate.id === recalled.customerId) : undefined;
      if (customer) setCustomer(customer);
      toast.success(RECALL_SUCCESS_MESSAGE);
      for (const warning of recalled.warnings) toast.warning(warning);
      onRecalled?.();
    } catch (error) {
      console.error("Recall failed", error);
      void logCrash(error, false, { area: "pos-recall" });
      toast.error(RECALL_FAILED_MESSAGE);
    }
  }, []);

  return { handleHoldTransaction, handleRecallTransaction };
}
