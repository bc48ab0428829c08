/** The figures the analysis shows, derived from its metrics, and the stock alerts it lists. */
import type { ExpiryAlert, LowStockAlert, OutstandingBackorder, OversoldAlert } from "@/stock";
import type { BIMetrics } from "./bi-metrics";

/** Percent change with one decimal; from nothing: 100 when there is something now, else 0. */
export function biChange(current: number, previous: number): number {
  if (previous === 0) return current > 0 ? 100 : 0;
  return Math.round(((current - previous) / previous) * 1000) / 10;
}

export interface BIFigures {
  grossSales: number;
  netSales: number;
  costOfGoods: number;
  grossProfit: number;
  expenses: number;
  stockLoss: number;
  netProfit: number;
  transactions: number;
  averageTransaction: number;
  stockValue: number;
  customers: number;
  loyaltyMembers: number;
  repeatRate: number;
  revenueChange: number;
  customerChange: number;
  averageTransactionChange: number;
}

const first = (rows: readonly { total: number }[]) => rows[0]?.total ?? 0;
const perTransaction = (amount: number, transactions: number) => (transactions > 0 ? amount / transactions : 0);

export function deriveBIFigures(metrics: BIMetrics): BIFigures {
  const netSales = first(metrics.revenueData) - first(metrics.taxData) - first(metrics.totalRefundsData);
  const previousNetSales = first(metrics.prevRevenueData) - first(metrics.prevTaxData) - first(metrics.prevRefundsData);
  const costOfGoods = first(metrics.cogsData) - first(metrics.returnedCogsData);
  const grossProfit = netSales - costOfGoods;
  const expenses = first(metrics.expensesData);
  const transactions = first(metrics.transactionData);
  const averageTransaction = perTransaction(netSales, transactions);
  const previousAverage = perTransaction(previousNetSales, first(metrics.prevTransactionData));
  const customers = first(metrics.customerData);
  const retention = metrics.retentionData[0] ?? { returning_count: 0, total: 0 };
  return {
    grossSales: first(metrics.grossSalesData),
    netSales,
    costOfGoods,
    grossProfit,
    expenses,
    stockLoss: first(metrics.stockLossData),
    netProfit: grossProfit - expenses,
    transactions,
    averageTransaction,
    stockValue: first(metrics.stock_batchValueData),
    customers,
    loyaltyMembers: first(metrics.loyaltyData),
    repeatRate: retention.total > 0 ? Math.round((retention.returning_count / retention.total) * 100) : 0,
    revenueChange: biChange(netSales, previousNetSales),
    customerChange: biChange(customers, first(metrics.prevCustomerData)),
    averageTransactionChange: biChange(averageTransaction, previousAverage),
  };
}

export const productMargin = (revenue: number, cost: number) => (revenue === 0 ? 0 : ((revenue - cost) / revenue) * 100);

/** Each value's whole-percent share of their sum; 0 when the sum is 0. */
export function shares<T extends { value: number }>(entries: readonly T[]): (T & { share: number })[] {
  const sum = entries.reduce((total, entry) => total + entry.value, 0);
  return entries.map((entry) => ({ ...entry, share: sum === 0 ? 0 : Math.round((entry.value / sum) * 100) }));
}

export type AlertSeverity = "critical" | "high" | "medium";

export interface AnalyticsAlert {
  product: string;
  issue: "Oversold" | "Owed to customers" | "Expiring Soon" | "Low Stock";
  quantity?: number;
  threshold?: number;
  unit?: string;
  daysLeft?: number;
  severity: AlertSeverity;
}

/** Oversold, owed, expiring and low-stock entries in that order, each with its severity. */
export function buildAnalyticsAlerts(lists: {
  oversold: readonly OversoldAlert[];
  owed: readonly OutstandingBackorder[];
  expiring: readonly ExpiryAlert[];
  lowStock: readonly LowStockAlert[];
}): AnalyticsAlert[] {
  return [
    ...lists.oversold.map((entry): AnalyticsAlert => ({ product: entry.product, issue: "Oversold", quantity: entry.quantity, severity: "critical" })),
    ...lists.owed.map((entry): AnalyticsAlert => ({ product: entry.productName, issue: "Owed to customers", quantity: entry.outstanding, severity: "high" })),
    ...lists.expiring.map(
      (entry): AnalyticsAlert => ({
        product: entry.product,
        issue: "Expiring Soon",
        daysLeft: entry.daysLeft,
        severity: entry.daysLeft <= 7 ? "critical" : entry.daysLeft <= 14 ? "high" : "medium",
      }),
    ),
    ...lists.lowStock.map(
      (entry): AnalyticsAlert => ({
        product: entry.product,
        issue: "Low Stock",
        quantity: entry.quantity,
        threshold: entry.threshold,
        unit: entry.baseUnit || "unit",
        severity: entry.quantity === 0 ? "critical" : entry.quantity <= entry.threshold / 2 ? "high" : "medium",
      }),
    ),
  ];
}

/** The alert's detail after its product and issue. */
export function alertDetail(alert: AnalyticsAlert): string {
  const unit = alert.unit ?? "unit";
  if (alert.daysLeft !== undefined) return `: ${alert.daysLeft} day${alert.daysLeft === 1 ? "" : "s"} left`;
  if (alert.quantity === undefined) return "";
  if (alert.threshold === undefined) return `: short by ${alert.quantity} ${unit}(s)`;
  return `: ${alert.quantity} ${unit}(s) in stock (min: ${alert.threshold} ${unit}(s))`;
}
