import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { execute, query } from "@/data/db";
import { ENGINES, type TestDatabase } from "@/data/testing/test-database";
import { insert, softDelete } from "@/data/writes";
import { getBatchDeficits, getBatchesForProduct, getStockOverviewData, recomputeBatchQuantities, recordSaleItemStock } from ".";
import { utcDate } from "./fefo";
import { movementChange } from "./ledger";
import { addProduct, batchQuantity, closeShop, daysFromToday, movementsOf, openSale, openShop, receiveBatch, STORE_ID } from "./test-fixtures";

let test: TestDatabase | undefined;
afterEach(() => closeShop(test));

const sell = (saleId: string, productId: string, quantity: number, extra: { costPrice?: number; owed?: boolean } = {}) =>
  recordSaleItemStock({
    saleId,
    productId,
    quantity,
    unitPrice: 500,
    costPrice: extra.costPrice ?? 100,
    subtotal: 500 * quantity,
    cashierId: "cashier-1",
    correlationId: saleId,
    recordShortfallAsOwed: extra.owed ?? false,
  });

describe.each(ENGINES)("stock ledger on the %s engine", (engine) => {
  let productId: string;
  beforeEach(async () => {
    test = await openShop(engine);
    productId = await addProduct("Amoxicillin");
  });

  it("splits a sale over batches first expiry first", async () => {
    const a = await receiveBatch(productId, { units: 3, expiry: daysFromToday(30) });
    const b = await receiveBatch(productId, { units: 10, expiry: null });
    await openSale("S1");
    const lineId = await sell("S1", productId, 5);

    const [line] = await query<{ stock_batch_id: string }>("SELECT stock_batch_id FROM sale_items WHERE id = ?", [lineId]);
    expect(line.stock_batch_id).toBe(a);
    const split = await query<{ stock_batch_id: string; quantity: number }>(
      "SELECT stock_batch_id, quantity FROM sale_item_batches WHERE sale_item_id = ? ORDER BY rowid",
      [lineId],
    );
    expect(split.map((r) => [r.stock_batch_id, Number(r.quantity)])).toEqual([[a, 3], [b, 2]]);
    const sales = await movementsOf("S1");
    expect(sales.map((m) => [m.stock_batch_id, Number(m.quantity), m.reason])).toEqual([
      [a, -3, "Customer sale"],
      [b, -2, "Customer sale"],
    ]);
    expect([await batchQuantity(a), await batchQuantity(b)]).toEqual([0, 8]);
    // The batch updates went through the record writes: queued in the same transaction as the sale.
    const queued = await query("SELECT * FROM _sync_queue WHERE table_name = 'stock_batches' AND record_id = ?", [a]);
    expect(queued.length).toBeGreaterThan(0);
  });

  it("orders sellable batches dated first, then undated (NULL or empty) by age, and drops today's expiry", async () => {
    const undatedNew = await receiveBatch(productId, { units: 1, expiry: null, createdAt: "2026-03-01T00:00:00.000Z" });
    const emptyOld = await receiveBatch(productId, { units: 1, expiry: "", createdAt: "2026-01-01T00:00:00.000Z" });
    const late = await receiveBatch(productId, { units: 1, expiry: daysFromToday(400) });
    const earlyNew = await receiveBatch(productId, { units: 1, expiry: daysFromToday(20), createdAt: "2026-02-01T00:00:00.000Z" });
    const earlyOld = await receiveBatch(productId, { units: 1, expiry: daysFromToday(20), createdAt: "2026-01-15T00:00:00.000Z" });
    await receiveBatch(productId, { units: 1, expiry: utcDate() });
    await receiveBatch(productId, { units: 1, expiry: daysFromToday(-3) });
    await receiveBatch(productId, { units: 0, expiry: null });

    const order = (await getBatchesForProduct(productId)).map((b) => b.id);
    expect(order).toEqual([earlyOld, earlyNew, late, emptyOld, undatedNew]);
  });

  it("moves a batch with incomplete history by exactly each change", async () => {
    // A pulled batch: stored at 5 with none of its movements on this device.
    await execute("INSERT INTO stock_batches (id, product_id, quantity, cost_price, is_active, store_id, _deleted) VALUES ('pulled', ?, 5, 100, 1, ?, 0)", [
      productId,
      STORE_ID,
    ]);
    await openSale("S1");
    await sell("S1", productId, 2);
    expect(await batchQuantity("pulled")).toBe(3);
    await insert("stock_movements", { stock_batch_id: "pulled", product_id: productId, movement_type: "purchase", quantity: 10 });
    expect(await batchQuantity("pulled")).toBe(13);
  });

  it("floors a withdrawn receipt at 0 and reports the deficit it leaves", async () => {
    const batch = await receiveBatch(productId, { units: 10 });
    await openSale("S1");
    await sell("S1", productId, 4);
    expect(await batchQuantity(batch)).toBe(6);
    const [purchase] = await query<{ id: string }>("SELECT id FROM stock_movements WHERE stock_batch_id = ? AND movement_type = 'purchase'", [batch]);
    await softDelete("stock_movements", purchase.id);

    expect(await batchQuantity(batch)).toBe(0);
    const deficits = await getBatchDeficits();
    expect(deficits).toMatchObject([{ batchId: batch, productId, productName: "amoxicillin", deficit: 4 }]);
  });

  it("writes a movement without a batch, or naming a missing one, and changes no batch", async () => {
    const batch = await receiveBatch(productId, { units: 4 });
    await insert("stock_movements", { stock_batch_id: null, product_id: productId, movement_type: "adjustment", quantity: -2 });
    await insert("stock_movements", { stock_batch_id: "no-such-batch", product_id: productId, movement_type: "adjustment", quantity: -2 });
    expect(await batchQuantity(batch)).toBe(4);
    const [count] = await query<{ n: number }>("SELECT COUNT(*) AS n FROM stock_movements WHERE product_id = ?", [productId]);
    expect(Number(count.n)).toBe(3);
  });

  it("recomputes pulled batches with a plain statement that queues nothing", async () => {
    const batch = await receiveBatch(productId, { units: 4 });
    // A pulled movement stored as the pull stores it, then its batch recomputed for it.
    await execute(
      "INSERT INTO stock_movements (id, stock_batch_id, product_id, movement_type, quantity, _deleted) VALUES ('pulled-m', ?, ?, 'sale', -3, 0)",
      [batch, productId],
    );
    const queuedBefore = (await query("SELECT id FROM _sync_queue")).length;
    await recomputeBatchQuantities(new Map([[batch, movementChange(-3)]]));
    expect(await batchQuantity(batch)).toBe(1);
    expect((await query("SELECT id FROM _sync_queue")).length).toBe(queuedBefore);
  });

  it("makes a SALE batch of today's UTC date for a product with none, and oversells the line on it", async () => {
    await openSale("S1");
    await sell("S1", productId, 3, { costPrice: 70 });
    const [batch] = await query<{ id: string; batch_number: string; cost_price: number; quantity: number; expiry_date: string | null; store_id: string }>(
      "SELECT * FROM stock_batches WHERE product_id = ?",
      [productId],
    );
    expect(batch).toMatchObject({ batch_number: `SALE-${utcDate()}`, expiry_date: null, store_id: STORE_ID });
    expect(Number(batch.cost_price)).toBe(70);
    expect(Number(batch.quantity)).toBe(0);
    expect((await movementsOf("S1")).map((m) => [Number(m.quantity), m.reason])).toEqual([
      [-3, "Customer sale (oversold — insufficient batch stock)"],
    ]);
  });

  it("sums the overview from live active batches with their weighted cost", async () => {
    await receiveBatch(productId, { units: 2, cost: 100, expiry: daysFromToday(10) });
    await receiveBatch(productId, { units: 6, cost: 60, expiry: daysFromToday(90) });
    const [row] = await getStockOverviewData();
    expect(row).toMatchObject({ id: productId, product_name: "amoxicillin", expiry_date: daysFromToday(10) });
    expect(Number(row.quantity)).toBe(8);
    expect(Number(row.cost_price)).toBe(70);
  });
});
