"use client";

// Imported by its path, not through the stock index: identity reads the stock index.
import { useQuery } from "@tanstack/react-query";
import { queryKeys } from "@/foundation/query/query-keys";
import { useStore } from "@/identity";
import { getStockBatchStats } from "./stock-alerts";

export interface StockBatchFigures {
  totalProducts: number;
  activeProducts: number;
  /** Low plus critical. */
  lowStockCount: number;
  criticalStockCount: number;
  expiringSoonCount: number;
  expiredCount: number;
  missingExpiryCount: number;
  totalStockBatchValue: number;
  activeCategories: number;
  loading: boolean;
}

/** The inventory health counts over the store's expiry warning window (90 days when unset or 0). */
export function useStockBatchStats(): StockBatchFigures {
  const { storeProfile } = useStore();
  const days = Number(storeProfile?.expiry_warning_days) || 90;
  const { data, isLoading } = useQuery({ ...queryKeys.stockBatches.stats({ days }), queryFn: () => getStockBatchStats(days) });
  return {
    totalProducts: data?.total_products ?? 0,
    activeProducts: data?.active_products ?? 0,
    lowStockCount: (data?.low_stock_count ?? 0) + (data?.critical_stock_count ?? 0),
    criticalStockCount: data?.critical_stock_count ?? 0,
    expiringSoonCount: data?.expiring_soon_count ?? 0,
    expiredCount: data?.expired_count ?? 0,
    missingExpiryCount: data?.missing_expiry_count ?? 0,
    totalStockBatchValue: data?.total_stock_batch_value ?? 0,
    activeCategories: data?.active_categories ?? 0,
    loading: isLoading,
  };
}
