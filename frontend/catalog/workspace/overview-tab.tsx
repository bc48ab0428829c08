"use client";

import { useQuery } from "@tanstack/react-query";
import { AlertTriangleIcon, ArrowDownIcon, ArrowUpIcon, CalendarClockIcon, CheckCircle2Icon, PackageIcon, TrendingUpIcon, WalletIcon } from "lucide-react";
import Link from "next/link";
import { useFormatCurrency } from "@/foundation/format";
import { queryKeys } from "@/foundation/query/query-keys";
import { Button, Card, EmptyState, MetricCard, Skeleton } from "@/foundation/ui";
import { useDisplayName, useStore } from "@/identity";
import { useMyTodaySales } from "@/dashboards/use-my-today-sales";
import { useStockVisibility } from "@/pos/use-stock-visibility";
import { getExpiringBatches, getFastMovers, getStockMoM, getStockOverviewData } from "@/stock";
import { useStockBatchStats } from "@/stock/use-stock-batch-stats";
import { ATTENTION_SHOWN, attentionEntries } from "./overview-rules";

const FAST_MOVER_DAYS = 7;

function signedPercent(value: number): string {
  return `${value > 0 ? "+" : ""}${value.toFixed(1)}%`;
}

/** The overview tab: the four figures, what needs attention and the fast movers. */
export function OverviewTab() {
  const { storeProfile } = useStore();
  const display = useDisplayName();
  const formatCurrency = useFormatCurrency();
  const { canSeeQuantities } = useStockVisibility();
  const warningDays = Number(storeProfile?.expiry_warning_days) || 90;
  const stats = useStockBatchStats();
  const mine = useMyTodaySales();
  const mom = useQuery({ ...queryKeys.stockBatches.mom(), queryFn: () => getStockMoM(), enabled: !mine.isCashier });
  const expiring = useQuery({ ...queryKeys.stockBatches.expiring(warningDays), queryFn: () => getExpiringBatches(warningDays) });
  const lowest = useQuery({ ...queryKeys.stockBatches.overview(), queryFn: getStockOverviewData });
  const movers = useQuery({ ...queryKeys.sales.fastMovers(), queryFn: () => getFastMovers(FAST_MOVER_DAYS) });

  const entries = attentionEntries(expiring.data ?? [], lowest.data ?? [], canSeeQuantities);
  const shown = entries.slice(0, ATTENTION_SHOWN);

  const cards = stats.loading ? (
    Array.from({ length: 4 }, (_, index) => <Skeleton key={index} className="h-32 w-full" />)
  ) : (
    <>
      {mine.isCashier ? (
        <MetricCard title="My sales today" value={formatCurrency(mine.totalToday)} description="Net of refunds" icon={WalletIcon} iconColorClass="text-emerald-600" />
      ) : (
        <MetricCard
          title="Total stock value"
          value={formatCurrency(stats.totalStockBatchValue)}
          description={mom.data ? `${signedPercent(mom.data.percentChange)} from last month` : undefined}
          icon={WalletIcon}
          iconColorClass="text-emerald-600"
        />
      )}
      <MetricCard title="Total products" value={stats.totalProducts} description={`Across ${stats.activeCategories} categories`} icon={PackageIcon} iconColorClass="text-blue-600" />
      <MetricCard title="Low stock" value={stats.lowStockCount} description="At/below reorder level, incl. out of stock" icon={AlertTriangleIcon} iconColorClass="text-amber-600" />
      <MetricCard title="Expiring soon" value={stats.expiringSoonCount} description={`Within ${warningDays} days`} icon={CalendarClockIcon} iconColorClass="text-red-600" />
    </>
  );

  return (
    <div className="flex flex-col gap-4" data-slot="inventory-overview">
      <div className="grid gap-3 sm:grid-cols-2 lg:grid-cols-4">{cards}</div>
      <div className="grid gap-4 lg:grid-cols-3">
        <Card className="gap-0 p-0 lg:col-span-2" data-slot="needs-attention">
          <div className="flex items-center justify-between border-b px-4 py-3">
            <h2 className="font-semibold">
              Needs attention
              {entries.length > ATTENTION_SHOWN && <span className="ml-1 text-sm font-normal text-muted-foreground">{`(${ATTENTION_SHOWN} of ${entries.length})`}</span>}
            </h2>
            <Button variant="link" asChild>
              <Link href="/inventory/catalog?status=low_stock">View all</Link>
            </Button>
          </div>
          {shown.length === 0 ? (
            <EmptyState icon={CheckCircle2Icon} title="All caught up" description="No items need immediate attention." />
          ) : (
            <ul className="divide-y">
              {shown.map((entry) => (
                <li key={entry.key} className="flex items-center justify-between gap-3 px-4 py-3" data-slot="attention-entry">
                  <div className="flex min-w-0 flex-col">
                    <span className="truncate font-medium">{display(entry.name)}</span>
                    <span className="text-sm text-muted-foreground">{entry.text}</span>
                  </div>
                  <Button variant="outline" size="sm" asChild>
                    <Link href={entry.action.href}>{entry.action.label}</Link>
                  </Button>
                </li>
              ))}
            </ul>
          )}
        </Card>
        <Card className="gap-0 p-0" data-slot="fast-movers">
          <div className="flex items-center gap-2 border-b px-4 py-3">
            <TrendingUpIcon className="size-4" />
            <h2 className="font-semibold">Fast movers</h2>
            <span className="text-sm text-muted-foreground">Last 7 days</span>
          </div>
          {(movers.data?.items ?? []).length === 0 ? (
            <p className="px-4 py-8 text-center text-sm text-muted-foreground">No sales data found for the last 7 days.</p>
          ) : (
            <ol className="divide-y">
              {movers.data!.items.map((item, index) => {
                const change = Math.round(item.percentageChange);
                const Arrow = change < 0 ? ArrowDownIcon : ArrowUpIcon;
                return (
                  <li key={item.id} className="flex items-center gap-3 px-4 py-3">
                    <span className="w-6 text-sm font-semibold text-muted-foreground tabular-nums">{String(index + 1).padStart(2, "0")}</span>
                    <div className="flex min-w-0 flex-1 flex-col">
                      <span className="truncate font-medium">{display(item.name)}</span>
                      <span className="text-xs text-muted-foreground">{`${item.soldQuantity} units sold`}</span>
                    </div>
                    <span className={`inline-flex items-center gap-0.5 text-sm tabular-nums ${change < 0 ? "text-red-700 dark:text-red-400" : "text-emerald-700 dark:text-emerald-400"}`}>
                      <Arrow className="size-3.5" aria-label={change < 0 ? "down" : "up"} />
                      {`${Math.abs(change)}%`}
                    </span>
                  </li>
                );
              })}
            </ol>
          )}
        </Card>
      </div>
    </div>
  );
}
