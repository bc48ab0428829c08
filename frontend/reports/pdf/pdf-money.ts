/**
 * Money in the PDF documents: the currency code and the amount with en-US digit grouping, spelled
 * out here because the desktop window's default locale writes no grouping at all.
 */

/** "<code> <amount>", not rounded: 9876.5 gives "NGN 9,876.5". */
export function formatPdfMoney(amount: number, currencyCode?: string | null): string {
  return `${currencyCode || "NGN"} ${amount.toLocaleString("en-US", { maximumFractionDigits: 20 })}`;
}

/** The daily close's money: whole units after the code. */
export function formatPdfWholeMoney(amount: number, currencyCode?: string | null): string {
  return formatPdfMoney(Math.round(amount), currencyCode);
}
