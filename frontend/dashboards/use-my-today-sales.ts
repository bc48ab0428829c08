"use client";

import { getLocalTodayDate } from "@/foundation/format/dates";
import { calculateNetSaleAmount } from "@/foundation/money/money";
import { useAuth } from "@/identity";
import { useRecentSales } from "@/pos/use-sale-queries";

export interface MyTodaySales {
  isCashier: boolean;
  totalToday: number;
  transactionsToday: number;
}

/** A cashier's own sales of today, net of refunds; for every other role the read does not run. */
export function useMyTodaySales(): MyTodaySales {
  const { user } = useAuth();
  const isCashier = user?.role === "sales_staff";
  const today = getLocalTodayDate();
  const { data } = useRecentSales(user?.id ?? null, { from: today, to: today }, isCashier && !!user);
  const sales = isCashier ? (data ?? []) : [];
  return {
    isCashier,
    transactionsToday: sales.length,
    totalToday: sales.reduce((sum, sale) => sum + calculateNetSaleAmount(Number(sale.total_amount ?? sale.total) || 0, Number(sale.total_refunded) || 0), 0),
  };
}
