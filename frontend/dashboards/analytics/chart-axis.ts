import { getCurrencySymbol, isCfaSuffixCurrency } from "@/foundation/format/currency";

/** A value axis tick in thousands: "₦12k", or "12k F" for the CFA francs; `whole` drops the decimals. */
export function thousandsTick(value: number, currency: string | null, whole = true): string {
  const thousands = value / 1000;
  const text = `${whole ? thousands.toFixed(0) : String(thousands)}k`;
  const symbol = getCurrencySymbol(currency);
  return isCfaSuffixCurrency(currency) ? `${text} ${symbol}` : `${symbol}${text}`;
}
