import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { TestDatabase } from "@/data/testing/test-database";
import { ENGINES } from "@/data/testing/test-database";
import { insert } from "@/data/writes";
import { getDailyCloseData } from "@/pos/sale-reads";
import { addProduct, closeShop, openShop } from "@/stock/test-fixtures";
import { getCashExpensesForDate, getExpensesAttributableToDate, SPOT_SOURCING_EXPENSE_CATEGORY } from "../expense-spread";
import { dailyCloseCsv, dailyCloseCsvName } from "./daily-close-csv";
import { aggregateDailyClose, buildNetCashBreakdown, buildProfitAfterExpensesBreakdown, buildProfitBreakdown, topProducts } from "./daily-close-figures";

let test: TestDatabase | undefined;
afterEach(() => closeShop(test));

const at = (day: string, hour = 10) => new Date(`${day}T${String(hour).padStart(2, "0")}:00:00`).toISOString();
let counter = 0;
const sale = (day: string, fields: Record<string, string | number | null>) =>
  insert("sales", { transaction_number: `TXN-${++counter}`, subtotal: 0, payment_method: "cash", transaction_date: at(day), ...fields });
const refund = (saleId: string, day: string, amount: number) =>
  insert("returns", { sale_id: saleId, user_id: "cashier-1", total_refunded: amount, reason: "damaged", created_at: at(day, 12) });

async function closeOf(day: string, accounts = new Map<string, string>()) {
  return aggregateDailyClose(await getDailyCloseData(day), accounts);
}

describe.each(ENGINES)("the daily close on the %s engine", (engine) => {
  beforeEach(async () => {
    test = await openShop(engine);
  });

  it("books a split sale by its parts and takes a refund off each part by its share", async () => {
    const mixed = await sale("2024-03-10", {
      total_amount: 10000,
      payment_method: "mixed",
      payment_details: JSON.stringify({ splits: [{ method: "cash", amount: 6000 }, { method: "card", amount: 4000, accountId: "acc-a" }] }),
    });
    await refund(mixed, "2024-03-10", 5000);
    await sale("2024-03-10", { total_amount: 700, payment_method: "card" });
    await sale("2024-03-10", { total_amount: 300, payment_method: "mobile", payment_details: JSON.stringify({ accountId: "acc-gone" }) });
    const errors = vi.spyOn(console, "error").mockImplementation(() => undefined);
    await sale("2024-03-10", { total_amount: 50, payment_method: "card", payment_details: "{not json" });

    const { totals, cashRefunds } = await closeOf("2024-03-10", new Map([["acc-a", "Till POS A"]]));
    expect(errors).toHaveBeenCalledTimes(1);
    errors.mockRestore();
    expect({ total: totals.total, refunds: totals.refunds, cash: totals.cash, card: totals.card, transfer: totals.transfer, cashRefunds }).toEqual({
      total: 6050,
      refunds: 5000,
      cash: 3000,
      card: 2750,
      transfer: 300,
      cashRefunds: 3000,
    });
    expect([...totals.cardAccounts.values()]).toEqual([
      { name: "Till POS A", total: 2000 },
      { name: "Uncategorized Card", total: 750 },
    ]);
    expect([...totals.transferAccounts.values()]).toEqual([{ name: "Unknown Account", total: 300 }]);
  });

  it("takes a refund of an earlier day's sale off today's takings but not off today's tax", async () => {
    const yesterday = await sale("2024-03-09", { total_amount: 1075, tax_amount: 75 });
    await refund(yesterday, "2024-03-10", 1075);
    const today = await sale("2024-03-10", { total_amount: 2150, tax_amount: 150 });
    await insert("sale_items", { sale_id: today, product_id: "p-1", quantity: 2, unit_price: 1075, total_price: 2150, cost_price: 600 });
    const close = await closeOf("2024-03-10");
    expect([close.totals.total, close.totals.refunds, close.tax, close.cashRefunds]).toEqual([1075, 1075, 150, 1075]);
  });

  it("estimates the day's profit and the cash that should be in the drawer", async () => {
    const cash = await sale("2024-03-10", {
      total_amount: 1075,
      tax_amount: 75,
      payment_details: JSON.stringify({ spot_sourcing: [{ payment_source: "till_drawer", unit_cost: 100, quantity: 2 }, { payment_source: "owner_pocket", unit_cost: 999 }] }),
    });
    const zinc = await addProduct("zinc");
    await insert("sale_items", { sale_id: cash, product_id: zinc, quantity: 3, unit_price: 358.33, total_price: 1075, cost_price: 200 });
    await insert("expenses", { category: "Utilities", amount: 150, date: "2024-03-10", payment_method: "Cash" });
    await insert("expenses", { category: SPOT_SOURCING_EXPENSE_CATEGORY, amount: 200, date: "2024-03-10", payment_method: "cash" });
    await insert("expenses", { category: "Rent", amount: 93000, date: "2024-02-01", payment_method: "Bank Transfer", covers_months: 3 });

    const close = await closeOf("2024-03-10");
    const profit = buildProfitBreakdown({ grossSales: close.grossSales, refunds: close.totals.refunds, tax: close.tax, costOfGoods: close.costOfGoods, resellerPayouts: close.resellerPayouts });
    expect(profit.total.toFixed(2)).toBe("400.00");
    expect(profit.lines.map((line) => line.label)).not.toContain("Reseller commission paid out");

    // Cash paid out counts the stock-sourcing payout in full; the day's share of the quarter's rent is 31,000 / 31.
    const cashExpenses = await getCashExpensesForDate("2024-03-10");
    const dayExpenses = await getExpensesAttributableToDate("2024-03-10");
    expect([cashExpenses, dayExpenses]).toEqual([350, 1150]);
    const netCash = buildNetCashBreakdown({ cashSales: close.cashSales, cashRefunds: close.cashRefunds, cashExpenses, spotSourcingPayouts: close.spotSourcingPayouts, reportDate: "2024-03-10" });
    expect(netCash.lines.map((line) => [line.label, line.amount])).toEqual([
      ["Cash taken in sales", 1075],
      ["Cash refunded on returns", -0],
      ["Cash expenses paid out", -350],
      ["Spot-sourced stock purchased", -200],
    ]);
    expect(netCash.total).toBe(525);
    const after = buildProfitAfterExpensesBreakdown({ profitBreakdown: profit, dayExpenses, reportDate: "2024-03-10" });
    expect(after.lines.at(-1)).toEqual({ label: "Expenses for this day", amount: -1150, href: "/expenses?from=2024-03-10&to=2024-03-10" });
    expect(after.total).toBeCloseTo(-750, 6);
    expect(topProducts((await getDailyCloseData("2024-03-10")).itemsToday)).toEqual([{ name: "zinc", quantity: 3, revenue: 1075 }]);
  });
});

describe("the daily close spreadsheet", () => {
  const totals = {
    cash: 3000,
    card: 2000,
    transfer: 0,
    credit: 0,
    other: 0,
    total: 5000,
    refunds: 5000,
    cardAccounts: new Map([["acc-a", { name: "Till POS A", total: 2000 }]]),
    transferAccounts: new Map(),
  };
  const csv = (profits: { before: number; after: number } | null) =>
    dailyCloseCsv({ totals, cashExpenses: 150, netCash: 2850, profits, topProducts: [{ name: "x", shownName: '=HYPERLINK("a,b")', quantity: 2, revenue: 1000.5 }], generated: "11/03/2024" }).split("\n");

  it("writes the figures as plain numbers, the names guarded and quoted, and profit rows only when shown", () => {
    const shown = csv({ before: 400, after: -750.456 });
    expect(shown.slice(0, 10)).toEqual([
      "Daily Close Report,Generated: 11/03/2024",
      "Total Net Sales,5000",
      "Total Refunds,5000",
      "Cash Expected (gross),3000",
      "Cash Expenses Paid Out,150",
      "Net Cash Expected,2850",
      "Transfer / Mobile,0",
      "Profit before expenses (Est.),400",
      "Profit after expenses (Est.),-750.46",
      "",
    ]);
    expect(shown).toContain("  - Till POS A,2000");
    expect(shown).not.toContain("Other (uncategorized),0");
    expect(shown.at(-1)).toBe(`"'=HYPERLINK(""a,b"")",2,1000.5`);
    expect(csv(null).join("\n")).not.toContain("Profit");
    expect(dailyCloseCsvName(new Date("2024-03-11T23:30:00.000Z"))).toBe("Daily_Close_Report_2024-03-11.csv");
  });
});
