import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { setCurrentUser } from "@/data/db";
import { ENGINES, type TestDatabase } from "@/data/testing/test-database";
import { insert } from "@/data/writes";
import { closeShop, openShop, receiveBatch } from "@/stock/test-fixtures";
import { changeAgainstYesterday, getDashboardOverviewData } from "./overview-data";

let test: TestDatabase | undefined;
afterEach(() => closeShop(test));

const now = () => new Date().toISOString();
const yesterday = () => new Date(Date.now() - 86_400_000).toISOString();

async function sale(total: number, method: string, at = now(), userId = "cashier-1") {
  return insert("sales", { transaction_number: `T-${Math.random()}`, subtotal: total, total_amount: total, payment_method: method, transaction_date: at, created_at: at, user_id: userId });
}

describe("the change against yesterday", () => {
  it.each([
    [500, 0, { direction: "up", percent: 100 }],
    [0, 0, null],
    [750, 1000, { direction: "down", percent: 25 }],
    [1000, 1000, { direction: "up", percent: 0 }],
  ])("today %d, yesterday %d", (today, before, expected) => expect(changeAgainstYesterday(today, before)).toEqual(expected));
});

describe.each(ENGINES)("the dashboard overview on the %s engine", (engine) => {
  beforeEach(async () => {
    test = await openShop(engine);
  });

  it("sums today's takings by method, a mixed sale only in the total, its return as cash, and yesterday apart", async () => {
    await sale(300, "cash");
    await sale(200, "card");
    await sale(150, "credit");
    const mixed = await sale(400, "mixed");
    await sale(1000, "cash", yesterday());
    await insert("returns", { sale_id: mixed, user_id: "cashier-1", total_refunded: 100, created_at: now() });
    const overview = await getDashboardOverviewData();
    expect(overview.salesToday).toEqual({ total: 1050, count: 4, cash: 300, card: 200, debt: 150 });
    expect(overview.refundsToday).toEqual({ total: 100, cash: 100, card: 0, debt: 0 });
    expect(overview.salesYesterday).toEqual({ total: 1000 });
    expect(overview.refundsYesterday).toEqual({ total: 0 });
  });

  it("keeps other records' movements out of the feed and gives a user without the log only their own rows", async () => {
    const product = await insert("products", { name: "amoxil", selling_price: 500, category_id: "c-1" });
    const batch = await receiveBatch(product, { units: 10 });
    for (const [reference_type, movement_type] of [
      ["sale", "sale"],
      ["return", "return"],
      ["oversell", "sale"],
      [null, "sync_reconciliation"],
      [null, "sync_reconciliation_reversal"],
    ]) {
      await insert("stock_movements", { stock_batch_id: batch, product_id: product, movement_type, reference_type, quantity: -1, movement_date: now() });
    }
    const adjustment = await insert("stock_movements", { stock_batch_id: batch, product_id: product, movement_type: "adjustment", quantity: -2, movement_date: now() });
    await sale(100, "cash", now(), "cashier-1");
    setCurrentUser({ id: "cashier-2" });
    await sale(200, "cash", now(), "cashier-2");
    setCurrentUser({ id: "cashier-1" });

    const everyone = await getDashboardOverviewData();
    const kinds = everyone.recentActivities.map((row) => row.activity_type);
    // The receipt's purchase movement is the purchase order's; only the adjustment is the feed's own.
    expect(everyone.recentActivities.filter((row) => row.activity_type === "stock_movement").map((row) => row.id)).toEqual([adjustment]);
    expect(kinds.filter((kind) => kind === "sale")).toHaveLength(2);
    expect(kinds).toContain("product");
    expect(everyone.activeCategories).toBe(1);

    const own = await getDashboardOverviewData("cashier-2");
    expect(own.recentActivities.map((row) => [row.activity_type, row.total_amount ?? null])).toEqual([["sale", 200]]);
    // The figures stay store-wide.
    expect(own.salesToday.count).toBe(2);
  });
});
