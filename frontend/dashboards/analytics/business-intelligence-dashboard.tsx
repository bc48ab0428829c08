"use client";

/**
 * The analytics tab of /reports: headline figures for the chosen period against the one before,
 * then sales, profit and loss, stock, customers and staff. Each tab's reads run only while it is
 * open where the data is theirs alone; profit figures need `view_financial_reports`.
 */
import { useQuery } from "@tanstack/react-query";
import { BoxesIcon, DownloadIcon, ReceiptIcon, TrendingDownIcon, TrendingUpIcon, UsersIcon, WalletIcon } from "lucide-react";
import { useMemo, useState } from "react";
import { cn } from "@/foundation/format/cn";
import { formatMetricCurrency } from "@/foundation/format/currency";
import { queryKeys } from "@/foundation/query/query-keys";
import { toast } from "sonner";
import { Button, MetricCard, ResponsiveTabLabel, Skeleton, Tabs, TabsContent, TabsList, TabsTrigger } from "@/foundation/ui";
import { useHasPermission, useStore } from "@/identity";
import { ReportFiltersBar } from "@/reports/report-filters-bar";
import { useReportExport } from "@/reports/use-report-export";
import { getExpiryAlerts, getLowStockAlerts, getOutstandingBackorders, getOversoldAlerts } from "@/stock";
import { computeAnalyticsPeriod, defaultAnalyticsRange, type AnalyticsFilters } from "./analytics-period";
import { buildAnalyticsAlerts, deriveBIFigures } from "./bi-figures";
import { getBIMetrics } from "./bi-metrics";
import { buildChartMonths, getAdvancedMonthlySalesData } from "./monthly-sales";
import { CustomersTab, StaffTab } from "./people-tabs";
import { ProfitLossTab } from "./profit-loss-tab";
import { getPurchasePatterns, patternRows } from "./purchase-patterns";
import { SalesTab } from "./sales-tab";
import { StockTab } from "./stock-tab";

type AnalyticsTab = "sales" | "profit-loss" | "stock_batches" | "customers" | "staff";
const FINANCIAL = "view_financial_reports";
const ALERTS_PER_LIST = 5;

/** The stock alert lists, read only while the stock tab is open. */
function useAnalyticsAlerts(enabled: boolean) {
  const oversold = useQuery({ ...queryKeys.stockBatches.oversoldAlerts(), queryFn: getOversoldAlerts, enabled });
  const owed = useQuery({ ...queryKeys.stockBatches.outstandingBackorders(), queryFn: () => getOutstandingBackorders(), enabled });
  const expiring = useQuery({ ...queryKeys.stockBatches.expiryAlerts(), queryFn: getExpiryAlerts, enabled });
  const lowStock = useQuery({ ...queryKeys.stockBatches.lowStockAlerts(), queryFn: getLowStockAlerts, enabled });
  return useMemo(
    () =>
      buildAnalyticsAlerts({
        oversold: oversold.data ?? [],
        owed: (owed.data ?? []).slice(0, ALERTS_PER_LIST),
        expiring: expiring.data ?? [],
        lowStock: lowStock.data ?? [],
      }),
    [oversold.data, owed.data, expiring.data, lowStock.data],
  );
}

export function BusinessIntelligenceDashboard() {
  const [filters, setFilters] = useState<AnalyticsFilters>(() => ({ dateRange: defaultAnalyticsRange() }));
  const [tab, setTab] = useState<AnalyticsTab>("sales");
  const [exporting, setExporting] = useState(false);
  const financial = useHasPermission(FINANCIAL);
  const { storeProfile } = useStore();
  const currency = typeof storeProfile?.currency === "string" ? storeProfile.currency : null;
  const { exportReportCsv } = useReportExport();
  const period = useMemo(() => computeAnalyticsPeriod(filters), [filters]);
  const staffId = filters.staffId ?? null;
  const paymentMethod = filters.paymentMethod ?? null;

  const metrics = useQuery({
    ...queryKeys.bi.metrics(period.start, period.previousStart, staffId, paymentMethod, period.queryEnd),
    queryFn: () => getBIMetrics(period.start, period.previousStart, filters, period.queryEnd),
  });
  const monthly = useQuery({
    ...queryKeys.bi.monthlySales(period.start, staffId, paymentMethod, period.queryEnd),
    queryFn: () => getAdvancedMonthlySalesData(period.start, period.queryEnd, filters),
  });
  const patterns = useQuery({
    ...queryKeys.bi.purchasePatterns(period.start, staffId, paymentMethod),
    queryFn: () => getPurchasePatterns(period.start, filters),
    enabled: tab === "customers",
  });
  const alerts = useAnalyticsAlerts(tab === "stock_batches");

  const figures = metrics.data ? deriveBIFigures(metrics.data) : null;
  const months = useMemo(() => (monthly.data ? buildChartMonths(period.start, period.end, monthly.data) : []), [monthly.data, period.start, period.end]);
  const shownTab = tab === "profit-loss" && !financial ? "sales" : tab;

  const exportReports = async () => {
    setExporting(true);
    try {
      await exportReportCsv("profit-loss", period.start, period.end, { staffId, paymentMethod });
      toast.success("Export successful", { description: "Your report has been downloaded." });
    } catch (error) {
      console.error("Exporting the analytics report failed", error);
      toast.error("Export failed", { description: "Something went wrong generating the report." });
    } finally {
      setExporting(false);
    }
  };

  const money = (amount: number) => formatMetricCurrency(amount, currency);
  const cards = figures
    ? [
        { title: "Net Sales", value: money(figures.netSales), description: "After discounts, tax & refunds", icon: WalletIcon, iconColorClass: "text-primary" },
        ...(financial
          ? [
              {
                title: "Net Profit",
                value: money(figures.netProfit),
                description: "After COGS & expenses",
                icon: figures.netProfit >= 0 ? TrendingUpIcon : TrendingDownIcon,
                iconColorClass: figures.netProfit >= 0 ? "text-green-600" : "text-red-600",
                valueClassName: figures.netProfit >= 0 ? "text-green-700 dark:text-green-400" : "text-red-700 dark:text-red-400",
              },
            ]
          : []),
        { title: "Transactions", value: figures.transactions.toLocaleString(), description: "Volume", icon: ReceiptIcon, iconColorClass: "text-blue-600" },
        { title: "Stock Batch Value", value: money(figures.stockValue), description: "Asset value (cost)", icon: BoxesIcon, iconColorClass: "text-amber-600" },
        { title: "Customers", value: figures.customers.toLocaleString(), description: "Active base", icon: UsersIcon, iconColorClass: "text-purple-600" },
      ]
    : [];

  return (
    <div className="flex flex-col gap-4" data-slot="business-intelligence">
      <div className="flex flex-wrap items-center justify-between gap-3">
        <ReportFiltersBar value={filters} onChange={setFilters} />
        {financial ? (
          <Button onClick={exportReports} disabled={exporting}>
            <DownloadIcon />
            {exporting ? "Exporting..." : "Export Reports"}
          </Button>
        ) : null}
      </div>
      <div
        className={cn("flex snap-x gap-3 overflow-x-auto sm:grid sm:grid-cols-2 sm:overflow-visible md:grid-cols-3", financial ? "lg:grid-cols-5" : "lg:grid-cols-4")}
        data-slot="analytics-cards"
      >
        {figures
          ? cards.map((card) => <MetricCard key={card.title} className="min-w-56 snap-start sm:min-w-0" {...card} />)
          : Array.from({ length: financial ? 5 : 4 }, (_, index) => <Skeleton key={index} className="h-28 min-w-56 sm:min-w-0" />)}
      </div>
      <Tabs value={shownTab} onValueChange={(value) => setTab(value as AnalyticsTab)}>
        <TabsList className="w-full justify-start overflow-x-auto">
          <TabsTrigger value="sales">
            <ResponsiveTabLabel short="Sales" long="Sales Analytics" />
          </TabsTrigger>
          {financial ? (
            <TabsTrigger value="profit-loss">
              <ResponsiveTabLabel short="P&L" long="Profit & Loss" />
            </TabsTrigger>
          ) : null}
          <TabsTrigger value="stock_batches">
            <ResponsiveTabLabel short="Stock" long="Stock Batch Insights" />
          </TabsTrigger>
          <TabsTrigger value="customers">
            <ResponsiveTabLabel short="Customers" long="Customer Behaviour" />
          </TabsTrigger>
          <TabsTrigger value="staff">
            <ResponsiveTabLabel short="Staff" long="Staff Performance" />
          </TabsTrigger>
        </TabsList>
        {metrics.data && figures ? (
          <>
            <TabsContent value="sales">
              <SalesTab metrics={metrics.data} months={months} currency={currency} />
            </TabsContent>
            {financial ? (
              <TabsContent value="profit-loss">
                <ProfitLossTab figures={figures} months={months} currency={currency} />
              </TabsContent>
            ) : null}
            <TabsContent value="stock_batches">
              <StockTab alerts={alerts} categories={metrics.data.categoryDistribution} currency={currency} />
            </TabsContent>
            <TabsContent value="customers">
              <CustomersTab figures={figures} patterns={patterns.data ? patternRows(patterns.data) : undefined} currency={currency} />
            </TabsContent>
            <TabsContent value="staff">
              <StaffTab cashiers={metrics.data.cashierPerformance} currency={currency} />
            </TabsContent>
          </>
        ) : (
          <Skeleton className="h-72" />
        )}
      </Tabs>
    </div>
  );
}
