import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { execute } from "@/data/db";
import type { TestDatabase } from "@/data/testing/test-database";
import { ENGINES } from "@/data/testing/test-database";
import { insert } from "@/data/writes";
import { closeShop, openShop } from "@/stock/test-fixtures";
import { getSmoothedMonthlyExpenses, getStockLossTotal, SPOT_SOURCING_EXPENSE_CATEGORY, toQueryRange } from "./expense-spread";
import { at, seedShop } from "./report-fixture";
import { buildReportCsv, buildReportPdfInput, getReportRows, reportFileName } from "./report-export";
import { getReportNote, PROFIT_LOSS_FILTERED_NOTE, reportList, type ReportId } from "./report-registry";
import { compareReportCells, countText, findReportSale, hintText } from "./report-view-rules";
import { resolveReportsTab } from "./reports-tab";
import { formatDownloadSize, getRecentDownloads, recordRecentDownload } from "./recent-downloads";

let test: TestDatabase | undefined;
afterEach(() => closeShop(test));

const YEAR_2024 = toQueryRange({ from: "2024-01-01", to: "2024-12-31" });
const rowsOf = (id: ReportId, filters = {}, uppercase = true) => getReportRows(id, YEAR_2024.from, YEAR_2024.to, filters, uppercase);

describe.each(ENGINES)("the reports on the %s engine", (engine) => {
  let shop: Awaited<ReturnType<typeof seedShop>>;
  beforeEach(async () => {
    test = await openShop(engine);
    shop = await seedShop();
  });

  it("closes each month with refunds in their own month without tax and the rent spread over its year", async () => {
    const months = await rowsOf("profit-loss");
    expect(months.slice(0, 3)).toEqual([
      { Month: "2024-01", Revenue: "1000.00", COGS: "600.00", "Gross Profit": "400.00", Expenses: "10000.00", "Net Profit": "-9600.00", "Margin %": "-960.0%" },
      { Month: "2024-02", Revenue: "-200.00", COGS: "-120.00", "Gross Profit": "-80.00", Expenses: "10000.00", "Net Profit": "-10080.00", "Margin %": "0%" },
      { Month: "2024-03", Revenue: "0.00", COGS: "0.00", "Gross Profit": "0.00", Expenses: "13000.00", "Net Profit": "-13000.00", "Margin %": "0%" },
    ]);
    expect(months.slice(3).map((row) => [row.Month, row.Expenses])).toEqual(
      ["04", "05", "06", "07", "08", "09", "10", "11", "12"].map((month) => [`2024-${month}`, "10000.00"]),
    );
    const byStaff = await rowsOf("profit-loss", { staffId: "cashier-1" });
    expect(byStaff.map((row) => [row.Month, row.Revenue, row.Expenses, row["Margin %"]])).toEqual([
      ["2024-01", "1000.00", "0.00", "40.0%"],
      ["2024-02", "-200.00", "0.00", "0%"],
    ]);
    expect(await rowsOf("profit-loss", { paymentMethod: "card" })).toEqual([]);
  });

  it("falls back to the sale's line cost for a returned unit that no movement put back", async () => {
    await execute("UPDATE stock_movements SET _deleted = 1 WHERE movement_type = 'return'");
    const [, february] = await rowsOf("profit-loss");
    expect([february.COGS, february["Gross Profit"]]).toEqual(["-120.00", "-80.00"]);
  });

  it("lists sales with their refunds, sellers by revenue, and expenses at full amount on their dates", async () => {
    const [sale, ...others] = await rowsOf("sales");
    expect(others).toEqual([]);
    expect(sale).toMatchObject({ "Transaction #": "TXN-S1", Date: "10/01/2024", Customer: "Walk-in", Cashier: "Ada Obi", Total: 1075, Refunded: 215, "Net Total": 860 });
    expect(await rowsOf("sales", { staffId: "someone-else" })).toEqual([]);

    expect(await rowsOf("top_sellers")).toEqual([{ Product: "PARACETAMOL", Category: "ANALGESICS", "Qty Sold": 5, Revenue: 1000, "Avg Price": "200.00" }]);
    expect((await rowsOf("top_sellers", {}, false))[0]).toMatchObject({ Product: "Paracetamol", Category: "Analgesics" });

    const expenses = await rowsOf("expenses");
    expect(expenses.map((row) => [row.Date, row.Category, row.Amount])).toEqual([
      ["10/03/2024", "Utilities", 3000],
      ["15/01/2024", "Rent", 120000],
      ["10/01/2024", SPOT_SOURCING_EXPENSE_CATEGORY, 5000],
    ]);
  });

  it("values the stock per product and totals each customer's spending after refunds", async () => {
    const stock = await rowsOf("stock_batches");
    expect(stock.map((row) => [row.Product, row["Stock Qty"], row["Cost Price"], row["Stock Value"], row["Nearest Expiry"]])).toEqual([
      ["PARACETAMOL", 11, 120, 1320, "31/01/2026"],
      ["ZINC SYRUP", 0, null, 0, "30/06/2025"],
    ]);
    const customers = await rowsOf("customers");
    expect(customers.map((row) => [row.Name, row["Total Purchases"], row["Total Spent"], row["Last Purchase"]])).toEqual([
      ["Bola Ade", 1, 400, "20/12/2023"],
      ["=cmd", 0, 0, null],
    ]);
  });

  it("counts written-off stock by its loss reasons, alone or with a note, within the range", async () => {
    const writeOff = (reason: string, quantity: number, day = "2024-03-01", type = "adjustment") =>
      insert("stock_movements", { stock_batch_id: shop.batch, product_id: shop.product, movement_type: type, quantity, unit_cost: 120, total_cost: 120 * quantity, reason, movement_date: at(day) });
    await writeOff("Damage", -1);
    await writeOff("Loss — left in the sun", -2);
    await writeOff("Damaged shelf", -4);
    await writeOff("Damage", -8, "2024-05-01");
    await writeOff("Damage", -16, "2024-03-02", "sale");
    const march = toQueryRange({ from: "2024-03-01", to: "2024-03-31" }) as { from: string; to: string };
    expect(await getStockLossTotal(march)).toBe(360);
  });

  it("spreads the rent into the months of a range and clips the first and last", async () => {
    const range = toQueryRange({ from: "2024-02-15", to: "2024-04-14" });
    const months = await getSmoothedMonthlyExpenses(range.from, range.to);
    expect([...months.keys()]).toEqual(["2024-02", "2024-03", "2024-04"]);
    expect(months.get("2024-02")).toBeCloseTo((10000 * 15) / 29, 6);
    expect(months.get("2024-03")).toBeCloseTo(13000, 6);
    expect(months.get("2024-04")).toBeCloseTo((10000 * 14) / 30, 6);
  });

  it("finds the sale behind a sales row by its number in the active store, and says when none or the read fails", async () => {
    expect(await findReportSale("TXN-S1")).toMatchObject({ sale: { transaction_number: "TXN-S1", total_amount: 1075 } });
    expect(await findReportSale("TXN-NONE")).toEqual({ title: "Sale not found", description: "No sale matches TXN-NONE on this device." });
    await execute("UPDATE sales SET store_id = 'store-2' WHERE transaction_number = 'TXN-S1'");
    expect(await findReportSale("TXN-S1")).toMatchObject({ title: "Sale not found" });
    await execute("ALTER TABLE sales RENAME TO sales_gone");
    const errors = vi.spyOn(console, "error").mockImplementation(() => undefined);
    expect(await findReportSale("TXN-S1")).toEqual({ title: "Couldn't open this sale", description: "Something went wrong reading its items." });
    expect(errors).toHaveBeenCalled();
    errors.mockRestore();
  });

  it("writes the CSV: the filtered P&L's note line first, LF line ends, quoting and the formula guard", async () => {
    const filters = { staffId: "cashier-1" };
    const csv = buildReportCsv("profit-loss", await rowsOf("profit-loss", filters), filters).split("\n");
    expect(csv.slice(0, 4)).toEqual([`"${PROFIT_LOSS_FILTERED_NOTE}"`, "", "Month,Revenue,COGS,Gross Profit,Expenses,Net Profit,Margin %", "2024-01,1000.00,600.00,400.00,0.00,400.00,40.0%"]);
    const customers = buildReportCsv("customers", await rowsOf("customers"), {}).split("\n");
    expect(customers[2]).toMatch(/^'=cmd,0802,,/);
    const expenses = buildReportCsv("expenses", await rowsOf("expenses"), {}).split("\n");
    expect(expenses[1]).toBe("10/03/2024,Utilities,Power,'=Grid,3000,cash,U-3");
    expect(buildReportCsv("profit-loss", [{ Month: "2024-05", "Net Profit": "-1200.50", "Margin %": "0%" }], {}).split("\n")[1]).toBe("2024-05,,,,,-1200.50,0%");
  });
});

describe("the report registry and its files", () => {
  it("lists the six reports in order and notes only a filtered P&L", () => {
    expect(reportList.map((report) => report.id)).toEqual(["sales", "stock_batches", "profit-loss", "customers", "expenses", "top_sellers"]);
    expect([getReportNote("profit-loss", { paymentMethod: "cash" }), getReportNote("profit-loss", {}), getReportNote("sales", { staffId: "x" })]).toEqual([PROFIT_LOSS_FILTERED_NOTE, undefined, undefined]);
  });

  it("names files by today's UTC date and gives a dated report its range as subtitle", () => {
    const lateEvening = new Date("2024-03-05T23:30:00.000Z");
    expect([reportFileName("profit-loss", "csv", lateEvening), reportFileName("stock_batches", "pdf", lateEvening)]).toEqual(["ProfitLoss_2024-03-05.csv", "Inventory_Valuation_Report_2024-03-05.pdf"]);
    const march = toQueryRange({ from: "2024-03-01", to: "2024-03-31" });
    const sales = buildReportPdfInput("sales", [], march, {}, "");
    expect([sales.storeName, sales.title, sales.subtitle, sales.columnFlex?.length]).toEqual(["Store", "Sales Report", "01/03/2024 \u2013 31/03/2024", 12]);
    expect(buildReportPdfInput("stock_batches", [], march, {}, "Corner").subtitle).toBeUndefined();
  });

  it.each([
    ["Africa/Lagos", "2024-03-05", "2024-03-04T23:00:00.000Z", "2024-03-05T22:59:59.999Z"],
    ["Europe/London", "2024-03-31", "2024-03-31T00:00:00.000Z", "2024-03-31T22:59:59.999Z"],
    ["Europe/London", "2024-10-27", "2024-10-26T23:00:00.000Z", "2024-10-27T23:59:59.999Z"],
  ])("turns a one-day range in %s (%s) into its local first and last millisecond", (zone, day, from, to) => {
    const before = process.env.TZ;
    process.env.TZ = zone;
    try {
      expect(toQueryRange({ from: day, to: day })).toEqual({ from, to });
      expect(toQueryRange({ from: day })).toEqual({ from, to: undefined });
    } finally {
      process.env.TZ = before;
    }
  });
});

describe("recent downloads", () => {
  const storage = new Map<string, string>();
  beforeEach(() => {
    storage.clear();
    const localStorage = { getItem: (key: string) => storage.get(key) ?? null, setItem: (key: string, value: string) => void storage.set(key, value), removeItem: (key: string) => void storage.delete(key) };
    Object.assign(globalThis, { window: { localStorage } });
  });
  afterEach(() => {
    delete (globalThis as { window?: unknown }).window;
  });

  it("keeps the newest ten with their size labels and reads unreadable storage as none", () => {
    for (let index = 1; index <= 11; index += 1) recordRecentDownload(`Sales_Report_${index}.csv`, "Sales Report", index === 11 ? 102401 : 2048);
    const list = getRecentDownloads();
    expect(list).toHaveLength(10);
    expect([list[0].name, list[9].name, list[0].sizeLabel, list[1].sizeLabel]).toEqual(["Sales_Report_11.csv", "Sales_Report_2.csv", "0.10 MB", "2.0 KB"]);
    expect(formatDownloadSize(102400)).toBe("100.0 KB");
    storage.set("klv_recent_downloads", "{not json");
    const errors = console.error;
    console.error = () => undefined;
    try {
      expect(getRecentDownloads()).toEqual([]);
    } finally {
      console.error = errors;
    }
  });
});

describe("the report view and the page's tabs", () => {
  it("sorts dates as dates, number-like cells as numbers before texts, and texts without case", () => {
    const cells = ["15/01/2024", "03/02/2024", "20/12/2023"];
    expect([...cells].sort(compareReportCells)).toEqual(["20/12/2023", "15/01/2024", "03/02/2024"]);
    expect(["b", "10", "TXN-2", "-960.0%", "A", "1,075.00", "2"].sort(compareReportCells)).toEqual(["-960.0%", "2", "10", "1,075.00", "A", "b", "TXN-2"]);
  });

  it("counts rows and tells which filters reload, with the drill-down hint only for sales", () => {
    expect([countText("sales", 1), countText("expenses", 3)]).toEqual([
      "1 row for the selected filters. Click a column header to sort. Click a row to see its items.",
      "3 rows for the selected filters. Click a column header to sort.",
    ]);
    expect([hintText("top_sellers"), hintText("expenses")]).toEqual([
      "Search filters the rows already loaded. Changing the date range, staff or payment method reloads the report.",
      "Search filters the rows already loaded. Changing the date range reloads the report.",
    ]);
  });

  it.each([
    [null, true, "reports"],
    [null, false, "daily_close"],
    ["daily_close", false, "daily_close"],
    ["analytics", true, "analytics"],
    ["analytics", false, "daily_close"],
    ["reports", false, "daily_close"],
    ["settings", true, "reports"],
  ] as const)("tab %s, view_reports %s: shows %s", (asked, seesReports, tab) => expect(resolveReportsTab(asked, seesReports)).toBe(tab));
});
