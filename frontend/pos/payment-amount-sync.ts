/**
 * How the payment dialog keeps the tendered amount and a single split in step with the cart total,
 * so a routine cash sale needs no typing while an amount the cashier typed is never overwritten.
 */
import type { PaymentSplit } from "@/foundation/money";
import { parseTendered } from "./payment-validation";

/** The amount the dialog last filled in itself, and the total it was filled for. */
export interface OwnFill {
  amount: string;
  total: number;
}

const totalText = (total: number) => (total > 0 ? String(total) : "");

/** Whether a tendered text still stands for the old total (or for nothing). */
function followsTotal(tendered: string, previousTotal: number): boolean {
  return tendered === "" || tendered === "0" || tendered === String(previousTotal) || parseTendered(tendered) === previousTotal;
}

/** The tendered text after the total moved from `previousTotal` to `total`; null when it stays. */
export function tenderedAfterTotalChange(tendered: string, previousTotal: number, total: number): string | null {
  return previousTotal !== total && followsTotal(tendered, previousTotal) ? totalText(total) : null;
}

/** The splits after the total moved: exactly one split still at the old total or at 0 follows it. */
export function splitsAfterTotalChange(splits: readonly PaymentSplit[], previousTotal: number, total: number): PaymentSplit[] | null {
  if (previousTotal === total || splits.length !== 1) return null;
  const [only] = splits;
  return only.amount === previousTotal || only.amount === 0 ? [{ ...only, amount: total }] : null;
}

/**
 * While the dialog is open: the total replaces a blank or "0" amount, and an amount the dialog
 * filled in itself for an earlier total. Answers the new text (or null) and the fill to remember.
 */
export function tenderedWhileOpen(tendered: string, total: number, lastFill: OwnFill | null): { next: string | null; fill: OwnFill | null } {
  // Before the dialog has filled anything in, an amount equal to the total counts as its own fill.
  const fill = lastFill ?? (parseTendered(tendered) === total ? { amount: tendered, total } : null);
  const stale = fill !== null && tendered === fill.amount && fill.total !== total;
  if (tendered.trim() === "" || tendered === "0" || stale) {
    const next = String(total);
    return { next: next === tendered ? null : next, fill: { amount: next, total } };
  }
  return { next: null, fill };
}
