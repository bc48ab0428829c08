import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { execute } from "@/data/db";
import { ENGINES, type TestDatabase } from "@/data/testing/test-database";
import { insert } from "@/data/writes";
import { getTypeLabel, resolveMovementDisplayType } from "./movement-display";
import { getFastMovers, getLowStockAlerts, getOversoldAlerts, getStockBatchStats, getStockMoM, percentChange } from "./stock-alerts";
import { closeShop, daysFromToday, openShop, receiveBatch, STORE_ID } from "./test-fixtures";

let test: TestDatabase | undefined;
afterEach(() => closeShop(test));

const product = (name: string, reorder: number) => insert("products", { name, selling_price: 500, reorder_level: reorder, is_active: 1 });
const daysAgo = (days: number) => new Date(Date.now() - days * 86_400_000).toISOString();

async function sell(productId: string, quantity: number, at: string) {
  const saleId = await insert("sales", { transaction_number: `T-${Math.random()}`, subtotal: quantity * 500, total_amount: quantity * 500, created_at: at, transaction_date: at });
  await insert("sale_items", { sale_id: saleId, product_id: productId, quantity, unit_price: 500, total_price: quantity * 500 });
}

describe.each(ENGINES)("stock alerts and figures on the %s engine", (engine) => {
  beforeEach(async () => {
    test = await openShop(engine);
  });

  it("counts health figures: an expired batch leaves a product critical, reorder 0 is never low, an undated batch misses its expiry", async () => {
    const expired = await product("amoxil", 10);
    await receiveBatch(expired, { units: 12, expiry: daysFromToday(-1), cost: 50 });
    const unwatched = await product("zinc", 0);
    await receiveBatch(unwatched, { units: 0, expiry: daysFromToday(10) });
    const low = await product("vitamin c", 10);
    await receiveBatch(low, { units: 4, expiry: "", cost: 100 });
    await receiveBatch(low, { units: 3, expiry: daysFromToday(30), cost: 100 });

    expect(await getStockBatchStats(90)).toEqual({
      total_products: 3,
      active_products: 3,
      low_stock_count: 1,
      critical_stock_count: 1,
      expiring_soon_count: 2,
      expired_count: 1,
      missing_expiry_count: 1,
      total_stock_batch_value: 12 * 50 + 7 * 100,
      active_categories: 0,
    });
    expect(await getLowStockAlerts()).toEqual([
      { product: "amoxil", quantity: 0, threshold: 10, baseUnit: "Unit" },
      { product: "vitamin c", quantity: 7, threshold: 10, baseUnit: "Unit" },
    ]);
  });

  it("reports oversold products only once the movement log is complete", async () => {
    const id = await product("panadol", 0);
    const batch = await receiveBatch(id, { units: 2 });
    await insert("stock_movements", { stock_batch_id: batch, product_id: id, movement_type: "sale", quantity: -5, unit_cost: 100, movement_date: daysAgo(0) });
    expect(await getOversoldAlerts()).toEqual([]);
    await execute("INSERT INTO _sync_state (store_id, table_name, last_synced_at, server_cursor) VALUES (?, 'stock_movements', ?, NULL)", [STORE_ID, daysAgo(0)]);
    expect(await getOversoldAlerts()).toEqual([{ product: "panadol", quantity: 3, movementDate: expect.any(String) }]);
  });

  it("ranks fast movers by net units against the week before", async () => {
    const a = await product("a", 0);
    const b = await product("b", 0);
    await sell(a, 8, daysAgo(1));
    await sell(b, 8, daysAgo(2));
    await sell(b, 10, daysAgo(9));
    const { items } = await getFastMovers(7);
    expect(items.map((item) => [item.name, item.soldQuantity, item.prevQuantity, item.percentageChange])).toEqual([
      ["a", 8, 0, 100],
      ["b", 8, 10, -20],
    ]);
  });

  it("gives the stock value against 30 days ago from the movements since", async () => {
    const id = await product("a", 0);
    const batch = await receiveBatch(id, { units: 10, cost: 100 });
    // Received today: the value went from nothing to 1000.
    expect(await getStockMoM()).toEqual({ currentValue: 1000, previousValue: 0, percentChange: 100 });
    // Nothing moved within the window: no change.
    expect(await getStockMoM(new Date(Date.now() + 40 * 86_400_000))).toEqual({ currentValue: 1000, previousValue: 1000, percentChange: 0 });
    await insert("stock_movements", { stock_batch_id: batch, product_id: id, movement_type: "adjustment", quantity: -5, unit_cost: 100, movement_date: daysAgo(0) });
    expect(await getStockMoM()).toMatchObject({ currentValue: 500, previousValue: 0 });
  });
});

describe("percentChange", () => {
  it.each([
    [8, 0, 100],
    [0, 0, 0],
    [8, 10, -20],
    [15, 10, 50],
  ])("%d against %d is %d", (current, previous, expected) => expect(percentChange(current, previous)).toBe(expected));
});

describe("movement display types", () => {
  it.each([
    [{ movement_type: "sale" }, "Sale"],
    [{ movement_type: "restock" }, "Purchase"],
    [{ movement_type: "transfer_out" }, "Transfer Out"],
    [{ movement_type: "adjustment", reference_type: "import" }, "Bulk Import"],
    [{ movement_type: "adjustment", reason: "Bulk import stock update — sheet 2" }, "Bulk Import"],
    [{ movement_type: "adjustment", reference_type: "backorder_settlement" }, "Stock settled"],
    [{ movement_type: null }, "Adjustment"],
    [{ movement_type: "damaged" }, "Damaged"],
  ])("%j reads %s", (movement, label) => expect(getTypeLabel(resolveMovementDisplayType(movement))).toBe(label));
});
