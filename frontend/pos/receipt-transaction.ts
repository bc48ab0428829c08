/**
 * The input of a printed document (receipt, tax invoice, quote): the sale or the cart as the
 * document shows it. Nothing of it is stored; the document number is derived from `id`.
 */
import { generateId } from "@/data/db";
import type { PaymentSplit } from "@/foundation/money";
import { isServiceLine, type CartLine } from "./cart-types";
import type { CheckoutPaymentMethod } from "./payment-validation";

export interface ReceiptItem {
  id: string;
  name: string;
  quantity: number;
  unit_price: number;
  subtotal: number;
}

export interface ReceiptTransaction {
  /** The sale id, or a fresh identifier for a quote. */
  id: string;
  /** ISO-8601 time of the sale or of the quote. */
  date: string;
  cashier: string;
  items: ReceiptItem[];
  customer: { name: string; phone: string | null } | null;
  subtotal: number;
  tax: number;
  /** The discount amount. */
  discount: number;
  total: number;
  /** Empty for a quote. */
  paymentMethod: CheckoutPaymentMethod | "";
  amountPaid: number;
  change: number;
  paymentSplits?: PaymentSplit[];
}

export interface ReceiptCustomer {
  first_name?: string | null;
  last_name?: string | null;
  phone?: string | null;
}

export interface ReceiptCashier {
  first_name?: string | null;
  last_name?: string | null;
  username?: string | null;
}

/** The cashier as a document names them: full name, else the username, else "Cashier". */
export function receiptCashierName(user: ReceiptCashier | null | undefined): string {
  if (user?.first_name) return `${user.first_name} ${user.last_name ?? ""}`.trim();
  return user?.username || "Cashier";
}

/** A document of the live cart: not yet paid, so no method, nothing paid and no change. */
export function buildReceiptTransaction(
  cart: readonly CartLine[],
  subtotal: number,
  tax: number,
  discount: number,
  total: number,
  customer: ReceiptCustomer | null | undefined,
  cashierName: string,
): ReceiptTransaction {
  return {
    id: generateId(),
    date: new Date().toISOString(),
    cashier: cashierName,
    items: cart.map((line) => ({
      id: line.id,
      name: isServiceLine(line) ? `${line.name} (Service)` : line.name,
      quantity: line.quantity,
      unit_price: line.unit_price,
      subtotal: line.subtotal,
    })),
    customer: customer
      ? { name: `${customer.first_name ?? ""} ${customer.last_name ?? ""}`.trim(), phone: customer.phone ?? null }
      : null,
    subtotal,
    tax,
    discount,
    total,
    paymentMethod: "",
    amountPaid: 0,
    change: 0,
  };
}
