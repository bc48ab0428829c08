// The work the receiving benchmark times: a 200-line order of which 20 products each owe stock to
// 5 sales, received through `receivePurchaseOrder`, beside the same rows written as plain statements.
import { generateId, GuardedWrite, type Tx } from "../../frontend/data/db";
import { receiptRecordId } from "../../frontend/stock";

export const STORE_ID = "bench-store";
export const USER_ID = "bench-buyer";
export const LINES = 200;
export const OWING_PRODUCTS = 20;
export const SALES_PER_PRODUCT = 5;
const CARTONS = 2;
const UNITS_PER_CARTON = 12;
const OWED_UNITS = 3;
const CARTON_COST = 1200;

export interface OrderFixture {
  orderId: string;
  lines: Array<{ lineId: string; productId: string; saleLines: Array<{ saleId: string; saleItemId: string }> }>;
}

/** Lays down the order, its products and the owed sales with plain statements. */
export async function layDownOrder(tx: Tx): Promise<OrderFixture> {
  const now = new Date().toISOString();
  const orderId = generateId();
  await tx.execute("INSERT INTO purchase_orders (id, status, type, total_amount, store_id, created_at, order_date, _deleted) VALUES (?, 'sent', 'standard', 0, ?, ?, ?, 0)", [
    orderId, STORE_ID, now, now,
  ]);
  const lines: OrderFixture["lines"] = [];
  for (let line = 0; line < LINES; line++) {
    const productId = generateId();
    const lineId = generateId();
    await tx.execute("INSERT INTO products (id, name, units_per_bulk, selling_price, store_id, created_at, _deleted) VALUES (?, ?, ?, 150, ?, ?, 0)", [
      productId, `bench product ${line}`, UNITS_PER_CARTON, STORE_ID, now,
    ]);
    await tx.execute(
      `INSERT INTO purchase_order_items (id, po_id, product_id, bulk_quantity, units_per_bulk, unit_cost, subtotal, quantity_received, store_id, created_at, _deleted)
       VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?, ?, 0)`,
      [lineId, orderId, productId, CARTONS, UNITS_PER_CARTON, CARTON_COST, CARTONS * CARTON_COST, STORE_ID, now],
    );
    const saleLines: Array<{ saleId: string; saleItemId: string }> = [];
    for (let sale = 0; line < OWING_PRODUCTS && sale < SALES_PER_PRODUCT; sale++) {
      const saleId = generateId();
      const saleItemId = generateId();
      await tx.execute("INSERT INTO sales (id, transaction_number, subtotal, total_amount, store_id, created_at) VALUES (?, ?, 0, 0, ?, ?)", [saleId, `TXN-${saleId}`, STORE_ID, now]);
      await tx.execute("INSERT INTO sale_items (id, sale_id, product_id, quantity, unit_price, cost_price, total_price, store_id, created_at, _deleted) VALUES (?, ?, ?, ?, 500, 100, ?, ?, ?, 0)", [
        saleItemId, saleId, productId, OWED_UNITS, 500 * OWED_UNITS, STORE_ID, now,
      ]);
      await tx.execute(
        `INSERT INTO stock_movements (id, product_id, movement_type, quantity, unit_cost, total_cost, reference_type, reference_id, movement_date, store_id, created_at, _deleted)
         VALUES (?, ?, 'adjustment', ?, 100, ?, 'backorder', ?, ?, ?, ?, 0)`,
        [generateId(), productId, OWED_UNITS, 100 * OWED_UNITS, saleId, now, STORE_ID, now],
      );
      saleLines.push({ saleId, saleItemId });
    }
    lines.push({ lineId, productId, saleLines });
  }
  return { orderId, lines };
}

const QUEUE_COLUMNS = ["table_name", "record_id", "operation", "payload", "created_at", "retry_count", "next_retry_at"];

/** One row as the record writes leave it (the row, its queue row, its audit row and that one's queue row), sent without waiting. */
function plainRow(tx: Tx, table: string, row: Record<string, string | number | null>, operation: "INSERT" | "UPDATE" = "INSERT"): void {
  const now = new Date().toISOString();
  const id = String(row.id);
  const json = JSON.stringify(row);
  if (operation === "INSERT") {
    tx.send(GuardedWrite.insert(table, Object.keys(row), Object.values(row)));
  } else {
    const { id: _id, ...changes } = row;
    tx.send(GuardedWrite.update(table, Object.keys(changes), Object.values(changes), "id = ?", [id]));
  }
  tx.send(GuardedWrite.insert("_sync_queue", QUEUE_COLUMNS, [table, id, operation, json, now, 0, null]));
  const auditId = generateId();
  const audit = { id: auditId, user_id: USER_ID, store_id: STORE_ID, action: operation, table_name: table, record_id: id, details: json, correlation_id: null, occurrence_count: 1, last_occurred_at: now, created_at: now };
  tx.send(GuardedWrite.insert("audit_logs", Object.keys(audit), Object.values(audit)));
  tx.send(GuardedWrite.insert("_sync_queue", QUEUE_COLUMNS, ["audit_logs", auditId, "INSERT", json, now, 0, null]));
}

/** The rows a receipt of the whole order writes, as plain statements: the floor. */
export async function plainReceipt(order: OrderFixture, tx: Tx): Promise<void> {
  const stamp = () => {
    const now = new Date().toISOString();
    return { created_at: now, updated_at: now, _version: 1, _synced: 0, store_id: STORE_ID };
  };
  const units = CARTONS * UNITS_PER_CARTON;
  const cost = CARTON_COST / UNITS_PER_CARTON;
  for (const line of order.lines) {
    const batchId = receiptRecordId("po_receipt_batch", line.lineId, 0);
    plainRow(tx, "stock_batches", { id: batchId, product_id: line.productId, quantity: 0, cost_price: cost, batch_number: "BENCH", expiry_date: null, is_active: 1, ...stamp() });
    plainRow(tx, "stock_movements", {
      id: receiptRecordId("po_receipt_movement", line.lineId, 0), stock_batch_id: batchId, product_id: line.productId, movement_type: "purchase",
      quantity: units, unit_cost: cost, total_cost: cost * units, reference_type: "purchase_order", reference_id: order.orderId,
      reason: "Purchase order received", performed_by: USER_ID, movement_date: new Date().toISOString(), ...stamp(),
    });
    plainRow(tx, "stock_batches", { id: batchId, quantity: units, updated_at: new Date().toISOString(), _synced: 0 }, "UPDATE");
    for (const { saleId, saleItemId } of line.saleLines) {
      plainRow(tx, "stock_movements", {
        id: receiptRecordId("po_receipt_backorder_settlement", line.lineId, 0, saleId), stock_batch_id: batchId, product_id: line.productId,
        movement_type: "adjustment", quantity: -OWED_UNITS, unit_cost: cost, total_cost: cost * OWED_UNITS, reference_type: "backorder_settlement",
        reference_id: saleId, reason: "Already sold before this delivery", performed_by: USER_ID, movement_date: new Date().toISOString(), ...stamp(),
      });
      plainRow(tx, "stock_batches", { id: batchId, quantity: units - OWED_UNITS, updated_at: new Date().toISOString(), _synced: 0 }, "UPDATE");
      plainRow(tx, "sale_items", { id: saleItemId, cost_price: cost, updated_at: new Date().toISOString(), _synced: 0 }, "UPDATE");
    }
    plainRow(tx, "purchase_order_items", { id: line.lineId, quantity_received: CARTONS, bulk_quantity: CARTONS, units_per_bulk: UNITS_PER_CARTON, updated_at: new Date().toISOString(), _synced: 0 }, "UPDATE");
  }
  plainRow(tx, "purchase_orders", { id: order.orderId, status: "received", received_at: new Date().toISOString(), updated_at: new Date().toISOString(), _synced: 0 }, "UPDATE");
  await tx.query("SELECT 1");
}

export const CATALOG_PRODUCTS = 20_000;
export const BATCHES_PER_PRODUCT = 5;

/** The catalog the order editor's product list reads: products with batches, some bought, one an adjustment. */
export async function layDownCatalog(tx: Tx): Promise<void> {
  const now = Date.parse("2026-01-01T00:00:00.000Z");
  const CHUNK = 200;
  for (let start = 0; start < CATALOG_PRODUCTS; start += CHUNK) {
    const products: (string | number)[] = [];
    const batches: (string | number | null)[] = [];
    for (let i = start; i < Math.min(CATALOG_PRODUCTS, start + CHUNK); i++) {
      const productId = `catalog-${i}`;
      products.push(productId, `catalog product ${String(i).padStart(5, "0")}`, 12, 150, STORE_ID);
      for (let b = 0; b < BATCHES_PER_PRODUCT; b++) {
        const number = b === BATCHES_PER_PRODUCT - 1 ? `ADJ-${i}` : `LOT-${b}`;
        batches.push(`${productId}-b${b}`, productId, number, b * 4, 90 + b, STORE_ID, new Date(now + b * 86_400_000).toISOString());
      }
    }
    const productRows = products.length / 5;
    await tx.execute(
      `INSERT INTO products (id, name, units_per_bulk, selling_price, store_id, _deleted) VALUES ${Array.from({ length: productRows }, () => "(?, ?, ?, ?, ?, 0)").join(", ")}`,
      products,
    );
    await tx.execute(
      `INSERT INTO stock_batches (id, product_id, batch_number, quantity, cost_price, store_id, created_at, is_active, _deleted)
       VALUES ${Array.from({ length: batches.length / 7 }, () => "(?, ?, ?, ?, ?, ?, ?, 1, 0)").join(", ")}`,
      batches,
    );
  }
}

/** One hand-written GROUP BY giving the same columns: the floor of the product list. */
export const HAND_WRITTEN_PRODUCTS_SQL = `SELECT p.id, p.name, p.bulk_unit, p.base_unit, p.units_per_bulk, p.selling_price, p.generic_name, p.manufacturer,
       p.strength, p.dosage_form, p.reorder_level, p.barcode,
       COALESCE(MAX(CASE WHEN b.cost_price > 0 THEN b.cost_price END), 0) AS cost_price, COALESCE(SUM(b.quantity), 0) AS stock_quantity
  FROM products p LEFT JOIN stock_batches b ON b.product_id = p.id AND b._deleted = 0 AND b.is_active = 1
 WHERE p._deleted = 0 AND p.store_id = ?
 GROUP BY p.id
 ORDER BY p.name, p.rowid`;
