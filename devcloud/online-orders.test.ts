// @vitest-environment jsdom
// Fulfilling a web-shop order against the stand-in: one local sale that takes stock first expiry
// first at the weighted cost, then the cloud told; a repeat after a failed cloud call only repeats
// that call; a product without batches is sold at its last purchase cost.
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { execute, query, setCurrentUser } from "../frontend/data/db";
import type { TestDatabase } from "../frontend/data/testing/test-database";
import { findStockGaps, fulfilOnlineOrder, type OnlineOrder } from "../frontend/shell/feeds/online-orders";
import { connectStockLedger } from "../frontend/stock";
import { addProduct, batchQuantity, receiveBatch } from "../frontend/stock/test-fixtures";
import { closeOwnerTill, openOwnerTill } from "./sync-testing";
import { type signedInOwner, useDevCloud } from "./testing";

const served = useDevCloud();
let db: TestDatabase;
let owner: ReturnType<typeof signedInOwner>;

beforeEach(async () => {
  ({ db, owner } = await openOwnerTill(served.cloud, "browser"));
  connectStockLedger();
  setCurrentUser({ id: owner.user.id });
  await execute("INSERT INTO stores (id, name) VALUES (?, 'Main')", [owner.store.id]);
});
afterEach(() => {
  closeOwnerTill(db);
  setCurrentUser(null);
});

const orderFor = (id: string, productId: string, quantity: number, unitPrice: number): OnlineOrder => ({
  id,
  customer_name: "Ada",
  customer_phone: "0803",
  customer_address: null,
  created_at: "2026-03-01T10:00:00Z",
  order_status: "pending",
  payment_method: "transfer",
  total_amount: quantity * unitPrice,
  items: [{ id: "i1", product_id: productId, product: { name: "P" }, quantity, unit_price: unitPrice, subtotal: quantity * unitPrice }],
});

const context = () => ({ storeId: owner.store.id, cashierId: owner.user.id, recordShortfallAsOwed: false });
const onlineSales = () =>
  query("SELECT transaction_number, subtotal, total_amount, amount_paid, change_given, payment_status, notes FROM sales WHERE transaction_number LIKE 'ONL-%'");

describe("fulfilling an online order", () => {
  it("records one sale at the weighted cost, takes the first expiry first and tells the cloud", async () => {
    const product = await addProduct("p");
    const x = await receiveBatch(product, { units: 5, cost: 300, expiry: "2030-01-01" });
    const y = await receiveBatch(product, { units: 5, cost: 360, expiry: "2031-01-01" });
    const order = orderFor("ord1", product, 2, 500);
    served.cloud.test.seedOnlineOrder(owner.store.id, { ...order });
    expect(await findStockGaps(order)).toEqual([]);

    served.cloud.test.addFault({ kind: "status", status: 500, path: "/app/online-orders/ord1/fulfill", count: 1, body: { message: "Server Error" } });
    await expect(fulfilOnlineOrder(order, context())).rejects.toThrow();
    expect(await onlineSales()).toEqual([
      { transaction_number: "ONL-ord1", subtotal: 1000, total_amount: 1000, amount_paid: 1000, change_given: 0, payment_status: "completed", notes: "Online order - Ada" },
    ]);
    const [line] = await query<{ cost_price: number }>("SELECT cost_price FROM sale_items");
    expect(line.cost_price).toBe(330);
    expect([await batchQuantity(x), await batchQuantity(y)]).toEqual([3, 5]);
    const [sale] = await query<{ id: string }>("SELECT id FROM sales");
    const correlations = await query(
      `SELECT DISTINCT correlation_id AS id FROM audit_logs
        WHERE table_name IN ('sales', 'sale_items') OR record_id IN (SELECT id FROM stock_movements WHERE movement_type = 'sale')`,
    );
    expect(correlations).toEqual([{ id: sale.id }]);

    // The repeat only repeats the cloud call.
    await fulfilOnlineOrder(order, context());
    expect(await onlineSales()).toHaveLength(1);
    expect([await batchQuantity(x), await batchQuantity(y)]).toEqual([3, 5]);
    expect(served.cloud.test.onlineOrderFulfilments().filter((f) => f.orderId === "ord1")).toEqual([{ orderId: "ord1", body: { status: "fulfilled", payment_confirmed: true } }]);
  });

  it("names the gaps, and sells a product without batches at its last purchase cost", async () => {
    const product = await addProduct("q");
    await receiveBatch(product, { units: 1, cost: 200, expiry: "2020-01-01" }); // expired: not sellable
    const order = orderFor("ord2", product, 2, 500);
    expect(await findStockGaps(order)).toEqual([{ productId: product, productName: "P", requested: 2, available: 0 }]);
    served.cloud.test.seedOnlineOrder(owner.store.id, { ...order });
    await fulfilOnlineOrder(order, context());
    const [line] = await query<{ cost_price: number }>("SELECT cost_price FROM sale_items");
    expect(line.cost_price).toBe(200);
  });
});
