import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { query } from "@/data/db";
import { ENGINES, type TestDatabase } from "@/data/testing/test-database";
import { insert, registerBatchQuantityResolver } from "@/data/writes";
import { getProductStockQuantity, recordReturnDisposition, recordSaleItemStock, restoreReturnedStock } from ".";
import { utcDate } from "./fefo";
import { addProduct, batchQuantity, closeShop, daysFromToday, movementsOf, openSale, openShop, receiveBatch } from "./test-fixtures";

let test: TestDatabase | undefined;
afterEach(() => closeShop(test));

describe.each(ENGINES)("return disposition on the %s engine", (engine) => {
  let productId: string;
  let a: string;
  let b: string;
  let lineId: string;

  /** A sale line of 5: 3 from batch A (expires first), 2 from batch B. */
  beforeEach(async () => {
    test = await openShop(engine);
    productId = await addProduct("Ibuprofen");
    a = await receiveBatch(productId, { units: 3, cost: 40, expiry: daysFromToday(60) });
    b = await receiveBatch(productId, { units: 10, cost: 0, expiry: null });
    await openSale("S1");
    lineId = await recordSaleItemStock({
      saleId: "S1",
      productId,
      quantity: 5,
      unitPrice: 200,
      costPrice: 50,
      subtotal: 1000,
      recordShortfallAsOwed: false,
    });
  });

  async function giveBack(returnId: string, returnQuantity: number, discardQuantity = 0, discardReason?: string) {
    await insert("returns", { id: returnId, sale_id: "S1", user_id: "cashier-1" });
    await recordReturnDisposition({
      saleItemId: lineId,
      legacyStockBatchId: a,
      returnQuantity,
      discardQuantity,
      discardReason,
      productId,
      costPrice: 50,
      returnId,
      saleId: "S1",
      performedBy: "cashier-1",
    });
    return (await movementsOf(returnId)).map((m) => [m.stock_batch_id, m.movement_type, Number(m.quantity), Number(m.unit_cost), m.reason]);
  }

  it("restocks into the batches the units came from and discards the rest without a batch", async () => {
    const before = await getProductStockQuantity(productId);
    expect(await giveBack("R1", 4, 1, "  cracked seal ")).toEqual([
      [a, "return", 3, 40, "Customer return"],
      [null, "adjustment", -1, 50, "Damage — Customer return discarded: cracked seal"],
    ]);
    expect(await getProductStockQuantity(productId)).toBe(before + 3);
    // B's cost is 0, so the second return's restock into B is valued at the line's cost.
    expect(await giveBack("R2", 1)).toEqual([[b, "return", 1, 50, "Customer return"]]);
  });

  it("writes no movement of a return whose second movement fails", async () => {
    await insert("returns", { id: "R1", sale_id: "S1", user_id: "cashier-1" });
    // The restock into B (the second movement) cannot bring its batch up to date.
    registerBatchQuantityResolver(async (batchId) => {
      if (batchId === b) throw new Error("batch B could not be read");
      return null;
    });
    const line = { saleItemId: lineId, legacyStockBatchId: a, productId, costPrice: 50, returnId: "R1", saleId: "S1" };
    await expect(recordReturnDisposition({ ...line, returnQuantity: 5 })).rejects.toThrow("batch B could not be read");
    expect(await movementsOf("R1")).toEqual([]);
  });

  it("counts an earlier discard against the batch it came from", async () => {
    // Restock 2 into A, then discard 1 against A and 1 against B: A has nothing left to take back.
    expect(await giveBack("R1", 4, 2)).toEqual([
      [a, "return", 2, 40, "Customer return"],
      [null, "adjustment", -1, 40, "Damage — Customer return discarded"],
      [null, "adjustment", -1, 50, "Damage — Customer return discarded"],
    ]);
    expect(await giveBack("R2", 1)).toEqual([[b, "return", 1, 50, "Customer return"]]);
  });

  it("caps a discard at the units returned", async () => {
    expect(await giveBack("R1", 2, 5)).toEqual([[null, "adjustment", -2, 40, "Damage — Customer return discarded"]]);
    expect(await batchQuantity(a)).toBe(0);
  });

  it("restocks what the line's batches cannot take into the line's own batch", async () => {
    await giveBack("R1", 5);
    expect(await giveBack("R2", 2)).toEqual([[a, "return", 2, 40, "Customer return"]]);
  });

  it.each([
    { name: "into the first active batch", hasBatch: true },
    { name: "into a new RETURN batch", hasBatch: false },
  ])("restocks a line with no batch record $name", async ({ hasBatch }) => {
    const other = await addProduct("Plaster");
    const existing = hasBatch ? await receiveBatch(other, { units: 0, cost: 0, expiry: daysFromToday(5) }) : null;
    const spot = await recordSaleItemStock({ saleId: "S1", productId: other, quantity: 2, unitPrice: 10, costPrice: 7, subtotal: 20, recordShortfallAsOwed: false, isSpotSourced: true });
    await insert("returns", { id: "R1", sale_id: "S1", user_id: "cashier-1" });
    await restoreReturnedStock({ saleItemId: spot, legacyStockBatchId: null, returnQuantity: 2, discardQuantity: 2, productId: other, costPrice: 7, returnId: "R1", saleId: "S1" });

    const [batch] = await query<{ id: string; batch_number: string; quantity: number }>("SELECT * FROM stock_batches WHERE product_id = ?", [other]);
    if (existing) expect(batch.id).toBe(existing);
    else expect(batch.batch_number).toBe(`RETURN-${utcDate()}`);
    expect(Number(batch.quantity)).toBe(2);
    expect((await movementsOf("R1")).map((m) => [Number(m.quantity), Number(m.unit_cost)])).toEqual([[2, 7]]);
  });

  it("does nothing for a return of no units", async () => {
    expect(await giveBack("R1", 0, 0)).toEqual([]);
  });
});
