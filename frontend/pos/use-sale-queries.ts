"use client";

/** The sale read side as cached queries; they refresh themselves when a write touches their tables. */
import { useQuery } from "@tanstack/react-query";
import { queryKeys } from "@/foundation/query/query-keys";
import { hasPermission, type SessionUser, type UserPermissionGroup } from "@/identity";
import { getRecentSales, getSaleById, getTransactionDetails, type SaleDateRange } from "./sale-reads";

/**
 * Whose sales a user's history lists: everyone's with `view_activity_log`, else only the user's
 * own (answered as their id).
 */
export function recentSalesCashierFilter(user: SessionUser | null, group: UserPermissionGroup | null): string | null {
  if (hasPermission(user, group, "view_activity_log")) return null;
  return user?.id ?? "";
}

export function useRecentSales(cashierId: string | null, range: SaleDateRange, enabled = true) {
  return useQuery({
    ...queryKeys.sales.recent(cashierId, { start: range.from ?? null, end: range.to ?? null }),
    queryFn: () => getRecentSales(cashierId, range),
    enabled,
  });
}

export function useTransactionDetails(saleId: string | null) {
  return useQuery({
    ...queryKeys.sales.transactionDetails(saleId ?? ""),
    queryFn: () => getTransactionDetails(saleId as string),
    enabled: saleId !== null,
  });
}

/** The sale as it stands now (its payment status moves with debt payments and returns). */
export function useSaleRecord(saleId: string | null) {
  return useQuery({
    ...queryKeys.sales.record(saleId ?? ""),
    queryFn: () => getSaleById(saleId as string),
    enabled: saleId !== null,
  });
}
