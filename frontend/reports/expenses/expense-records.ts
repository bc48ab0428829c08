/**
 * The store's running costs as the expenses page lists and writes them. Every filter value, the
 * search text included, is bound; the order is fixed text. A "%" or "_" typed into the search still
 * acts as a LIKE wildcard, which only widens what the user sees of their own list.
 */
import { query, type SqlParam } from "@/data/db";
import { activeStoreFilter } from "@/data/services/scope";
import { insert, softDelete, update } from "@/data/writes";
import { roundMoney } from "@/foundation/money/money";

export const EXPENSES_PAGE_SIZE = 50;
export const EXPENSE_CATEGORIES = ["Rent", "Utilities", "Salaries", "Maintenance", "Marketing", "Other"] as const;
export const EXPENSE_PAYMENT_METHODS = ["Cash", "Bank Transfer", "Card"] as const;

export type ExpenseRow = {
  id: string;
  category: string;
  amount: number;
  description: string | null;
  date: string;
  payment_method: string | null;
  notes: string | null;
  covers_months: number | null;
  user_id: string | null;
  recorded_by_name: string;
};

export interface ExpensesPage {
  rows: ExpenseRow[];
  total: number;
  amount: number;
}

export interface ExpensesPageQuery {
  viewerId?: string | null;
  search?: string;
  category?: string;
  /** Local days "YYYY-MM-DD", each optional. */
  from?: string;
  to?: string;
  limit?: number;
  offset?: number;
}

const LIVE = "COALESCE(e._deleted, 0) = 0";

function conditions({ viewerId, search, category, from, to }: ExpensesPageQuery): { sql: string; params: SqlParam[] } {
  const parts = [LIVE];
  const params: SqlParam[] = [];
  const add = (sql: string, value: string | null | undefined) => {
    if (!value) return;
    parts.push(sql);
    params.push(value);
  };
  add("e.user_id = ?", viewerId);
  add("e.description LIKE '%' || ? || '%'", search?.trim());
  add("e.category = ?", category === "All" ? undefined : category);
  add("date(e.date) >= ?", from);
  add("date(e.date) <= ?", to);
  const store = activeStoreFilter("e");
  return { sql: `WHERE ${parts.join(" AND ")}${store.sql}`, params: [...params, ...store.params] };
}

/** One page of matching expenses, newest first, with the count and sum of all that match. */
export async function getExpensesPage(request: ExpensesPageQuery = {}): Promise<ExpensesPage> {
  const where = conditions(request);
  const limit = Math.max(1, Math.floor(request.limit ?? EXPENSES_PAGE_SIZE));
  const offset = Math.max(0, Math.floor(request.offset ?? 0));
  const [rows, [summary]] = await Promise.all([
    query<ExpenseRow>(
      `SELECT e.id, e.category, e.amount, e.description, e.date, e.payment_method, e.notes, e.covers_months, e.user_id,
              TRIM(COALESCE(u.first_name, '') || ' ' || COALESCE(u.last_name, '')) AS recorded_by_name
         FROM expenses e LEFT JOIN users u ON u.id = e.user_id ${where.sql}
        ORDER BY e.date DESC, e.created_at DESC, e.id LIMIT ? OFFSET ?`,
      [...where.params, limit, offset],
    ),
    query<{ total: number; amount: number | null }>(`SELECT COUNT(*) AS total, COALESCE(SUM(e.amount), 0) AS amount FROM expenses e ${where.sql}`, where.params),
  ]);
  return { rows, total: Number(summary?.total) || 0, amount: roundMoney(Number(summary?.amount) || 0) };
}

/** Everything ever paid out (by the viewer when given), every category and spread ones in full. */
export async function getExpensesLifetimeTotal(viewerId?: string | null): Promise<number> {
  const where = conditions({ viewerId });
  const [row] = await query<{ amount: number | null }>(`SELECT COALESCE(SUM(e.amount), 0) AS amount FROM expenses e ${where.sql}`, where.params);
  return roundMoney(Number(row?.amount) || 0);
}

export interface ExpenseInput {
  category: string;
  amount: number;
  description: string;
  date: string;
  payment_method: string;
  notes: string;
  /** The whole number of months a payment covers, or null. */
  covers_months: number | null;
}

/** Saves the form as a new expense or over an existing one; the saver becomes its recorder. */
export async function saveExpense(input: ExpenseInput, userId: string | null, id?: string): Promise<string> {
  const values = { ...input, amount: roundMoney(input.amount), user_id: userId };
  if (!id) return insert("expenses", values);
  await update("expenses", id, values);
  return id;
}

export async function quickEditExpense(id: string, amount: number, category: string): Promise<void> {
  await update("expenses", id, { amount: roundMoney(amount), category });
}

export async function deleteExpense(id: string): Promise<void> {
  await softDelete("expenses", id);
}
