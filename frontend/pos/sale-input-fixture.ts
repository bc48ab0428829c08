/**
 * The commit input of a cart for the sale tests and the commit benchmark. Needs nothing but the
 * till's own modules, so a page bundle can use it as well as Node.
 */
import { calculateCartTotals, type DiscountType } from "@/foundation/money";
import type { CartLine } from "./cart-types";
import type { SaleCommitInput } from "./sale-commit";

/** The commit input of a cart paid in cash, with the cart's totals at VAT 7.5. */
export function saleInput(
  cart: CartLine[],
  overrides: Partial<SaleCommitInput> = {},
  discount: { value: number; type: DiscountType } = { value: 0, type: "fixed" },
): SaleCommitInput {
  const totals = calculateCartTotals(cart, discount.value, discount.type, 7.5);
  return {
    cart,
    subtotal: totals.subtotal,
    tax: totals.tax,
    total: totals.total,
    discountAmount: totals.discountAmount,
    discount: discount.value,
    discountType: discount.type,
    redeemedOption: null,
    customer: null,
    loyaltyOn: true,
    isResellerSale: false,
    markupType: null,
    commissionPercentage: 0,
    resellerMarkup: 0,
    commissionAmount: 0,
    method: "cash",
    tendered: String(Math.ceil(totals.total)),
    splits: [],
    accountId: null,
    note: "",
    prescriptionId: null,
    isRefill: false,
    cashierId: "cashier-1",
    transactionNumber: `TXN-${Math.random().toString(16).slice(2, 14).toUpperCase().padEnd(12, "0")}`,
    earnedPoints: 0,
    recordShortfallAsOwed: false,
    ...overrides,
  };
}
