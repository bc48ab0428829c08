/**
 * The checks run on the payment input before a sale is written. The first failing check gives the
 * message shown to the cashier; nothing is written while one fails.
 */
import {
  calculateMaxAllowedCreditSplit,
  calculateSplitShortage,
  isCreditSplitOverAllocated,
  type PaymentMethod,
  type PaymentSplit,
} from "@/foundation/money";
import type { MarkupType } from "./cart-types";

/** The methods the cashier chooses between: a single method, or several splits. */
export type CheckoutPaymentMethod = PaymentMethod | "mixed";

export const CREDIT_NEEDS_CUSTOMER_MESSAGE = "Please select a customer for credit sales";

/**
 * The cash tendered as typed, as a number: null when nothing usable was typed. Only a whole text
 * that reads as a number counts, so "12abc" is not taken as 12.
 */
export function parseTendered(text: string | null | undefined): number | null {
  const trimmed = (text ?? "").trim();
  if (trimmed === "") return null;
  const value = Number(trimmed);
  return Number.isFinite(value) ? value : null;
}

/** True when the sale puts something on the customer's account. */
export function usesCredit(method: string, splits: readonly PaymentSplit[]): boolean {
  if (method === "credit") return true;
  return method === "mixed" && splits.some((split) => split.method === "credit" && (split.amount ?? 0) > 0);
}

const needsAccount = (method: string) => method === "card" || method === "transfer";

/** The first error of the payment input, or null when the sale may be written. */
export function validatePaymentInput(
  method: CheckoutPaymentMethod | "" | null | undefined,
  requireSaleNotes: boolean,
  saleNote: string,
  amountPaid: string,
  total: number,
  paymentSplits: readonly PaymentSplit[],
  requirePaymentAccount: boolean,
  selectedAccountId: string | null | undefined,
  isResellerSale: boolean,
  markupType: MarkupType | null | undefined,
  hasCustomer: boolean,
): string | null {
  if (!method) return "Please select a payment method";
  // Credit goes on a customer's account: without one the debt would be recorded against nobody.
  if (!hasCustomer && usesCredit(method, paymentSplits)) return CREDIT_NEEDS_CUSTOMER_MESSAGE;
  if (requireSaleNotes && saleNote.trim() === "") return "Please add a note for this sale";
  if (isResellerSale && !markupType) return "Please choose whether this is for a reseller agent or a store markup";

  if (method === "cash") {
    const tendered = parseTendered(amountPaid);
    if (tendered === null || tendered === 0 || tendered < total) return "Insufficient payment amount";
  }

  if (method === "mixed") {
    if (paymentSplits.some((split) => (split.amount ?? 0) < 0)) return "Payment splits cannot have a negative amount";
    if (!calculateSplitShortage(paymentSplits, total).isFullyCovered) return "Mixed payment splits do not cover the total amount";
    if (isCreditSplitOverAllocated(paymentSplits, total)) {
      const allowed = calculateMaxAllowedCreditSplit(paymentSplits, total).toFixed(2);
      return `The credit portion cannot exceed the ${allowed} still unpaid on this sale`;
    }
    if (requirePaymentAccount && paymentSplits.some((split) => needsAccount(split.method) && !split.accountId)) {
      return "Please select a destination account for all Card/Transfer splits";
    }
  }

  if (needsAccount(method) && requirePaymentAccount && !selectedAccountId) {
    return `Please select a destination account for this ${method}`;
  }
  return null;
}
