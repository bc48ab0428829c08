/** The markup and commission of a reseller sale, from the cart's lines. */
import { roundMoney } from "@/foundation/money";
import type { CartLine, MarkupType } from "./cart-types";

export interface ResellerAmounts {
  resellerMarkup: number;
  resellerCommissionAmount: number;
}

/**
 * The markup is what the lines were sold for above their list price (lines sold below list lower
 * it, and it never goes below 0); an agent earns the commission percentage of it, a store markup
 * earns no commission.
 */
export function calculateResellerAmounts(
  cart: ReadonlyArray<Pick<CartLine, "unit_price" | "original_unit_price" | "quantity">>,
  isResellerSale: boolean,
  markupType: MarkupType | null | undefined,
  commissionPercentage: number,
): ResellerAmounts {
  if (!isResellerSale) return { resellerMarkup: 0, resellerCommissionAmount: 0 };
  let markup = 0;
  for (const line of cart) markup += (line.unit_price - line.original_unit_price) * line.quantity;
  const resellerMarkup = Math.max(0, roundMoney(markup));
  const resellerCommissionAmount =
    markupType === "store" ? 0 : roundMoney(((Number(commissionPercentage) || 0) / 100) * resellerMarkup);
  return { resellerMarkup, resellerCommissionAmount };
}
