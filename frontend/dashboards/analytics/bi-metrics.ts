/**
 * The analysis figures of one period against the one before it: takings, refunds, cost of goods,
 * expenses, stock value, customers and the sellers and categories behind the revenue. Counts of
 * customers, the stock value, expenses and stock loss are the store's whatever the staff and
 * payment filters say; every query over sales follows them.
 */
import { query } from "@/data/db";
import { activeStoreFilter } from "@/data/services/scope";
import { getSmoothedExpensesTotal, getStockLossTotal } from "@/reports/expense-spread";
import type { AnalyticsFilters } from "./analytics-period";
import { getReturnedCosts, joinClauses, LIVE, NET_REFUND_SQL, num, saleFilters, within } from "./analytics-sql";

type Total = [{ total: number }];

export interface ProductSales {
  name: string;
  sales: number;
  units: number;
  category: string;
}

export interface ProductPerformanceRow {
  id: string;
  name: string;
  category: string;
  revenue: number;
  units: number;
  cost: number;
}

export interface CashierPerformanceRow {
  id: string | null;
  name: string;
  transactionCount: number;
  totalSales: number;
}

export interface BIMetrics {
  revenueData: Total;
  grossSalesData: Total;
  taxData: Total;
  transactionData: Total;
  totalRefundsData: Total;
  cogsData: Total;
  returnedCogsData: Total;
  expensesData: Total;
  stockLossData: Total;
  stock_batchValueData: Total;
  customerData: Total;
  loyaltyData: Total;
  retentionData: [{ returning_count: number; total: number }];
  prevRevenueData: Total;
  prevTaxData: Total;
  prevRefundsData: Total;
  prevTransactionData: Total;
  prevCustomerData: Total;
  topSellingByRevenue: ProductSales[];
  topSellingByQuantity: ProductSales[];
  categoryDistribution: { name: string; value: number }[];
  productPerformance: ProductPerformanceRow[];
  cashierPerformance: CashierPerformanceRow[];
}

const total = (value: unknown): Total => [{ total: num(value) }];

const CATEGORY_NAME = "COALESCE(c.name, 'Uncategorized')";
/** Lines of the period's sales with their product and category, deleted ones included for the names. */
const LINES_FROM = `FROM sale_items si JOIN sales s ON s.id = si.sale_id
  LEFT JOIN products p ON p.id = si.product_id LEFT JOIN categories c ON c.id = p.category_id`;

async function salesTotals(from: string, to: string, filters: AnalyticsFilters, toExclusive = false) {
  const scope = joinClauses(within("s.transaction_date", from, to, toExclusive), saleFilters(filters));
  const [row] = await query(
    `SELECT COALESCE(SUM(s.total_amount), 0) AS revenue, COALESCE(SUM(s.subtotal), 0) AS gross,
            COALESCE(SUM(s.tax_amount), 0) AS tax, COUNT(*) AS transactions
       FROM sales s WHERE ${LIVE("s")}${scope.sql}`,
    scope.params,
  );
  return { revenue: num(row?.revenue), gross: num(row?.gross), tax: num(row?.tax), transactions: num(row?.transactions) };
}

async function netRefunds(from: string, to: string, filters: AnalyticsFilters, toExclusive = false): Promise<number> {
  const scope = joinClauses(within("r.created_at", from, to, toExclusive), saleFilters(filters));
  const [row] = await query(
    `SELECT COALESCE(SUM(${NET_REFUND_SQL}), 0) AS total FROM returns r LEFT JOIN sales s ON s.id = r.sale_id
      WHERE ${LIVE("r")}${scope.sql}`,
    scope.params,
  );
  return num(row?.total);
}

async function costOfSales(from: string, to: string, filters: AnalyticsFilters): Promise<number> {
  const scope = joinClauses(within("s.transaction_date", from, to), saleFilters(filters));
  const [row] = await query(
    `SELECT COALESCE(SUM(si.cost_price * si.quantity), 0) AS total FROM sale_items si JOIN sales s ON s.id = si.sale_id
      WHERE ${LIVE("si")} AND ${LIVE("s")}${scope.sql}`,
    scope.params,
  );
  return num(row?.total);
}

async function stockValue(): Promise<number> {
  const store = activeStoreFilter("b");
  const [row] = await query(
    `SELECT COALESCE(SUM(b.quantity * COALESCE(b.cost_price, 0)), 0) AS total FROM stock_batches b JOIN products p ON p.id = b.product_id
      WHERE ${LIVE("b")} AND ${LIVE("p")}${store.sql}`,
    store.params,
  );
  return num(row?.total);
}

async function customerCounts(start: string) {
  const store = activeStoreFilter("cu");
  const [row] = await query(
    `SELECT COUNT(*) AS customers, COALESCE(SUM(CASE WHEN cu.loyalty_points > 0 THEN 1 ELSE 0 END), 0) AS members,
            COALESCE(SUM(CASE WHEN cu.created_at < ? THEN 1 ELSE 0 END), 0) AS before_start
       FROM customers cu WHERE ${LIVE("cu")}${store.sql}`,
    [start, ...store.params],
  );
  return { customers: num(row?.customers), members: num(row?.members), beforeStart: num(row?.before_start) };
}

/** Customers with a sale in the period, and those of them with more than one; the staff and payment filters do not apply. */
async function retention(from: string, to: string): Promise<{ returning_count: number; total: number }> {
  const scope = joinClauses(within("s.transaction_date", from, to), saleFilters({}));
  const [row] = await query(
    `SELECT COUNT(*) AS total, COALESCE(SUM(CASE WHEN n > 1 THEN 1 ELSE 0 END), 0) AS returning_count FROM (
       SELECT s.customer_id, COUNT(*) AS n FROM sales s
        WHERE ${LIVE("s")} AND s.customer_id IS NOT NULL AND s.customer_id <> ''${scope.sql}
        GROUP BY s.customer_id)`,
    scope.params,
  );
  return { returning_count: num(row?.returning_count), total: num(row?.total) };
}

async function productSales(from: string, to: string, filters: AnalyticsFilters): Promise<ProductPerformanceRow[]> {
  const scope = joinClauses(within("s.transaction_date", from, to), saleFilters(filters));
  const rows = await query<Record<string, unknown>>(
    `SELECT si.product_id AS id, COALESCE(p.name, '') AS name, ${CATEGORY_NAME} AS category,
            SUM(si.total_price) AS revenue, SUM(si.quantity) AS units, SUM(si.cost_price * si.quantity) AS cost
       ${LINES_FROM}
      WHERE ${LIVE("si")} AND ${LIVE("s")}${scope.sql}
      GROUP BY si.product_id
      ORDER BY revenue DESC`,
    scope.params,
  );
  return rows.map((row) => ({ id: String(row.id), name: String(row.name), category: String(row.category), revenue: num(row.revenue), units: num(row.units), cost: num(row.cost) }));
}

async function categoryDistribution(from: string, to: string, filters: AnalyticsFilters) {
  const scope = joinClauses(within("s.transaction_date", from, to), saleFilters(filters));
  const rows = await query(
    `SELECT ${CATEGORY_NAME} AS name, COALESCE(SUM(si.total_price), 0) AS value ${LINES_FROM}
      WHERE ${LIVE("si")} AND ${LIVE("s")}${scope.sql}
      GROUP BY ${CATEGORY_NAME} ORDER BY value DESC`,
    scope.params,
  );
  return rows.map((row) => ({ name: String(row.name), value: num(row.value) }));
}

async function cashierPerformance(from: string, to: string, filters: AnalyticsFilters): Promise<CashierPerformanceRow[]> {
  const scope = joinClauses(within("s.transaction_date", from, to), saleFilters(filters));
  const rows = await query(
    `SELECT s.user_id AS id, TRIM(COALESCE(u.first_name, '') || ' ' || COALESCE(u.last_name, '')) AS name,
            COUNT(*) AS transactions, COALESCE(SUM(s.total_amount), 0) AS total
       FROM sales s LEFT JOIN users u ON u.id = s.user_id
      WHERE ${LIVE("s")}${scope.sql}
      GROUP BY s.user_id ORDER BY total DESC`,
    scope.params,
  );
  return rows.map((row) => ({
    id: row.id === null || row.id === undefined ? null : String(row.id),
    name: String(row.name ?? ""),
    transactionCount: num(row.transactions),
    totalSales: num(row.total),
  }));
}

const topFive = (rows: readonly ProductPerformanceRow[], by: "revenue" | "units"): ProductSales[] =>
  [...rows]
    .sort((a, b) => b[by] - a[by])
    .slice(0, 5)
    .map((row) => ({ name: row.name, sales: row.revenue, units: row.units, category: row.category }));

/** The period runs from `start` to `end` (capped at now by the caller); the previous one from `previousStart` up to `start`. */
export async function getBIMetrics(start: string, previousStart: string, filters: AnalyticsFilters, end: string): Promise<BIMetrics> {
  const [current, refunds, cogs, returned, expenses, stockLoss, value, customers, repeat, previous, previousRefunds, products, categories, cashiers] =
    await Promise.all([
      salesTotals(start, end, filters),
      netRefunds(start, end, filters),
      costOfSales(start, end, filters),
      getReturnedCosts(start, end, filters),
      getSmoothedExpensesTotal({ from: start, to: end }),
      getStockLossTotal({ from: start, to: end }),
      stockValue(),
      customerCounts(start),
      retention(start, end),
      salesTotals(previousStart, start, filters, true),
      netRefunds(previousStart, start, filters, true),
      productSales(start, end, filters),
      categoryDistribution(start, end, filters),
      cashierPerformance(start, end, filters),
    ]);
  return {
    revenueData: total(current.revenue),
    grossSalesData: total(current.gross),
    taxData: total(current.tax),
    transactionData: total(current.transactions),
    totalRefundsData: total(refunds),
    cogsData: total(cogs),
    returnedCogsData: total(returned.reduce((sum, entry) => sum + entry.cost, 0)),
    expensesData: total(expenses),
    stockLossData: total(stockLoss),
    stock_batchValueData: total(value),
    customerData: total(customers.customers),
    loyaltyData: total(customers.members),
    retentionData: [repeat],
    prevRevenueData: total(previous.revenue),
    prevTaxData: total(previous.tax),
    prevRefundsData: total(previousRefunds),
    prevTransactionData: total(previous.transactions),
    prevCustomerData: total(customers.beforeStart),
    topSellingByRevenue: topFive(products, "revenue"),
    topSellingByQuantity: topFive(products, "units"),
    categoryDistribution: categories,
    productPerformance: products,
    cashierPerformance: cashiers,
  };
}
