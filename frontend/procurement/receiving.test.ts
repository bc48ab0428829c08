import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { execute, query, transaction } from "@/data/db";
import { ENGINES, type TestDatabase } from "@/data/testing/test-database";
import { insert } from "@/data/writes";
import { getOpenBackordersForProduct, recordSaleItemStock, settleBackordersOnReceipt } from "@/stock";
import { closeShop, openSale, openShop, receiveBatch } from "@/stock/test-fixtures";
import { createPurchaseOrder, expiryCalendarDate, updatePurchaseOrderStatus } from "./purchase-orders";
import { createAndReceivePurchaseOrder, receivePurchaseOrder } from "./receiving";

/** The receipt ids as the rule writes them, computed here on their own: FNV-1a over UTF-16 units. */
function expectedId(...parts: Array<string | number>): string {
  const fnv = (text: string) => {
    let hash = 2166136261;
    for (const unit of text.split("").map((c) => c.charCodeAt(0))) hash = Number((BigInt((hash ^ unit) >>> 0) * 16777619n) % 4294967296n);
    return hash.toString(16).padStart(8, "0");
  };
  const joined = parts.join("\u0000");
  const h = [0, 1, 2, 3].map((i) => fnv(`${i}\u0000${joined}`)).join("");
  const variant = ((parseInt(h[16], 16) & 3) | 8).toString(16);
  return `${h.slice(0, 8)}-${h.slice(8, 12)}-5${h.slice(13, 16)}-${variant}${h.slice(17, 20)}-${h.slice(20, 32)}`;
}

let test: TestDatabase | undefined;
afterEach(() => {
  vi.useRealTimers();
  closeShop(test);
});

let clock = Date.parse("2026-05-01T08:00:00.000Z");
/** Moves the clock on a minute, so rows written next sort after the ones before. */
function tick(): void {
  clock += 60_000;
  vi.setSystemTime(clock);
}

async function sell(saleId: string, productId: string, quantity: number): Promise<string> {
  tick();
  await openSale(saleId);
  return recordSaleItemStock({ saleId, productId, quantity, unitPrice: 500, costPrice: 100, subtotal: 500 * quantity, recordShortfallAsOwed: true });
}

function addProduct(name: string, unitsPerBulk = 12): Promise<string> {
  return insert("products", { name, selling_price: 150, units_per_bulk: unitsPerBulk });
}

async function sentOrder(lines: Array<{ product_id: string; bulk_quantity: number; unit_cost: number }>): Promise<{ orderId: string; lineIds: string[] }> {
  tick();
  const orderId = await createPurchaseOrder(null, null, lines.map((line) => ({ ...line, units_per_bulk: 12 })));
  await updatePurchaseOrderStatus(orderId, "sent");
  const rows = await query<{ id: string }>("SELECT id FROM purchase_order_items WHERE po_id = ? ORDER BY rowid", [orderId]);
  return { orderId, lineIds: rows.map((row) => row.id) };
}

const rowCounts = () =>
  query(
    `SELECT (SELECT COUNT(*) FROM stock_batches) AS batches, (SELECT COUNT(*) FROM stock_movements) AS movements,
            (SELECT COUNT(*) FROM _sync_queue) AS queued, (SELECT COUNT(*) FROM audit_logs) AS audited,
            (SELECT group_concat(quantity_received) FROM purchase_order_items) AS received, (SELECT group_concat(status) FROM purchase_orders) AS statuses`,
  );

describe.each(ENGINES)("receiving on the %s engine", (engine) => {
  beforeEach(async () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    tick();
    test = await openShop(engine);
  });

  it("receives a delivery in two parts, settling owed sales oldest first and re-costing them, with repeatable ids", async () => {
    const product = await addProduct("insulin");
    const s1Line = await sell("S1", product, 3);
    tick();
    await receiveBatch(product, { units: 5, cost: 100 });
    const s2Line = await sell("S2", product, 10);
    const { orderId, lineIds } = await sentOrder([{ product_id: product, bulk_quantity: 10, unit_cost: 1200 }]);
    const line = lineIds[0];

    tick();
    const first = await receivePurchaseOrder(orderId, [{ po_item_id: line, product_id: product, quantity: 4, cost_price: 110, lot_number: " B-77 ", expiry_date: "2027-03-01" }]);
    expect(first).toBe("partially_received");
    const batch1 = expectedId("po_receipt_batch", line, 0);
    expect(await query("SELECT id, batch_number, expiry_date, cost_price, quantity FROM stock_batches WHERE id = ?", [batch1])).toEqual([
      { id: batch1, batch_number: "B-77", expiry_date: "2027-03-01", cost_price: 110, quantity: 40 },
    ]);
    expect(await query("SELECT id, movement_type, reference_type, reference_id, quantity, total_cost FROM stock_movements WHERE stock_batch_id = ? ORDER BY rowid", [batch1])).toEqual([
      { id: expectedId("po_receipt_movement", line, 0), movement_type: "purchase", reference_type: "purchase_order", reference_id: orderId, quantity: 48, total_cost: 5280 },
      { id: expectedId("po_receipt_backorder_settlement", line, 0, "S1"), movement_type: "adjustment", reference_type: "backorder_settlement", reference_id: "S1", quantity: -3, total_cost: 330 },
      { id: expectedId("po_receipt_backorder_settlement", line, 0, "S2"), movement_type: "adjustment", reference_type: "backorder_settlement", reference_id: "S2", quantity: -5, total_cost: 550 },
    ]);
    expect(await query("SELECT id, cost_price FROM sale_items ORDER BY rowid")).toEqual([
      { id: s1Line, cost_price: 110 },
      { id: s2Line, cost_price: 105 },
    ]);
    expect(await query("SELECT quantity_received, bulk_quantity FROM purchase_order_items")).toEqual([{ quantity_received: 4, bulk_quantity: 10 }]);

    tick();
    expect(await receivePurchaseOrder(orderId)).toBe("received");
    const batch2 = expectedId("po_receipt_batch", line, 4);
    expect(await query("SELECT batch_number, expiry_date, cost_price, quantity FROM stock_batches WHERE id = ?", [batch2])).toEqual([
      { batch_number: orderId.split("-")[0].toUpperCase(), expiry_date: null, cost_price: 100, quantity: 72 },
    ]);
    expect(await query("SELECT COUNT(*) AS n FROM stock_movements WHERE id = ?", [expectedId("po_receipt_movement", line, 4)])).toEqual([{ n: 1 }]);
    const [order] = await query<{ status: string; received_at: string | null }>("SELECT status, received_at FROM purchase_orders");
    expect(order).toEqual({ status: "received", received_at: new Date(clock).toISOString() });
    expect(
      (await query<{ details: string }>("SELECT details FROM audit_logs WHERE action = 'RECEIVE_PO' ORDER BY rowid")).map((row) => JSON.parse(row.details)),
    ).toEqual([
      { total_items: 1, status: "partially_received" },
      { total_items: 1, status: "received" },
    ]);
    expect(await receivePurchaseOrder(orderId)).toBe("already_received");
    expect(await receivePurchaseOrder("no-such-order")).toBe("not_found");
  });

  it("fails a receipt repeated from the same starting quantity and writes nothing", async () => {
    const product = await addProduct("insulin");
    const { orderId, lineIds } = await sentOrder([{ product_id: product, bulk_quantity: 10, unit_cost: 1200 }]);
    const receipt = [{ po_item_id: lineIds[0], product_id: product, quantity: 4 }];
    await receivePurchaseOrder(orderId, receipt);
    await execute("UPDATE purchase_order_items SET quantity_received = 0");
    await execute("UPDATE purchase_orders SET status = 'sent'");
    const before = await rowCounts();

    await expect(receivePurchaseOrder(orderId, receipt)).rejects.toThrow(/UNIQUE|PRIMARY KEY/);
    expect(await rowCounts()).toEqual(before);
  });

  it("rolls back every row of the receipt when its last line fails", async () => {
    const first = await addProduct("insulin");
    const second = await addProduct("syringes");
    await sell("S1", first, 2);
    const { orderId, lineIds } = await sentOrder([
      { product_id: first, bulk_quantity: 2, unit_cost: 1200 },
      { product_id: second, bulk_quantity: 3, unit_cost: 600 },
    ]);
    await execute(`CREATE TRIGGER refuse_last_line BEFORE UPDATE OF quantity_received ON purchase_order_items WHEN NEW.id = '${lineIds[1]}'
      BEGIN SELECT RAISE(ABORT, 'disk full'); END`);
    const before = await rowCounts();

    await expect(receivePurchaseOrder(orderId)).rejects.toThrow("disk full");
    expect(await rowCounts()).toEqual(before);
    expect(await query("SELECT SUM(quantity) AS stock FROM stock_batches")).toEqual([{ stock: 0 }]);
  });

  it("takes the product's current packaging, receives a line without an entry in full, and applies prices even when nothing comes in", async () => {
    const repacked = await addProduct("amoxil");
    const other = await addProduct("vitamin c");
    const { orderId, lineIds } = await sentOrder([
      { product_id: repacked, bulk_quantity: 2, unit_cost: 1200 },
      { product_id: other, bulk_quantity: 1, unit_cost: 600 },
    ]);
    await execute("UPDATE products SET units_per_bulk = 10 WHERE id = ?", [repacked]);

    expect(await receivePurchaseOrder(orderId, [{ po_item_id: lineIds[0], product_id: repacked, quantity: 0, selling_price: 175 }, { po_item_id: lineIds[1], product_id: other, quantity: 0 }])).toBeNull();
    expect(await query("SELECT COUNT(*) AS n FROM stock_batches")).toEqual([{ n: 0 }]);
    expect(await query("SELECT selling_price FROM products WHERE id = ?", [repacked])).toEqual([{ selling_price: 175 }]);
    expect(await query("SELECT status FROM purchase_orders")).toEqual([{ status: "sent" }]);

    expect(await receivePurchaseOrder(orderId, [{ po_item_id: lineIds[1], product_id: other, quantity: 1 }])).toBe("received");
    expect(await query("SELECT product_id, quantity, cost_price FROM stock_batches ORDER BY rowid")).toEqual([
      { product_id: repacked, quantity: 20, cost_price: 120 },
      { product_id: other, quantity: 12, cost_price: 50 },
    ]);
  });

  it("records an immediate purchase received at once, settling owed stock from no prior receipt", async () => {
    const product = await addProduct("insulin");
    await sell("S1", product, 3);
    tick();
    const orderId = await createAndReceivePurchaseOrder(
      null,
      "market run",
      [
        { product_id: product, bulk_quantity: 2, units_per_bulk: 12, unit_cost: 1200, cost_price_override: 95.5, lot_number: " M-1 ", expiry_date: "2027-03-01", selling_price: 160 },
        { product_id: await addProduct("plasters", 1), bulk_quantity: 5, units_per_bulk: 1, unit_cost: 20, lot_number: "", expiry_date: "" },
      ],
      "paid",
      2392,
    );
    const [order] = await query<Record<string, unknown>>("SELECT * FROM purchase_orders WHERE id = ?", [orderId]);
    expect(order).toMatchObject({ status: "received", type: "immediate", total_amount: 2392, amount_paid: 2392, payment_status: "paid", notes: "market run", ordered_by: "cashier-1" });
    expect(order.received_at).toBe(order.created_at);
    const lines = await query<{ id: string; quantity_received: number; lot_number: string | null; expiry_date: string | null }>(
      "SELECT id, quantity_received, lot_number, expiry_date FROM purchase_order_items ORDER BY rowid",
    );
    expect(lines.map(({ quantity_received, lot_number, expiry_date }) => [quantity_received, lot_number, expiry_date])).toEqual([
      [2, "M-1", "2027-03-01"],
      [5, null, null],
    ]);
    const batches = await query("SELECT b.batch_number, b.expiry_date, b.cost_price, b.quantity, m.reason FROM stock_batches b JOIN stock_movements m ON m.stock_batch_id = b.id AND m.movement_type = 'purchase' WHERE m.reference_id = ? ORDER BY b.rowid", [orderId]);
    expect(batches).toEqual([
      { batch_number: "M-1", expiry_date: "2027-03-01", cost_price: 95.5, quantity: 21, reason: "Immediate purchase received" },
      { batch_number: orderId.split("-")[0].toUpperCase(), expiry_date: null, cost_price: 20, quantity: 5, reason: "Immediate purchase received" },
    ]);
    expect(await query("SELECT id FROM stock_movements WHERE reference_type = 'backorder_settlement'")).toEqual([{ id: expectedId("po_receipt_backorder_settlement", lines[0].id, 0, "S1") }]);
    expect(await query("SELECT selling_price FROM products WHERE id = ?", [product])).toEqual([{ selling_price: 160 }]);
    expect(await query("SELECT details FROM audit_logs WHERE action = 'RECEIVE_PO'")).toEqual([{ details: JSON.stringify({ total_items: 2 }) }]);
  });

  it("fails the settlement, and so the receipt, when what is owed cannot be read; the public read stays empty on error", async () => {
    const product = await addProduct("insulin");
    await sell("S1", product, 3);
    const failingReads = <T>(work: (tx: Parameters<Parameters<typeof transaction>[0]>[0]) => Promise<T>) =>
      transaction((tx) => work({ ...tx, send: tx.send.bind(tx), touch: tx.touch.bind(tx), execute: tx.execute.bind(tx), query: () => Promise.reject(new Error("disk I/O error")) }));
    const receipt = { poItemId: "l", alreadyReceived: 0, productId: product, batchId: "b", receivedUnits: 5, unitCost: 100, purchaseOrderId: "po", movementDate: new Date().toISOString() };

    await expect(failingReads((tx) => settleBackordersOnReceipt(receipt, tx))).rejects.toThrow("disk I/O error");
    expect(await failingReads((tx) => getOpenBackordersForProduct(product, tx))).toEqual([]);
  });
});

describe("expiry dates as calendar dates", () => {
  it.each([
    ["2027-03-01", "2027-03-01"],
    ["2027-03-01T10:00:00.000Z", "2027-03-01"],
    ["2027-03-01T00:30:00+01:00", "2027-02-28"],
    ["", null],
    ["not a date", null],
  ])("%j is stored as %j", (value, stored) => {
    expect(expiryCalendarDate(value)).toBe(stored);
  });
});
