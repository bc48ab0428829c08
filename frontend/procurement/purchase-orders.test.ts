import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { execute, query, setCurrentUser } from "@/data/db";
import { ENGINES, type TestDatabase } from "@/data/testing/test-database";
import { insert, softDelete } from "@/data/writes";
import { closeShop, openShop, receiveBatch } from "@/stock/test-fixtures";
import { getActiveProductsForPO, getPurchaseOrderById, getPurchaseOrders } from "./purchase-order-reads";
import { SELF_PURCHASE_VENDOR_ID } from "./purchase-order-states";
import {
  createPurchaseOrder,
  deletePurchaseOrder,
  ORDER_ALREADY_RECEIVED_MESSAGE,
  updatePurchaseOrder,
  updatePurchaseOrderStatus,
} from "./purchase-orders";
import { createSupplier } from "./suppliers";

let test: TestDatabase | undefined;
afterEach(() => closeShop(test));

const LINE_FIELDS = "bulk_quantity, units_per_bulk, unit_cost, subtotal, quantity_received, selling_price, cost_price_override, lot_number, expiry_date";

function addProduct(name: string, fields: Record<string, string | number | null> = {}): Promise<string> {
  return insert("products", { name, selling_price: 500, units_per_bulk: 12, bulk_unit: "Carton", base_unit: "Tablet", ...fields });
}

describe.each(ENGINES)("purchase orders on the %s engine", (engine) => {
  beforeEach(async () => {
    test = await openShop(engine);
  });

  it("stores a standard order without the immediate-only fields, pending, by the signed-in user", async () => {
    const product = await addProduct("amoxil");
    const supplier = await createSupplier({ name: "Emzor" });
    const id = await createPurchaseOrder(supplier, "first", [
      { product_id: product, bulk_quantity: 3, units_per_bulk: 12, unit_cost: 1200, cost_price_override: 50, lot_number: "L-1", expiry_date: "2027-01-01", selling_price: 900 },
    ]);
    expect(await query(`SELECT ${LINE_FIELDS} FROM purchase_order_items WHERE po_id = ?`, [id])).toEqual([
      { bulk_quantity: 3, units_per_bulk: 12, unit_cost: 1200, subtotal: 3600, quantity_received: 0, selling_price: null, cost_price_override: null, lot_number: null, expiry_date: null },
    ]);
    const [order] = await query<Record<string, unknown>>("SELECT * FROM purchase_orders WHERE id = ?", [id]);
    expect(order).toMatchObject({ supplier_id: supplier, status: "pending", type: "standard", payment_status: "unpaid", amount_paid: 0, total_amount: 3600, ordered_by: "cashier-1", notes: "first" });
    expect(order.order_date).toBe(order.created_at);
    expect(await query("SELECT selling_price FROM products WHERE id = ?", [product])).toEqual([{ selling_price: 500 }]);
  });

  it("saves an immediate purchase with its lines' fields and new selling prices, the walk-in choice as no supplier", async () => {
    const changed = await addProduct("panadol");
    const same = await addProduct("vitamin c", { selling_price: 750 });
    const id = await createPurchaseOrder(
      SELF_PURCHASE_VENDOR_ID,
      null,
      [
        { product_id: changed, bulk_quantity: 2, units_per_bulk: 12, unit_cost: 1000, cost_price_override: 95.5, lot_number: " LOT-9 ", expiry_date: "2027-03-01", selling_price: "650" },
        { product_id: same, bulk_quantity: 1, units_per_bulk: 12, unit_cost: 1200, cost_price_override: "", selling_price: 750 },
      ],
      "partial",
      1000,
      "2026-06-30",
      "immediate",
    );
    expect(await query(`SELECT ${LINE_FIELDS} FROM purchase_order_items WHERE po_id = ? ORDER BY rowid`, [id])).toEqual([
      { bulk_quantity: 2, units_per_bulk: 12, unit_cost: 1000, subtotal: 2292, quantity_received: 0, selling_price: 650, cost_price_override: 95.5, lot_number: "LOT-9", expiry_date: "2027-03-01" },
      { bulk_quantity: 1, units_per_bulk: 12, unit_cost: 1200, subtotal: 1200, quantity_received: 0, selling_price: 750, cost_price_override: null, lot_number: null, expiry_date: null },
    ]);
    expect(await query("SELECT supplier_id, total_amount, due_date, payment_status FROM purchase_orders WHERE id = ?", [id])).toEqual([
      { supplier_id: null, total_amount: 3492, due_date: "2026-06-30", payment_status: "partial" },
    ]);
    expect(await query("SELECT selling_price FROM products ORDER BY rowid")).toEqual([{ selling_price: 650 }, { selling_price: 750 }]);
    const productUpdates = await query("SELECT record_id FROM _sync_queue WHERE table_name = 'products' AND operation = 'UPDATE'");
    expect(productUpdates).toEqual([{ record_id: changed }]);
  });

  it("rewrites an order's lines while nothing is received, keeping its status and type", async () => {
    const product = await addProduct("amoxil");
    const id = await createPurchaseOrder(null, null, [{ product_id: product, bulk_quantity: 1, units_per_bulk: 12, unit_cost: 100 }]);
    await updatePurchaseOrderStatus(id, "sent");
    await updatePurchaseOrder(id, null, "two now", [{ product_id: product, bulk_quantity: 2, units_per_bulk: 12, unit_cost: 150, lot_number: "dropped" }], "paid", 300, null);
    expect(await query("SELECT bulk_quantity, unit_cost, lot_number, _deleted FROM purchase_order_items WHERE po_id = ? ORDER BY rowid", [id])).toEqual([
      { bulk_quantity: 1, unit_cost: 100, lot_number: null, _deleted: 1 },
      { bulk_quantity: 2, unit_cost: 150, lot_number: null, _deleted: 0 },
    ]);
    expect(await query("SELECT status, type, total_amount, notes, payment_status, amount_paid FROM purchase_orders WHERE id = ?", [id])).toEqual([
      { status: "sent", type: "standard", total_amount: 300, notes: "two now", payment_status: "paid", amount_paid: 300 },
    ]);
  });

  it.each([
    ["a received status", "UPDATE purchase_orders SET status = 'partially_received'"],
    ["a line received elsewhere while the status still says sent", "UPDATE purchase_order_items SET quantity_received = 2"],
  ])("refuses to edit an order with %s, and changes nothing", async (_case, statement) => {
    const product = await addProduct("amoxil");
    const id = await createPurchaseOrder(null, null, [{ product_id: product, bulk_quantity: 5, units_per_bulk: 12, unit_cost: 100 }]);
    await execute(statement);
    const before = await query("SELECT * FROM purchase_order_items ORDER BY rowid");
    await expect(updatePurchaseOrder(id, null, null, [{ product_id: product, bulk_quantity: 1, units_per_bulk: 12, unit_cost: 1 }], "unpaid", 0, null)).rejects.toThrow(
      ORDER_ALREADY_RECEIVED_MESSAGE,
    );
    expect(await query("SELECT * FROM purchase_order_items ORDER BY rowid")).toEqual(before);
  });

  it("deletes an order with its lines, and stamps received orders", async () => {
    const product = await addProduct("amoxil");
    const gone = await createPurchaseOrder(null, null, [{ product_id: product, bulk_quantity: 1, units_per_bulk: 12, unit_cost: 100 }]);
    await deletePurchaseOrder(gone);
    expect(await query("SELECT _deleted FROM purchase_order_items UNION ALL SELECT _deleted FROM purchase_orders")).toEqual([{ _deleted: 1 }, { _deleted: 1 }]);
    const kept = await createPurchaseOrder(null, null, []);
    await updatePurchaseOrderStatus(kept, "received");
    const [order] = await query<{ status: string; received_at: string | null }>("SELECT status, received_at FROM purchase_orders WHERE id = ?", [kept]);
    expect(order.status).toBe("received");
    expect(order.received_at).toMatch(/^\d{4}-\d{2}-\d{2}T/);
  });

  it("lists orders newest first with supplier, orderer and missing-expiry flag, and for one orderer", async () => {
    await execute("INSERT INTO users (id, first_name, last_name) VALUES ('cashier-1', 'Ada', ''), ('buyer-2', 'Bayo', 'Ade')");
    const supplier = await createSupplier({ name: "Fidson" });
    const product = await addProduct("amoxil");
    const first = await createPurchaseOrder(supplier, null, []);
    await execute("UPDATE purchase_orders SET created_at = '2026-01-01T00:00:00.000Z' WHERE id = ?", [first]);
    setCurrentUser({ id: "buyer-2" });
    const second = await createPurchaseOrder(null, null, []);
    await softDelete("suppliers", supplier);
    const batch = await receiveBatch(product, { units: 5, expiry: null });
    await execute("UPDATE stock_movements SET reference_id = ? WHERE stock_batch_id = ?", [second, batch]);

    expect((await getPurchaseOrders()).data.map((o) => [o.id, o.vendor_name, o.ordered_by_name, o.has_missing_expiry])).toEqual([
      [second, "Self / Walk-in Purchase", "Bayo Ade", 1],
      [first, "Fidson", "Ada", null],
    ]);
    expect((await getPurchaseOrders("cashier-1")).data.map((o) => o.id)).toEqual([first]);
  });

  it("reads an order's lines with their products' figures, a deleted product still named", async () => {
    const category = await insert("categories", { name: "Antibiotics" });
    const product = await addProduct("amoxil", { category_id: category, units_per_bulk: 10, selling_price: 150 });
    await receiveBatch(product, { units: 10, cost: 100, batchNumber: "B-1", createdAt: "2026-01-01T00:00:00.000Z" });
    await receiveBatch(product, { units: 30, cost: 120, batchNumber: "B-2", createdAt: "2026-02-01T00:00:00.000Z" });
    await receiveBatch(product, { units: 0, cost: 130, batchNumber: "B-3", createdAt: "2026-03-01T00:00:00.000Z" });
    await receiveBatch(product, { units: 0, cost: 999, batchNumber: "ADJ-1", createdAt: "2026-04-01T00:00:00.000Z" });
    await receiveBatch(product, { units: 0, cost: 888, batchNumber: null, createdAt: "2026-05-01T00:00:00.000Z" });
    const retired = await addProduct("old syrup");
    const id = await createPurchaseOrder(null, null, [
      { product_id: product, bulk_quantity: 2, units_per_bulk: 12, unit_cost: 1200 },
      { product_id: retired, bulk_quantity: 1, units_per_bulk: 1, unit_cost: 10 },
    ]);
    await softDelete("products", retired);

    const order = await getPurchaseOrderById(id);
    expect(order?.items.map((i) => [i.product_name, i.base_unit, i.bulk_unit, i.product_units_per_bulk, i.current_selling_price, i.category_name, i.current_cost_price, i.last_bought_price])).toEqual([
      ["amoxil", "Tablet", "Carton", 10, 150, "antibiotics", 115, 130],
      ["old syrup", "Tablet", "Carton", 12, 500, null, null, null],
    ]);
    expect(order?.vendor_name).toBe("Self / Walk-in Purchase");
    expect(await getPurchaseOrderById("missing")).toBeNull();
  });

  it("offers each live product at its last bought cost, else its average cost of stock held, else 0", async () => {
    const bought = await addProduct("a bought");
    await receiveBatch(bought, { units: 5, cost: 100, batchNumber: "B-1", createdAt: "2026-01-01T00:00:00.000Z" });
    await receiveBatch(bought, { units: 0, cost: 140, batchNumber: null, createdAt: "2026-02-01T00:00:00.000Z" });
    await receiveBatch(bought, { units: 5, cost: 999, batchNumber: "adj-7", createdAt: "2026-03-01T00:00:00.000Z" });
    const averaged = await addProduct("b averaged");
    await receiveBatch(averaged, { units: 10, cost: 0 });
    await receiveBatch(averaged, { units: 30, cost: 80, batchNumber: "ADJ-1" });
    await addProduct("c never bought");
    const retired = await addProduct("d retired");
    await softDelete("products", retired);
    await execute("INSERT INTO products (id, name, store_id, _deleted) VALUES ('elsewhere', 'e other store', 'store-2', 0)");

    expect((await getActiveProductsForPO()).map((p) => [p.name, p.cost_price, p.stock_quantity])).toEqual([
      ["a bought", 140, 10],
      ["b averaged", 60, 40],
      ["c never bought", 0, 0],
    ]);
  });
});
