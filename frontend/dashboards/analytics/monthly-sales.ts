/**
 * Monthly series of the analysis: takings, tax, transactions and cost of goods per local month,
 * returns net of tax with their returned cost, and expenses spread over the months they cover; and
 * the chart months built from them (at most the last 24 of the period).
 */
import { format } from "date-fns";
import { query } from "@/data/db";
import { getSmoothedMonthlyExpenses } from "@/reports/expense-spread";
import type { AnalyticsFilters } from "./analytics-period";
import { getReturnedCosts, joinClauses, LIVE, NET_REFUND_SQL, num, saleFilters, within } from "./analytics-sql";

export interface MonthlySales {
  rawMonthlyData: { month: string; revenue: number; tax: number; transactions: number; cogs: number }[];
  rawMonthlyReturns: { month: string; refunds: number; returned_cogs: number }[];
  rawExpenseData: { month: string; expenses: number }[];
}

export interface ChartMonth {
  month: string;
  revenue: number;
  grossProfit: number;
  expenses: number;
  profit: number;
  transactions: number;
}

const MONTH = (column: string) => `strftime('%Y-%m', ${column}, 'localtime')`;
const monthKey = (date: Date) => format(date, "yyyy-MM");
const MAX_MONTH_STEPS = 1200;
const CHART_MONTHS = 24;
const MONTH_NAMES = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"];

/** The period's expenses per local month, spread ones by their share of each month; months of nothing left out. */
async function monthlyExpenses(start: string, end: string): Promise<{ month: string; expenses: number }[]> {
  const byMonth = await getSmoothedMonthlyExpenses(start, end);
  return [...byMonth].filter(([, amount]) => amount !== 0).sort(([a], [b]) => a.localeCompare(b)).map(([month, expenses]) => ({ month, expenses }));
}

export async function getAdvancedMonthlySalesData(start: string, end: string, filters: AnalyticsFilters): Promise<MonthlySales> {
  const sales = joinClauses(within("s.transaction_date", start, end), saleFilters(filters));
  const returns = joinClauses(within("r.created_at", start, end), saleFilters(filters));
  const filtered = Boolean(filters.staffId || filters.paymentMethod);
  const [takings, lineCosts, refunds, returnedCosts, expenses] = await Promise.all([
    query(
      `SELECT ${MONTH("s.transaction_date")} AS month, SUM(s.total_amount) AS revenue, SUM(COALESCE(s.tax_amount, 0)) AS tax, COUNT(*) AS transactions
         FROM sales s WHERE ${LIVE("s")}${sales.sql} GROUP BY month ORDER BY month`,
      sales.params,
    ),
    query(
      `SELECT ${MONTH("s.transaction_date")} AS month, SUM(si.cost_price * si.quantity) AS cogs
         FROM sale_items si JOIN sales s ON s.id = si.sale_id WHERE ${LIVE("si")} AND ${LIVE("s")}${sales.sql} GROUP BY month`,
      sales.params,
    ),
    query(
      `SELECT ${MONTH("r.created_at")} AS month, SUM(${NET_REFUND_SQL}) AS refunds
         FROM returns r LEFT JOIN sales s ON s.id = r.sale_id WHERE ${LIVE("r")}${returns.sql} GROUP BY month`,
      returns.params,
    ),
    getReturnedCosts(start, end, filters),
    filtered ? Promise.resolve([]) : monthlyExpenses(start, end),
  ]);
  const cogs = new Map(lineCosts.map((row) => [String(row.month), num(row.cogs)]));
  const returnsByMonth = new Map<string, { refunds: number; returned_cogs: number }>();
  const returnMonth = (month: string) => {
    const entry = returnsByMonth.get(month) ?? { refunds: 0, returned_cogs: 0 };
    returnsByMonth.set(month, entry);
    return entry;
  };
  for (const row of refunds) returnMonth(String(row.month)).refunds += num(row.refunds);
  for (const row of returnedCosts) returnMonth(row.month).returned_cogs += row.cost;
  return {
    rawMonthlyData: takings.map((row) => ({
      month: String(row.month),
      revenue: num(row.revenue),
      tax: num(row.tax),
      transactions: num(row.transactions),
      cogs: cogs.get(String(row.month)) ?? 0,
    })),
    rawMonthlyReturns: [...returnsByMonth].sort(([a], [b]) => a.localeCompare(b)).map(([month, entry]) => ({ month, ...entry })),
    rawExpenseData: expenses,
  };
}

/** "Jun 23" for "2023-06". */
export const chartMonthLabel = (month: string) => `${MONTH_NAMES[Number(month.slice(5, 7)) - 1]} ${month.slice(2, 4)}`;

/** One entry per month from the start's month to the end's, the last 24 kept; months without data count 0. */
export function buildChartMonths(start: string, end: string, data: MonthlySales): ChartMonth[] {
  const takings = new Map(data.rawMonthlyData.map((row) => [row.month, row]));
  const returns = new Map(data.rawMonthlyReturns.map((row) => [row.month, row]));
  const expenses = new Map(data.rawExpenseData.map((row) => [row.month, row.expenses]));
  const first = new Date(start);
  const last = monthKey(new Date(end));
  const months: string[] = [];
  for (let step = 0; step <= MAX_MONTH_STEPS; step++) {
    const month = monthKey(new Date(first.getFullYear(), first.getMonth() + step, 1));
    if (month > last) break;
    months.push(month);
  }
  return months.slice(-CHART_MONTHS).map((month) => {
    const sold = takings.get(month);
    const back = returns.get(month);
    const revenue = (sold?.revenue ?? 0) - (sold?.tax ?? 0) - (back?.refunds ?? 0);
    const grossProfit = revenue - ((sold?.cogs ?? 0) - (back?.returned_cogs ?? 0));
    const spent = expenses.get(month) ?? 0;
    return { month: chartMonthLabel(month), revenue, grossProfit, expenses: spent, profit: grossProfit - spent, transactions: sold?.transactions ?? 0 };
  });
}
