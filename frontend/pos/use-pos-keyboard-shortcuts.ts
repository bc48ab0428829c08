"use client";

/**
 * The checkout screen's keys: F1, Alt+S or Ctrl+S to the search field; F2 to F5 open the payment
 * dialog on cash, card, credit or mixed once the cart has lines (whether or not the store offers
 * the method); Escape closes the payment dialog, else the receipt, else clears the search, else
 * asks to clear the cart.
 */
import { useEffect, useRef, type RefObject } from "react";
import { toast } from "sonner";
import { CREDIT_NEEDS_CUSTOMER_MESSAGE, type CheckoutPaymentMethod } from "./payment-validation";

export interface PosKeyboardShortcutsOptions {
  searchField: RefObject<HTMLInputElement | null>;
  hasLines: boolean;
  hasCustomer: boolean;
  setPaymentMethod(method: CheckoutPaymentMethod): void;
  paymentDialogOpen: boolean;
  setPaymentDialogOpen(open: boolean): void;
  receiptDialogOpen: boolean;
  setReceiptDialogOpen(open: boolean): void;
  searchText: string;
  setSearchText(text: string): void;
  /** Asks the cashier whether to clear the cart. */
  requestClearCart(): void;
}

const PAYMENT_KEYS: Record<string, CheckoutPaymentMethod> = { F2: "cash", F3: "card", F4: "credit", F5: "mixed" };

export function usePosKeyboardShortcuts(options: PosKeyboardShortcutsOptions): void {
  const latest = useRef(options);
  latest.current = options;

  useEffect(() => {
    const listen = (event: KeyboardEvent) => {
      const page = latest.current;
      const key = event.key;
      if (key === "F1" || ((event.altKey || event.ctrlKey) && key.toLowerCase() === "s")) {
        event.preventDefault();
        page.searchField.current?.focus();
        return;
      }
      const method = PAYMENT_KEYS[key];
      if (method) {
        if (!page.hasLines) return;
        event.preventDefault();
        if (method === "credit" && !page.hasCustomer) {
          toast.error(CREDIT_NEEDS_CUSTOMER_MESSAGE);
          return;
        }
        page.setPaymentMethod(method);
        page.setPaymentDialogOpen(true);
        return;
      }
      if (key !== "Escape") return;
      if (page.paymentDialogOpen) page.setPaymentDialogOpen(false);
      else if (page.receiptDialogOpen) page.setReceiptDialogOpen(false);
      else if (page.searchText !== "") page.setSearchText("");
      else if (page.hasLines) page.requestClearCart();
    };
    window.addEventListener("keydown", listen);
    return () => window.removeEventListener("keydown", listen);
  }, []);
}
