/**
 * The till's money rules: line and cart totals, discount, VAT, split payments, change, quick-cash
 * amounts, proportional refunds and net sale amounts.
 *
 * Pure functions over plain numbers. The till, reports, the daily close, dashboards and customer
 * accounts all total money through this module, so every screen agrees to the cent. Rounding is
 * `roundMoney` everywhere: binary floating point on purpose, so that every till rounds the same way.
 */

export type DiscountType = "fixed" | "percentage";

export type PaymentMethod = "cash" | "card" | "transfer" | "credit";

/** One part of a mixed payment; `accountId` names a payment account for card and transfer. */
export interface PaymentSplit {
  method: PaymentMethod;
  amount: number;
  accountId?: string;
}

export type SalePaymentStatus = "pending" | "partial" | "completed";

/**
 * Rounds to 2 decimals: round(100x) / 100, halves towards positive infinity, with 100x formed in
 * binary floating point first. So 0.125 gives 0.13 and 1.005 gives 1.00.
 */
export function roundMoney(x: number): number {
  return Math.round(x * 100) / 100;
}

/** Sum of the line subtotals (a missing one counts as 0), rounded. */
export function calculateSubtotal(lines: ReadonlyArray<{ subtotal?: number | null }>): number {
  let sum = 0;
  for (const line of lines) sum += line.subtotal ?? 0;
  return roundMoney(sum);
}

/**
 * The money taken off by a discount entered as an amount ("fixed") or a percentage. A negative value
 * or subtotal gives 0, and the result never exceeds the subtotal it discounts, so a fixed 800 on
 * 500 discounts 500 and reports show the discount actually given.
 */
export function calculateDiscountAmount(subtotal: number, value: number, type: DiscountType): number {
  if (value < 0 || subtotal < 0) return 0;
  const amount = type === "percentage" ? (value / 100) * subtotal : value;
  return roundMoney(Math.min(amount, subtotal));
}

/** VAT at `rate` percent of `base`, rounded; 0 for a negative base or rate. */
export function calculateTax(base: number, rate: number): number {
  if (base < 0 || rate < 0) return 0;
  return roundMoney((rate / 100) * base);
}

/** What the customer pays: subtotal plus tax less discount, never below 0, rounded. */
export function calculateTotal(subtotal: number, tax: number, discount: number): number {
  return roundMoney(Math.max(0, subtotal + tax - discount));
}

export interface CartTotals {
  subtotal: number;
  discountAmount: number;
  tax: number;
  total: number;
}

/** The cart's totals; VAT (`vatRate` percent) is charged on the subtotal after the discount. */
export function calculateCartTotals(
  lines: ReadonlyArray<{ subtotal?: number | null }>,
  discount: number,
  discountType: DiscountType,
  vatRate: number,
): CartTotals {
  const subtotal = calculateSubtotal(lines);
  const discountAmount = calculateDiscountAmount(subtotal, discount, discountType);
  const tax = calculateTax(Math.max(0, subtotal - discountAmount), vatRate);
  return { subtotal, discountAmount, tax, total: calculateTotal(subtotal, tax, discountAmount) };
}

/** Tax as a percentage of the subtotal (not rounded); below the VAT rate when a discount was given. */
export function calculateTaxPercentage(tax: number, subtotal: number): number {
  if (subtotal <= 0) return 0;
  return (tax / subtotal) * 100;
}

/** A sale's total less what was refunded, never below 0 (a missing value counts as 0). */
export function calculateNetSaleAmount(total?: number | null, refunded?: number | null): number {
  return Math.max(0, (total ?? 0) - (refunded ?? 0));
}

/** Mean net sale amount of the given sales (not rounded); 0 for none. */
export function calculateAvgBasket(
  sales: ReadonlyArray<{ totalAmount?: number | null; totalRefunded?: number | null }>,
): number {
  if (sales.length === 0) return 0;
  let sum = 0;
  for (const sale of sales) sum += calculateNetSaleAmount(sale.totalAmount, sale.totalRefunded);
  return sum / sales.length;
}

/** How much cash is still missing for the total; 0 when the tendered text is not a number. */
export function calculateCashShortfall(tendered: number, total: number): number {
  if (!Number.isFinite(tendered) || total < 0) return 0;
  return roundMoney(Math.max(0, total - Math.max(0, tendered)));
}

type SplitLike = Pick<PaymentSplit, "method"> & { amount?: number | null };

function splitAmount(split: SplitLike): number {
  return Math.max(0, split.amount ?? 0);
}

function sumSplits(splits: ReadonlyArray<SplitLike>, keep: (split: SplitLike) => boolean): number {
  let sum = 0;
  for (const split of splits) if (keep(split)) sum += splitAmount(split);
  return roundMoney(sum);
}

const isCredit = (split: SplitLike) => split.method === "credit";

/** What the non-credit splits pay now, rounded. */
export function calculateMixedAmountPaid(splits: ReadonlyArray<SplitLike>): number {
  return sumSplits(splits, (split) => !isCredit(split));
}

/** The most that may go on credit: the total less what the other splits pay, rounded. */
export function calculateMaxAllowedCreditSplit(splits: ReadonlyArray<SplitLike>, total: number): number {
  return roundMoney(Math.max(0, total - calculateMixedAmountPaid(splits)));
}

/** What of a mixed payment goes on the customer's account: the credit splits, at most the allowed credit. */
export function calculateCreditSplitPortion(splits: ReadonlyArray<SplitLike>, total: number): number {
  return Math.min(sumSplits(splits, isCredit), calculateMaxAllowedCreditSplit(splits, total));
}

/** True when the credit splits exceed the allowed credit by more than a cent. */
export function isCreditSplitOverAllocated(splits: ReadonlyArray<SplitLike>, total: number): boolean {
  return sumSplits(splits, isCredit) > calculateMaxAllowedCreditSplit(splits, total) + 0.01;
}

/** Change owed when the non-credit splits pay more than the total, rounded. */
export function calculateMixedChangeDue(splits: ReadonlyArray<SplitLike>, total: number): number {
  return roundMoney(Math.max(0, calculateMixedAmountPaid(splits) - total));
}

export interface SplitShortage {
  isFullyCovered: boolean;
  totalSplitAmount: number;
  shortageAmount: number;
  changeDueAmount: number;
}

/** Coverage of the total by all splits, credit included, with a cent of tolerance. */
export function calculateSplitShortage(splits: ReadonlyArray<SplitLike>, total: number): SplitShortage {
  const covered = sumSplits(splits, () => true);
  return {
    isFullyCovered: covered >= total - 0.01,
    totalSplitAmount: covered,
    shortageAmount: roundMoney(Math.max(0, total - covered)),
    changeDueAmount: roundMoney(Math.max(0, covered - total)),
  };
}

/** A credit sale is pending, a mixed sale with some credit is partial, anything else completed. */
export function calculateSalePaymentStatus(
  method: string,
  splits?: ReadonlyArray<SplitLike> | null,
): SalePaymentStatus {
  if (method === "credit") return "pending";
  if (method === "mixed" && (splits ?? []).some((split) => isCredit(split) && (split.amount ?? 0) > 0)) {
    return "partial";
  }
  return "completed";
}

export interface ProportionalRefundInput {
  itemsSubtotal: number;
  saleSubtotal: number;
  saleTaxAmount: number;
  saleDiscountAmount: number;
}

/** Refund for returned items: their subtotal plus their share of the sale's tax less its discount. */
export function calculateProportionalRefund({
  itemsSubtotal,
  saleSubtotal,
  saleTaxAmount,
  saleDiscountAmount,
}: ProportionalRefundInput): number {
  const share = saleSubtotal > 0 ? itemsSubtotal / saleSubtotal : 0;
  return roundMoney(Math.max(0, itemsSubtotal + share * saleTaxAmount - share * saleDiscountAmount));
}

const CASH_NOTES = [500, 1000, 2000, 5000, 10000, 20000, 50000] as const;
const MAX_QUICK_CASH_OPTIONS = 4;

/**
 * Up to four amounts a customer is likely to hand over for `amount`: the amount rounded up to a
 * whole number, then the next notes and round sums of notes above it, ascending.
 */
export function getQuickCashOptions(amount: number): number[] {
  if (!Number.isFinite(amount) || amount <= 0) return [];
  const exact = Math.ceil(amount);
  const options = new Set<number>([exact]);
  for (const note of CASH_NOTES) {
    if (options.size >= MAX_QUICK_CASH_OPTIONS) break;
    if (note > exact) {
      options.add(note);
    } else {
      const multiple = Math.ceil(exact / note) * note;
      if (multiple > exact) options.add(multiple);
    }
  }
  return [...options].sort((a, b) => a - b).slice(0, MAX_QUICK_CASH_OPTIONS);
}
