/**
 * Expense sums that spread one payment over the months it covers. A year's rent paid up front
 * counts one share per calendar month in profit figures, while the cash figures and the lifetime
 * total still see the whole payment on the day it was paid. "Stock Sourcing" payouts are goods
 * bought for a sale, not running costs, so they stay out of every spread and per-period total.
 */
import { format } from "date-fns";
import { query, type SqlParam } from "@/data/db";
import { activeStoreFilter } from "@/data/services/scope";
import { localDayBounds, parseLocalDateOnly } from "@/foundation/format/dates";
import { roundMoney } from "@/foundation/money/money";
import { ADJUSTMENT_REASON_NOTE_SEPARATOR, MOVEMENT_TYPES, STOCK_LOSS_REASON_LABELS } from "@/stock/constants";

export const SPOT_SOURCING_EXPENSE_CATEGORY = "Stock Sourcing";

export type SpreadExpense = {
  amount: number;
  date: string;
  covers_months: number | null;
  category?: string | null;
};

/** A report range of local days as instants: local midnight of `from`, the last millisecond of `to`. */
export function toQueryRange(range: { from: string; to?: string }): { from: string; to?: string } {
  return { from: localDayBounds(range.from).start, to: range.to ? localDayBounds(range.to).end : undefined };
}

const monthsOf = (expense: SpreadExpense) => Math.floor(Number(expense.covers_months) || 0);
const expenseDay = (expense: SpreadExpense) => parseLocalDateOnly(String(expense.date).slice(0, 10));

/** The part of one expense counted inside [windowStart, windowEnd), both instants. */
export function getSmoothedAmountInWindow(expense: SpreadExpense, windowStart: Date, windowEnd: Date): number {
  const amount = Number(expense.amount) || 0;
  const day = expenseDay(expense);
  const start = windowStart.getTime();
  const end = windowEnd.getTime();
  const months = monthsOf(expense);
  if (months < 1) return day.getTime() >= start && day.getTime() < end ? amount : 0;
  const share = amount / months;
  let counted = 0;
  for (let k = 0; k < months; k += 1) {
    const monthStart = new Date(day.getFullYear(), day.getMonth() + k, 1).getTime();
    const monthEnd = new Date(day.getFullYear(), day.getMonth() + k + 1, 1).getTime();
    const overlap = Math.min(monthEnd, end) - Math.max(monthStart, start);
    if (overlap > 0) counted += (share * overlap) / (monthEnd - monthStart);
  }
  return counted;
}

export interface SmoothedRange {
  /** Instants, as `toQueryRange` gives them. */
  from: string;
  to: string;
  viewerId?: string | null;
}

type ExpenseRow = SpreadExpense & { category?: string | null };

/** The local calendar day of an instant, as expense dates are kept. */
const localDateOf = (instant: string) => format(new Date(instant), "yyyy-MM-dd");

/** The condition "the expense's date lies within the local days of the instants", either bound optional. */
export function expenseDayRange(alias: string, from?: string, to?: string): { sql: string; params: SqlParam[] } {
  let sql = "";
  const params: SqlParam[] = [];
  if (from) {
    sql += ` AND date(${alias}.date) >= ?`;
    params.push(localDateOf(from));
  }
  if (to) {
    sql += ` AND date(${alias}.date) <= ?`;
    params.push(localDateOf(to));
  }
  return { sql, params };
}

/** Plain expenses dated within the local days of the bounds (either optional), and every spread expense of the store. */
async function expensesTouching({ from, to, viewerId }: { from?: string; to?: string; viewerId?: string | null }): Promise<ExpenseRow[]> {
  const store = activeStoreFilter("e");
  const days = expenseDayRange("e", from, to);
  const params: SqlParam[] = [SPOT_SOURCING_EXPENSE_CATEGORY, ...days.params];
  const dated = days.sql;
  let viewer = "";
  if (viewerId) {
    viewer = " AND e.user_id = ?";
    params.push(viewerId);
  }
  return query<ExpenseRow>(
    `SELECT e.amount, e.date, e.covers_months, e.category FROM expenses e
      WHERE COALESCE(e._deleted, 0) = 0 AND COALESCE(e.category, '') <> ?
        AND (COALESCE(e.covers_months, 0) >= 1 OR (1 = 1${dated}))${viewer}${store.sql}`,
    [...params, ...store.params],
  );
}

/**
 * The profit figures' expenses per local month "YYYY-MM" between two instants (either optional):
 * plain expenses in the month of their date, each spread expense's share of every covered month
 * that the range reaches, clipped to the range.
 */
export async function getSmoothedMonthlyExpenses(from?: string, to?: string): Promise<Map<string, number>> {
  const totals = new Map<string, number>();
  const add = (month: string, amount: number) => totals.set(month, (totals.get(month) ?? 0) + amount);
  const rangeStart = from ? new Date(from).getTime() : -Infinity;
  const rangeEnd = to ? new Date(to).getTime() + 1 : Infinity;
  for (const expense of await expensesTouching({ from, to })) {
    const months = monthsOf(expense);
    if (months < 1) {
      add(String(expense.date).slice(0, 7), Number(expense.amount) || 0);
      continue;
    }
    const day = expenseDay(expense);
    for (let k = 0; k < months; k += 1) {
      const monthStart = new Date(day.getFullYear(), day.getMonth() + k, 1);
      const start = Math.max(monthStart.getTime(), rangeStart);
      const end = Math.min(new Date(day.getFullYear(), day.getMonth() + k + 1, 1).getTime(), rangeEnd);
      if (end > start) add(format(monthStart, "yyyy-MM"), getSmoothedAmountInWindow(expense, new Date(start), new Date(end)));
    }
  }
  return totals;
}

function countedInRange(expense: ExpenseRow, range: SmoothedRange): number {
  if (monthsOf(expense) < 1) return Number(expense.amount) || 0;
  return getSmoothedAmountInWindow(expense, new Date(range.from), new Date(new Date(range.to).getTime() + 1));
}

/** What the range's expenses count in profit figures: plain ones in full, spread ones by their share. */
export async function getSmoothedExpensesTotal(range: SmoothedRange): Promise<number> {
  const rows = await expensesTouching(range);
  return rows.reduce((sum, expense) => sum + countedInRange(expense, range), 0);
}

/** The same sum per category, in the order the categories first appear. */
export async function getCurrentMonthExpensesByCategory(range: SmoothedRange): Promise<{ category: string; total: number }[]> {
  const totals = new Map<string, number>();
  for (const expense of await expensesTouching(range)) {
    const counted = countedInRange(expense, range);
    if (monthsOf(expense) >= 1 && counted <= 0) continue;
    const category = expense.category ?? "";
    totals.set(category, (totals.get(category) ?? 0) + counted);
  }
  return [...totals].map(([category, total]) => ({ category, total }));
}

/**
 * What one day carries of the expenses: those dated that day covering at most one month in full,
 * and of each longer spread its share of the day's month divided by the month's days.
 */
export async function getExpensesAttributableToDate(day: string): Promise<number> {
  const store = activeStoreFilter("e");
  const rows = await query<ExpenseRow>(
    `SELECT e.amount, e.date, e.covers_months FROM expenses e
      WHERE COALESCE(e._deleted, 0) = 0 AND COALESCE(e.category, '') <> ?
        AND (COALESCE(e.covers_months, 0) > 1 OR substr(e.date, 1, 10) = ?)${store.sql}`,
    [SPOT_SOURCING_EXPENSE_CATEGORY, day, ...store.params],
  );
  const start = parseLocalDateOnly(day);
  const monthStart = new Date(start.getFullYear(), start.getMonth(), 1);
  const monthEnd = new Date(start.getFullYear(), start.getMonth() + 1, 1);
  const daysInMonth = new Date(start.getFullYear(), start.getMonth() + 1, 0).getDate();
  let total = 0;
  for (const expense of rows) {
    if (monthsOf(expense) <= 1) total += Number(expense.amount) || 0;
    else total += roundMoney(getSmoothedAmountInWindow(expense, monthStart, monthEnd) / daysInMonth);
  }
  return roundMoney(total);
}

/** Cash paid out on a day: every expense dated that day paid in cash (or with no method), in full. */
export async function getCashExpensesForDate(day: string): Promise<number> {
  const store = activeStoreFilter("e");
  const [row] = await query<{ total: number | null }>(
    `SELECT COALESCE(SUM(e.amount), 0) AS total FROM expenses e
      WHERE COALESCE(e._deleted, 0) = 0 AND substr(e.date, 1, 10) = ?
        AND (e.payment_method IS NULL OR e.payment_method = '' OR lower(e.payment_method) = 'cash')${store.sql}`,
    [day, ...store.params],
  );
  return Number(row?.total) || 0;
}

/**
 * The value of stock written off between two instants: adjustments whose reason is a stock-loss
 * label, alone or followed by a note, at their unit cost.
 */
export async function getStockLossTotal({ from, to }: { from: string; to: string }): Promise<number> {
  const store = activeStoreFilter("m");
  const labels = STOCK_LOSS_REASON_LABELS.map(() => "m.reason = ? OR substr(m.reason, 1, length(?)) = ?").join(" OR ");
  const labelParams = STOCK_LOSS_REASON_LABELS.flatMap((label) => [label, label + ADJUSTMENT_REASON_NOTE_SEPARATOR, label + ADJUSTMENT_REASON_NOTE_SEPARATOR]);
  const [row] = await query<{ total: number | null }>(
    `SELECT COALESCE(SUM(abs(m.quantity) * COALESCE(m.unit_cost, 0)), 0) AS total FROM stock_movements m
      WHERE COALESCE(m._deleted, 0) = 0 AND m.movement_type = ? AND (${labels})
        AND COALESCE(m.movement_date, m.created_at) >= ? AND COALESCE(m.movement_date, m.created_at) <= ?${store.sql}`,
    [MOVEMENT_TYPES.adjustment, ...labelParams, from, to, ...store.params],
  );
  return Number(row?.total) || 0;
}
