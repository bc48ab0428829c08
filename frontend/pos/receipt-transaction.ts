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
  /**
   * The tax rate charged, in percent, for a document of a stored sale; without it the document
   * prints the store's current rate (the live cart and quotes).
   */
  taxRate?: number;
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

/** The `sales` columns a reprint reads. */
export interface ReceiptSale {
  id: string;
  transaction_date?: string | null;
  created_at?: string | null;
  cashier_name?: string | null;
  customer_name?: string | null;
  customer_phone?: string | null;
  subtotal?: number | null;
  tax_amount?: number | null;
  discount_total?: number | null;
  discount_amount?: number | null;
  total_amount?: number | null;
  payment_method?: string | null;
  payment_details?: string | null;
  amount_paid?: number | null;
  change_given?: number | null;
}

/** A product line (`product_name`) or a service line (`service_name`) of a stored sale. */
export interface ReceiptSaleLine {
  id: string;
  product_name?: string | null;
  service_name?: string | null;
  quantity?: number | null;
  unit_price?: number | null;
  total_price?: number | null;
  subtotal?: number | null;
}

const num = (value: number | null | undefined): number => Number(value ?? 0) || 0;

/** The splits of a mixed sale's payment details: its `splits`, or the details themselves when a bare list. */
function storedSplits(details: string | null | undefined): PaymentSplit[] | undefined {
  if (!details) return undefined;
  try {
    const parsed: unknown = JSON.parse(details);
    const list = Array.isArray(parsed) ? parsed : (parsed as { splits?: unknown } | null)?.splits;
    return Array.isArray(list) ? (list as PaymentSplit[]) : undefined;
  } catch {
    return undefined;
  }
}

/** The rate the sale charged: tax over the taxed amount (subtotal less discount), to 2 decimals. */
function chargedTaxRate(tax: number, subtotal: number, discount: number): number {
  const base = subtotal - discount;
  return base > 0 ? Math.round((tax / base) * 10_000) / 100 : 0;
}

/**
 * The document of a stored sale. Every fallback tests for a missing value, never a falsy one: a
 * credit sale's stored `amount_paid` of 0 prints 0, not the total.
 */
export function saleToReceiptTransaction(sale: ReceiptSale, lines: readonly ReceiptSaleLine[]): ReceiptTransaction {
  const subtotal = num(sale.subtotal);
  const tax = num(sale.tax_amount);
  const discount = num(sale.discount_total ?? sale.discount_amount);
  const total = num(sale.total_amount);
  const paymentMethod = (sale.payment_method ?? "cash") as CheckoutPaymentMethod;
  const splits = paymentMethod === "mixed" ? storedSplits(sale.payment_details) : undefined;
  return {
    id: sale.id,
    date: sale.transaction_date ?? sale.created_at ?? "",
    cashier: sale.cashier_name ?? "",
    items: lines.map((line) => {
      const quantity = num(line.quantity);
      const unitPrice = num(line.unit_price);
      return {
        id: line.id,
        name: line.service_name != null ? `${line.service_name} (Service)` : (line.product_name ?? "Unknown Item"),
        quantity,
        unit_price: unitPrice,
        subtotal: line.total_price ?? line.subtotal ?? unitPrice * quantity,
      };
    }),
    customer: sale.customer_name ? { name: sale.customer_name, phone: sale.customer_phone ?? null } : null,
    subtotal,
    tax,
    discount,
    total,
    paymentMethod,
    amountPaid: sale.amount_paid ?? total,
    change: sale.change_given ?? 0,
    ...(splits ? { paymentSplits: splits } : {}),
    taxRate: chargedTaxRate(tax, subtotal, discount),
  };
}
