"use client";

/**
 * The home-screen widget's figures: under a host and while the device is linked, the account's
 * figures from the cloud, written for the widget through the host whenever they or the link change.
 */
import { useQuery } from "@tanstack/react-query";
import { useEffect } from "react";
import { isDesktopHost } from "@/foundation/host/bridge";
import { writeWidgetSnapshot } from "@/foundation/host/app-commands";
import { queryKeys } from "@/foundation/query/query-keys";
import { apiClient } from "@/sync";

interface WidgetFigures {
  today_sales_formatted?: string;
  low_stock_alerts?: number;
  expiring_items?: number;
}

export interface WidgetAnswer {
  fleet?: WidgetFigures;
  stores?: (WidgetFigures & { id: string; name: string })[];
}

const figures = (from: WidgetFigures | undefined) => ({
  todaySalesFormatted: from?.today_sales_formatted ?? "",
  lowStockCount: Number(from?.low_stock_alerts ?? 0) || 0,
  expiringCount: Number(from?.expiring_items ?? 0) || 0,
});

export function buildWidgetSnapshot(answer: WidgetAnswer | null, linked: boolean, now: number = Date.now()) {
  if (!linked || !answer) return { linked: false, updatedAtEpochMs: now };
  return {
    linked: true,
    updatedAtEpochMs: now,
    fleet: figures(answer.fleet),
    stores: (answer.stores ?? []).map((store) => ({ id: store.id, name: store.name, ...figures(store) })),
  };
}

export function useWidgetSnapshot(hydrated: boolean, isCloudLinked: boolean): void {
  const underHost = hydrated && isDesktopHost();
  const answer = useQuery({
    ...queryKeys.fleet.widgetSnapshot(),
    queryFn: () => apiClient.getWidgetSnapshot<WidgetAnswer>(),
    enabled: underHost && isCloudLinked,
  }).data;

  useEffect(() => {
    if (!underHost || (isCloudLinked && !answer)) return;
    const snapshot = buildWidgetSnapshot(answer ?? null, isCloudLinked);
    writeWidgetSnapshot(JSON.stringify(snapshot)).catch((error) => console.error("Failed to write the widget snapshot", error));
  }, [underHost, isCloudLinked, answer]);
}
