import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { execute, query } from "@/data/db";
import { ENGINES, type TestDatabase } from "@/data/testing/test-database";
import {
  getBatchDeficits,
  getOutstandingBackorders,
  getSaleStockReconciliation,
  keepPulledRecostRows,
  receiptRecordId,
  recordSaleItemStock,
  recostSalesTouchedByPull,
  settleBackordersOnReceipt,
  type PulledRecostRow,
} from ".";
import {
  addProduct,
  batchQuantity,
  closeShop,
  liveLogSum,
  movementsOf,
  openSale,
  openShop,
  receiveBatch,
  setMovementLogComplete,
} from "./test-fixtures";

let test: TestDatabase | undefined;
afterEach(() => closeShop(test));

async function sell(saleId: string, productId: string, quantity: number, costPrice: number, owed: boolean, spot = false) {
  const [existing] = await query("SELECT id FROM sales WHERE id = ?", [saleId]);
  if (!existing) await openSale(saleId);
  return recordSaleItemStock({
    saleId,
    productId,
    quantity,
    unitPrice: 500,
    costPrice,
    subtotal: 500 * quantity,
    cashierId: "cashier-1",
    correlationId: saleId,
    recordShortfallAsOwed: owed,
    isSpotSourced: spot,
  });
}

async function deliver(productId: string, units: number, unitCost: number, poItemId = "poi-1") {
  const batchId = await receiveBatch(productId, { units, cost: unitCost });
  const settled = await settleBackordersOnReceipt({
    poItemId,
    alreadyReceived: 0,
    productId,
    batchId,
    receivedUnits: units,
    unitCost,
    purchaseOrderId: "po-77",
    performedBy: "cashier-1",
    movementDate: new Date().toISOString(),
  });
  return { batchId, settled };
}

const lineCost = async (lineId: string) =>
  Number((await query<{ cost_price: number }>("SELECT cost_price FROM sale_items WHERE id = ?", [lineId]))[0].cost_price);

describe.each(ENGINES)("owed stock on the %s engine", (engine) => {
  let productId: string;
  beforeEach(async () => {
    test = await openShop(engine);
    productId = await addProduct("Insulin");
  });

  it("records a shortfall as owed and settles it from the next delivery at its cost", async () => {
    const shelf = await receiveBatch(productId, { units: 3, cost: 100 });
    const lineId = await sell("S1", productId, 5, 100, true);

    expect((await movementsOf("S1")).map((m) => [m.stock_batch_id, m.reference_type, Number(m.quantity), m.reason])).toEqual([
      [shelf, "sale", -5, "Customer sale (oversold — insufficient batch stock)"],
      [shelf, "backorder", 2, "Sold before stock was received"],
    ]);
    expect(await batchQuantity(shelf)).toBe(0);
    expect(await getOutstandingBackorders()).toEqual([{ productId, productName: "insulin", outstanding: 2 }]);
    expect((await getSaleStockReconciliation("S1")).status).toBe("open");

    const { batchId, settled } = await deliver(productId, 6, 120);
    expect(settled).toBe(2);
    const [settlement] = (await movementsOf("S1")).filter((m) => m.reference_type === "backorder_settlement");
    expect(settlement).toMatchObject({
      id: receiptRecordId("po_receipt_backorder_settlement", "poi-1", 0, "S1"),
      stock_batch_id: batchId,
      reason: "Already sold before this delivery — po-77",
    });
    expect(Number(settlement.quantity)).toBe(-2);
    expect(await batchQuantity(batchId)).toBe(4);
    expect(await lineCost(lineId)).toBe(108);
    expect(await getOutstandingBackorders()).toEqual([]);
    expect(await getSaleStockReconciliation("S1")).toMatchObject({
      originallyOwed: 2,
      settled: 2,
      outstanding: 0,
      status: "settled",
      settlements: [{ productId, productName: "insulin", quantity: 2, unitCost: 120, purchaseOrderId: "po-77" }],
      byProduct: { [productId]: { originallyOwed: 2, settled: 2, outstanding: 0 } },
    });
  });

  it("settles owed sales oldest first and leaves the rest partly open", async () => {
    await sell("S1", productId, 4, 100, true);
    await sell("S2", productId, 5, 100, true);
    const { batchId, settled } = await deliver(productId, 6, 100);

    expect(settled).toBe(6);
    expect(await batchQuantity(batchId)).toBe(0);
    expect((await getSaleStockReconciliation("S1")).status).toBe("settled");
    expect(await getSaleStockReconciliation("S2")).toMatchObject({ settled: 2, outstanding: 3, status: "partial" });
    expect(await getOutstandingBackorders([productId])).toEqual([{ productId, productName: "insulin", outstanding: 3 }]);
    expect((await deliver(await addProduct("Gauze"), 3, 50, "poi-2")).settled).toBe(0);
  });

  it("re-costs two lines of one product each from its own cost", async () => {
    await receiveBatch(productId, { units: 4, cost: 100 });
    const fromShelf = await sell("S1", productId, 4, 100, true);
    const owedLine = await sell("S1", productId, 6, 80, true);
    // Two deliveries of 3 at 120: each owed unit sold at 80 cost 40 more, spread over the sale's 10 units.
    await deliver(productId, 3, 120);
    expect([await lineCost(fromShelf), await lineCost(owedLine)]).toEqual([112, 92]);
    await deliver(productId, 3, 120, "poi-2");
    expect([await lineCost(fromShelf), await lineCost(owedLine)]).toEqual([124, 104]);
  });

  it.each([
    { name: "compensates an oversell when the movement log is complete", complete: true, compensation: [["oversell", 2]], logSum: 0, deficits: 0 },
    { name: "leaves a deficit when the movement log is incomplete", complete: false, compensation: [], logSum: -2, deficits: 1 },
  ])("$name", async ({ complete, compensation, logSum, deficits }) => {
    const shelf = await receiveBatch(productId, { units: 3, cost: 100 });
    await setMovementLogComplete(complete);
    await sell("S1", productId, 5, 100, false);
    const moves = (await movementsOf("S1")).filter((m) => m.movement_type === "adjustment");
    expect(moves.map((m) => [m.reference_type, Number(m.quantity)])).toEqual(compensation);
    if (complete) expect(moves[0].reason).toBe("Oversell compensation: sold units the ledger did not hold");
    expect(await liveLogSum(shelf)).toBe(logSum);
    expect(await batchQuantity(shelf)).toBe(0);
    expect((await getBatchDeficits()).length).toBe(deficits);
  });

  it("writes only the sale line for a spot-sourced line", async () => {
    const shelf = await receiveBatch(productId, { units: 3 });
    const lineId = await sell("S1", productId, 2, 90, false, true);
    const [line] = await query<{ stock_batch_id: string | null; cost_price: number }>("SELECT * FROM sale_items WHERE id = ?", [lineId]);
    expect(line.stock_batch_id).toBeNull();
    expect(Number(line.cost_price)).toBe(90);
    expect(await movementsOf("S1")).toEqual([]);
    expect(await batchQuantity(shelf)).toBe(3);
  });

  it("rolls back the whole line when a write of it fails", async () => {
    const shelf = await receiveBatch(productId, { units: 3 });
    await openSale("S1");
    await execute("CREATE TRIGGER refuse_sale_batches BEFORE INSERT ON sale_item_batches BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    await expect(sell("S1", productId, 2, 100, false)).rejects.toThrow(/disk full/);
    expect(await query("SELECT id FROM sale_items")).toEqual([]);
    expect(await batchQuantity(shelf)).toBe(3);
  });

  it("re-costs sales that a pull brought settlements for", async () => {
    const lineId = await sell("S1", productId, 4, 100, true);
    const batchId = await receiveBatch(productId, { units: 4, cost: 150 });
    // The settlement arrives from another till, stored as the pull stores rows.
    const pulled = {
      id: "m-pulled",
      stock_batch_id: batchId,
      product_id: productId,
      movement_type: "adjustment",
      quantity: -4,
      unit_cost: 150,
      reference_type: "backorder_settlement",
      reference_id: "S1",
      movement_date: new Date().toISOString(),
      _deleted: 0,
    };
    await execute(
      `INSERT INTO stock_movements (${Object.keys(pulled).join(", ")}) VALUES (${Object.keys(pulled).map(() => "?").join(", ")})`,
      Object.values(pulled),
    );
    const collected: PulledRecostRow[] = [];
    keepPulledRecostRows({ changes: { stock_movements: [pulled], sale_items: [{ id: lineId, sale_id: "S1", product_id: productId }] } }, collected);
    expect(collected).toHaveLength(2);

    await recostSalesTouchedByPull(collected, "store-1");
    expect(await lineCost(lineId)).toBe(150);
  });
});
