import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { execute, query } from "@/data/db";
import type { TestDatabase } from "@/data/testing/test-database";
import { ENGINES } from "@/data/testing/test-database";
import { closeShop, openShop, STORE_ID } from "@/stock/test-fixtures";
import {
  getCurrentMonthExpensesByCategory,
  getSmoothedAmountInWindow,
  getSmoothedExpensesTotal,
  SPOT_SOURCING_EXPENSE_CATEGORY,
  toQueryRange,
} from "../expense-spread";
import { deleteExpense, getExpensesLifetimeTotal, getExpensesPage, quickEditExpense, saveExpense, type ExpenseInput } from "./expense-records";

let test: TestDatabase | undefined;
afterEach(() => closeShop(test));

const expense = (over: Partial<ExpenseInput>): ExpenseInput => ({
  category: "Rent",
  amount: 1000,
  description: "",
  date: "2024-03-10",
  payment_method: "Cash",
  notes: "",
  covers_months: null,
  ...over,
});

describe("spreading one payment", () => {
  const rent = { amount: 120000, date: "2024-01-15", covers_months: 12 };
  const window = (from: string, to: string) => {
    const range = toQueryRange({ from, to });
    return getSmoothedAmountInWindow(rent, new Date(range.from), new Date(new Date(range.to!).getTime() + 1));
  };

  it.each([
    ["all of March", "2024-03-01", "2024-03-31", 10000],
    ["1 to 14 February of a leap year", "2024-02-01", "2024-02-14", (10000 * 14) / 29],
    ["the whole covered year", "2024-01-01", "2024-12-31", 120000],
    ["the month after it ends", "2025-01-01", "2025-01-31", 0],
  ])("counts %s by time", (_name, from, to, counted) => expect(window(from, to)).toBeCloseTo(counted, 6));

  it("counts a plain payment only when its day lies in the window", () => {
    const range = toQueryRange({ from: "2024-03-10", to: "2024-03-10" });
    expect(range).toEqual({ from: new Date(2024, 2, 10).toISOString(), to: new Date(2024, 2, 10, 23, 59, 59, 999).toISOString() });
    const start = new Date(range.from);
    const end = new Date(new Date(range.to!).getTime() + 1);
    expect(getSmoothedAmountInWindow({ amount: 500, date: "2024-03-10", covers_months: null }, start, end)).toBe(500);
    expect(getSmoothedAmountInWindow({ amount: 500, date: "2024-03-11", covers_months: 0 }, start, end)).toBe(0);
  });
});

describe.each(ENGINES)("expenses on the %s engine", (engine) => {
  beforeEach(async () => {
    test = await openShop(engine);
    await execute("INSERT INTO users (id, first_name, last_name, username, role, store_id) VALUES ('cashier-1', 'Ada', 'Obi', 'ada', 'sales_staff', ?), ('boss', 'Tunde', NULL, 'tunde', 'admin', ?)", [STORE_ID, STORE_ID]);
  });

  it("lists by viewer, search, category and days, newest first, with the count and sum of all that match", async () => {
    await saveExpense(expense({ description: "O'Brien's van hire", amount: 300, date: "2024-03-09", category: "Other" }), "cashier-1");
    await saveExpense(expense({ description: "50% off signage", amount: 200.456, date: "2024-03-10", category: "Marketing" }), "cashier-1");
    await saveExpense(expense({ description: "March rent", amount: 5000, date: "2024-03-10" }), "boss");
    const gone = await saveExpense(expense({ description: "typo", amount: 1, date: "2024-03-10" }), "boss");
    await deleteExpense(gone);
    await execute("INSERT INTO expenses (id, category, amount, date, description, store_id) VALUES ('other-store', 'Rent', 9, '2024-03-10', 'rent', 'store-2')");

    const everything = await getExpensesPage({ category: "All" });
    expect(everything.rows.map((row) => [row.date, row.amount, row.recorded_by_name]).sort().reverse()).toEqual([
      ["2024-03-10", 5000, "Tunde"],
      ["2024-03-10", 200.46, "Ada Obi"],
      ["2024-03-09", 300, "Ada Obi"],
    ]);
    expect(everything.rows.map((row) => row.date)).toEqual(["2024-03-10", "2024-03-10", "2024-03-09"]);
    expect([everything.total, everything.amount]).toEqual([3, 5500.46]);

    const cases: [Parameters<typeof getExpensesPage>[0], string[], number][] = [
      [{ viewerId: "cashier-1" }, ["50% off signage", "O'Brien's van hire"], 500.46],
      [{ search: "  o'brien " }, ["O'Brien's van hire"], 300],
      [{ search: "50%" }, ["50% off signage"], 200.46],
      [{ search: "') OR 1=1 --" }, [], 0],
      [{ category: "Marketing" }, ["50% off signage"], 200.46],
      [{ from: "2024-03-10", to: "2024-03-10" }, ["March rent", "50% off signage"], 5200.46],
      [{ to: "2024-03-09" }, ["O'Brien's van hire"], 300],
      [{ viewerId: "boss", from: "2024-03-10" }, ["March rent"], 5000],
    ];
    for (const [request, descriptions, amount] of cases) {
      const page = await getExpensesPage(request);
      expect([page.rows.map((row) => row.description).sort(), page.total, page.amount], JSON.stringify(request)).toEqual([[...descriptions].sort(), descriptions.length, amount]);
    }
  });

  it("pages 50 at a time while the count and sum cover every match", async () => {
    for (let day = 1; day <= 51; day += 1) {
      const date = new Date(2024, 0, day).toISOString().slice(0, 10);
      await execute("INSERT INTO expenses (id, category, amount, date, store_id, _deleted) VALUES (?, 'Other', 10, ?, ?, 0)", [`e-${day}`, date, STORE_ID]);
    }
    const first = await getExpensesPage({});
    expect([first.rows.length, first.total, first.amount]).toEqual([50, 51, 510]);
    const wider = await getExpensesPage({ limit: 100 });
    expect(wider.rows.length).toBe(51);
    const rest = await getExpensesPage({ offset: 50 });
    expect(rest.rows.map((row) => row.id)).toEqual([wider.rows[50].id]);
  });

  it("writes through the record writes: the saver becomes the recorder, amounts are rounded, deletes are soft", async () => {
    const id = await saveExpense(expense({ amount: 99.999, covers_months: 3 }), "cashier-1");
    await saveExpense(expense({ amount: 80, description: "fixed" }), "boss", id);
    await quickEditExpense(id, 75.555, "Utilities");
    const [row] = await query("SELECT amount, category, user_id, covers_months, description, store_id FROM expenses WHERE id = ?", [id]);
    expect(row).toEqual({ amount: 75.56, category: "Utilities", user_id: "boss", covers_months: null, description: "fixed", store_id: STORE_ID });
    await deleteExpense(id);
    const audit = await query<{ action: string }>("SELECT action FROM audit_logs WHERE record_id = ? ORDER BY created_at, rowid", [id]);
    expect(audit.map((entry) => entry.action)).toEqual(["INSERT", "UPDATE", "UPDATE", "DELETE"]);
    expect((await query("SELECT operation FROM _sync_queue WHERE record_id = ?", [id])).length).toBeGreaterThan(0);
    expect((await getExpensesPage({})).total).toBe(0);
  });

  it("counts spread and stock-sourcing payments in full for all time, by their share in a range", async () => {
    await saveExpense(expense({ amount: 120000, date: "2024-01-15", covers_months: 12 }), "boss");
    await saveExpense(expense({ amount: 700, date: "2024-03-05", category: SPOT_SOURCING_EXPENSE_CATEGORY }), "cashier-1");
    await saveExpense(expense({ amount: 300, date: "2024-03-20", category: "Utilities" }), "cashier-1");
    await saveExpense(expense({ amount: 50, date: "2024-04-01", category: "Utilities" }), "cashier-1");
    expect(await getExpensesLifetimeTotal()).toBe(121050);
    expect(await getExpensesLifetimeTotal("cashier-1")).toBe(1050);

    const march = { ...(toQueryRange({ from: "2024-03-01", to: "2024-03-31" }) as { from: string; to: string }) };
    expect(await getSmoothedExpensesTotal(march)).toBeCloseTo(10300, 6);
    expect(await getSmoothedExpensesTotal({ ...march, viewerId: "cashier-1" })).toBe(300);
    const byCategory = await getCurrentMonthExpensesByCategory(march);
    expect(byCategory.sort((a, b) => b.total - a.total).map((entry) => [entry.category, Math.round(entry.total)])).toEqual([
      ["Rent", 10000],
      ["Utilities", 300],
    ]);
  });
});
