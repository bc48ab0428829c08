import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { ENGINES, type TestDatabase } from "@/data/testing/test-database";
import { insert, softDelete } from "@/data/writes";
import { seedShop } from "@/reports/report-fixture";
import { closeShop, openShop, STORE_ID } from "@/stock/test-fixtures";
import { computeAnalyticsPeriod } from "./analytics-period";
import { biChange, deriveBIFigures } from "./bi-figures";
import { getBIMetrics } from "./bi-metrics";
import { buildChartMonths, getAdvancedMonthlySalesData } from "./monthly-sales";
import { getPurchasePatterns, patternRows } from "./purchase-patterns";

let test: TestDatabase | undefined;
afterEach(() => closeShop(test));

const atLocal = (local: string) => new Date(local).toISOString();
const YEAR_2024 = computeAnalyticsPeriod({ dateRange: { from: "2024-01-01", to: "2024-12-31" } }, new Date("2025-06-01T12:00:00Z"));

describe("the analysis period and its change rule", () => {
  it("covers 31 local days by default ranges and puts the previous period just before it", () => {
    const period = computeAnalyticsPeriod({ dateRange: { from: "2024-03-01", to: "2024-03-31" } }, new Date("2024-06-01T00:00:00Z"));
    expect(period.start).toBe("2024-02-29T23:00:00.000Z");
    expect(period.end).toBe("2024-03-31T22:59:59.999Z");
    expect(new Date(period.start).getTime() - new Date(period.previousStart).getTime()).toBe(31 * 86_400_000 - 1);
    expect(computeAnalyticsPeriod({ dateRange: { from: "2024-03-01", to: "2030-01-01" } }, new Date("2024-06-01T00:00:00Z")).queryEnd).toBe("2024-06-01T00:00:00.000Z");
  });

  it.each([
    [500, 0, 100],
    [0, 0, 0],
    [2500, 2000, 25],
    [1990, 2000, -0.5],
  ])("change(%d, %d) is %d", (current, previous, expected) => expect(biChange(current, previous)).toBe(expected));

  it("charts the last 24 months of a longer range, labelled by month and year", () => {
    const months = buildChartMonths(atLocal("2023-03-01T00:00:00"), atLocal("2025-05-31T23:59:59"), { rawMonthlyData: [], rawMonthlyReturns: [], rawExpenseData: [] });
    expect(months).toHaveLength(24);
    expect([months[0].month, months[23].month]).toEqual(["Jun 23", "May 25"]);
  });
});

describe.each(ENGINES)("the analysis queries on the %s engine", (engine) => {
  beforeEach(async () => {
    test = await openShop(engine);
  });

  it("states the year's profit and loss: refunds without their tax, returned cost from the restock, spread rent, no sourcing payouts", async () => {
    await seedShop();
    const metrics = await getBIMetrics(YEAR_2024.start, YEAR_2024.previousStart, { dateRange: {} }, YEAR_2024.queryEnd);
    const figures = deriveBIFigures(metrics);
    expect(figures).toMatchObject({ netSales: 800, costOfGoods: 480, grossProfit: 320, expenses: 123_000, netProfit: -122_680, transactions: 1 });
    expect(metrics.topSellingByRevenue).toEqual([{ name: "paracetamol", sales: 1000, units: 5, category: "analgesics" }]);

    const monthly = await getAdvancedMonthlySalesData(YEAR_2024.start, YEAR_2024.queryEnd, { dateRange: {} });
    const chart = buildChartMonths(YEAR_2024.start, YEAR_2024.end, monthly);
    expect(chart.slice(0, 3)).toEqual([
      { month: "Jan 24", revenue: 1000, grossProfit: 400, expenses: 10_000, profit: -9_600, transactions: 1 },
      { month: "Feb 24", revenue: -200, grossProfit: -80, expenses: 10_000, profit: -10_080, transactions: 0 },
      { month: "Mar 24", revenue: 0, grossProfit: 0, expenses: 13_000, profit: -13_000, transactions: 0 },
    ]);
    expect(chart.slice(3).every((month) => month.expenses === 10_000)).toBe(true);
  });

  it("follows a staff filter in the takings and the monthly expenses but not in the statement's expenses", async () => {
    await seedShop();
    const filters = { dateRange: {}, staffId: "someone-else" };
    const figures = deriveBIFigures(await getBIMetrics(YEAR_2024.start, YEAR_2024.previousStart, filters, YEAR_2024.queryEnd));
    expect(figures).toMatchObject({ netSales: 0, expenses: 123_000 });
    expect((await getAdvancedMonthlySalesData(YEAR_2024.start, YEAR_2024.queryEnd, filters)).rawExpenseData).toEqual([]);
  });

  it("still names a deleted product among the period's sellers", async () => {
    const { product } = await seedShop();
    await softDelete("products", product);
    const metrics = await getBIMetrics(YEAR_2024.start, YEAR_2024.previousStart, { dateRange: {} }, YEAR_2024.queryEnd);
    expect(metrics.productPerformance.map((row) => [row.name, row.revenue, row.units, row.cost])).toEqual([["paracetamol", 1000, 5, 600]]);
  });

  it("puts each sale in the time slot of its local hour", async () => {
    for (const time of ["05:59", "06:00", "21:59", "22:00"]) {
      await insert("sales", { transaction_number: `T-${time}`, subtotal: 100, total_amount: 100, payment_method: "cash", transaction_date: atLocal(`2024-05-02T${time}:00`), store_id: STORE_ID });
    }
    const rows = patternRows(await getPurchasePatterns(atLocal("2024-05-01T00:00:00"), { dateRange: {} }));
    expect(rows.map((row) => [row.period, row.transactions])).toEqual([
      ["Night", 2],
      ["Morning", 1],
      ["Evening", 1],
    ]);
    expect(rows[0]).toMatchObject({ averageValue: 100, topCategory: "N/A" });
  });
});
