"use client";

/**
 * /dashboard, the first page after sign-in: four figure cards (a cashier's own set), the
 * administrators' Action Center, the recent-activity feed and the quick links.
 */
import { useQuery } from "@tanstack/react-query";
import {
  BarChart3Icon,
  BoxesIcon,
  CalendarCheckIcon,
  PackageIcon,
  PackagePlusIcon,
  RefreshCcwIcon,
  ReceiptIcon,
  ScanBarcodeIcon,
  ShoppingCartIcon,
  TrendingDownIcon,
  TrendingUpIcon,
  WalletIcon,
  type LucideIcon,
} from "lucide-react";
import Link from "next/link";
import { useRouter } from "next/navigation";
import { formatMetricCurrency } from "@/foundation/format/currency";
import { useHydrated } from "@/foundation/frame/use-hydrated";
import { queryKeys } from "@/foundation/query/query-keys";
import { Card, CardContent, CardHeader, CardTitle, MetricCard, Skeleton } from "@/foundation/ui";
import { hasPermission, translate, storeTypeOf, useAuth, useStore } from "@/identity";
import { useStockBatchStats } from "@/stock/use-stock-batch-stats";
import { ActionCenter } from "./action-center";
import { changeAgainstYesterday, getDashboardOverviewData } from "./overview-data";
import { RecentActivity } from "./recent-activity";
import { useMyTodaySales } from "./use-my-today-sales";

const QUICK_ACTIONS: readonly { label: string; href: string; icon: LucideIcon; stockRole?: boolean }[] = [
  { label: "New Sale", href: "/pos", icon: ShoppingCartIcon },
  { label: "Add Stock", href: "/procurement/new", icon: PackagePlusIcon, stockRole: true },
  { label: "End of Day", href: "/reports?tab=daily_close", icon: CalendarCheckIcon },
  { label: "Scan Barcode", href: "/pos?action=scan", icon: ScanBarcodeIcon },
  { label: "View Reports", href: "/reports", icon: BarChart3Icon, stockRole: true },
  { label: "Reorder Stock", href: "/inventory/catalog?status=low_stock", icon: RefreshCcwIcon, stockRole: true },
];

function ChangeLine({ today, yesterday }: { today: number; yesterday: number }) {
  const change = changeAgainstYesterday(today, yesterday);
  if (!change) return <span>No sales yesterday</span>;
  const up = change.direction === "up";
  const Trend = up ? TrendingUpIcon : TrendingDownIcon;
  return (
    <span className={up ? "inline-flex items-center gap-1 text-green-700 dark:text-green-400" : "inline-flex items-center gap-1 text-red-700 dark:text-red-400"}>
      <Trend aria-hidden className="size-3.5" />
      {change.percent.toFixed(1)}% vs yesterday
    </span>
  );
}

function QuickActions() {
  const { isAdmin, canManageStockBatch } = useAuth();
  const shown = QUICK_ACTIONS.filter((action) => !action.stockRole || isAdmin || canManageStockBatch);
  return (
    <Card>
      <CardHeader>
        <CardTitle>
          <h2>Quick Actions</h2>
        </CardTitle>
      </CardHeader>
      <CardContent>
        <ul className="flex gap-2 overflow-x-auto sm:grid sm:grid-cols-2">
          {shown.map(({ label, href, icon: Icon }) => (
            <li key={label} className="shrink-0">
              <Link href={href} className="flex items-center gap-2 rounded-md border p-3 text-sm font-medium hover:bg-muted">
                <Icon aria-hidden className="size-4 text-primary" />
                {label}
              </Link>
            </li>
          ))}
        </ul>
      </CardContent>
    </Card>
  );
}

export function HomeDashboard() {
  const live = useHydrated();
  const router = useRouter();
  const { user, permissionGroup, isAuthenticated } = useAuth();
  const { storeProfile } = useStore();
  const stats = useStockBatchStats();
  const mine = useMyTodaySales();
  const userFilter = hasPermission(user, permissionGroup, "view_activity_log") ? null : (user?.id ?? null);
  const overview = useQuery({ ...queryKeys.dashboard.overview(userFilter), queryFn: () => getDashboardOverviewData(userFilter), enabled: isAuthenticated });

  if (!live) {
    return (
      <div className="flex flex-1 items-center justify-center gap-2 p-6 text-sm text-muted-foreground" role="status">
        Loading...
      </div>
    );
  }
  if (!isAuthenticated) return null;

  const data = overview.data;
  const productsWord = translate(storeTypeOf(storeProfile?.store_type), "products");
  const currency = typeof storeProfile?.currency === "string" ? storeProfile.currency : null;
  const todayNet = (data?.salesToday.total ?? 0) - (data?.refundsToday.total ?? 0);
  const yesterdayNet = (data?.salesYesterday.total ?? 0) - (data?.refundsYesterday.total ?? 0);
  const storeName = typeof storeProfile?.name === "string" ? storeProfile.name : "";

  // A cashier's first and third cards are their own; the other two are the store's for everyone.
  const takings = mine.isCashier
    ? { title: "My Transactions Today", value: mine.transactionsToday.toLocaleString(), description: "Sales you've rung up today", href: "/pos?tab=history", icon: ReceiptIcon }
    : { title: "Today's Sales", value: formatMetricCurrency(todayNet, currency), description: <ChangeLine today={todayNet} yesterday={yesterdayNet} />, href: "/pos?tab=history", icon: WalletIcon };
  const worth = mine.isCashier
    ? { title: "My Sales Today", value: formatMetricCurrency(mine.totalToday, currency), description: "Your net sales so far today", href: "/pos?tab=history", icon: WalletIcon }
    : { title: "Inventory Value", value: formatMetricCurrency(stats.totalStockBatchValue, currency), description: "Calculated stock value", href: "/inventory/overview", icon: BoxesIcon };
  const figureCards = [
    takings,
    { title: `Total ${productsWord}`, value: stats.activeProducts.toLocaleString(), description: `Across ${data?.activeCategories ?? 0} categories`, href: "/inventory/catalog", icon: PackageIcon },
    worth,
    { title: "Orders Today", value: (data?.salesToday.count ?? 0).toLocaleString(), description: "Completed transactions", href: "/pos?tab=history", icon: ShoppingCartIcon },
  ];
  const COLORS = ["text-green-700 dark:text-green-400", "text-blue-700 dark:text-blue-400", "text-amber-700 dark:text-amber-400", "text-muted-foreground"];
  const loading = stats.loading && !data;

  return (
    <div className="grid gap-6 p-4 md:p-6">
      <h1 className="sr-only">
        Dashboard{storeName ? ` - ${storeName}` : ""}
      </h1>
      {loading ? (
        <div className="grid gap-4" aria-hidden>
          <div className="grid gap-4 sm:grid-cols-2 lg:grid-cols-4">
            {[0, 1, 2, 3].map((n) => (
              <Skeleton key={n} className="h-28" />
            ))}
          </div>
          <Skeleton className="h-40" />
          <Skeleton className="h-64" />
        </div>
      ) : (
        <>
          <div className="flex snap-x gap-4 overflow-x-auto sm:grid sm:grid-cols-2 lg:grid-cols-4" data-slot="figure-cards">
            {figureCards.map((card, index) => (
              <MetricCard
                key={card.title}
                className="min-w-[75%] snap-start sm:min-w-0"
                title={card.title}
                value={card.value}
                description={card.description}
                icon={card.icon}
                iconColorClass={COLORS[index]}
                onClick={() => router.push(card.href)}
              />
            ))}
          </div>
          <ActionCenter stats={stats} />
          <div className="grid gap-6 lg:grid-cols-[1.4fr_1fr]">
            <div className="order-2 lg:order-1">
              <RecentActivity activities={data?.recentActivities ?? []} />
            </div>
            <div className="order-1 lg:order-2">
              <QuickActions />
            </div>
          </div>
        </>
      )}
    </div>
  );
}
