import { useCallback, useSyncExternalStore } from "react";
import { formatCurrency, getActiveCurrency, subscribeActiveCurrency } from "./currency";

/** `formatCurrency` bound to the active store's currency, renewed whenever that currency changes. */
export function useFormatCurrency(): (amount: number) => string {
  const currency = useSyncExternalStore(subscribeActiveCurrency, getActiveCurrency, () => null);
  return useCallback((amount: number) => formatCurrency(amount, currency), [currency]);
}
