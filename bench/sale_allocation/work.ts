// The work the sale allocation benchmark times, in Node and in a page of the desktop program alike.
import { generateId, type Tx } from "../../frontend/data/db";
import { recordSaleItemStock } from "../../frontend/stock";
import { SEED_STORE_ID } from "../seed/ids";

export const LINES = 20;
export const BATCHES_PER_LINE = 3;
const UNITS_PER_BATCH = 2;
export const USER_ID = "u-cashier";

export interface SaleFixture {
  saleId: string;
  lines: Array<{ productId: string; batchIds: string[] }>;
}

export async function layDownSale(tx: Tx): Promise<SaleFixture> {
  const now = new Date().toISOString();
  const saleId = generateId();
  await tx.execute("INSERT INTO sales (id, transaction_number, subtotal, total_amount, store_id, created_at) VALUES (?, ?, 0, 0, ?, ?)", [
    saleId, `TXN-${saleId}`, SEED_STORE_ID, now,
  ]);
  const lines: SaleFixture["lines"] = [];
  for (let line = 0; line < LINES; line++) {
    const productId = generateId();
    await tx.execute("INSERT INTO products (id, name, store_id, created_at) VALUES (?, ?, ?, ?)", [productId, `bench product ${line}`, SEED_STORE_ID, now]);
    const batchIds: string[] = [];
    for (let b = 0; b < BATCHES_PER_LINE; b++) {
      const batchId = generateId();
      batchIds.push(batchId);
      await tx.execute(
        "INSERT INTO stock_batches (id, product_id, batch_number, expiry_date, quantity, cost_price, is_active, store_id, created_at, updated_at) VALUES (?, ?, ?, ?, ?, 100, 1, ?, ?, ?)",
        [batchId, productId, `LOT-${b}`, `2099-0${b + 1}-01`, UNITS_PER_BATCH, SEED_STORE_ID, now, now],
      );
      await tx.execute(
        "INSERT INTO stock_movements (id, stock_batch_id, product_id, movement_type, quantity, unit_cost, store_id, created_at, _deleted) VALUES (?, ?, ?, 'purchase', ?, 100, ?, ?, 0)",
        [generateId(), batchId, productId, UNITS_PER_BATCH, SEED_STORE_ID, now],
      );
    }
    lines.push({ productId, batchIds });
  }
  return { saleId, lines };
}

const LINE_UNITS = BATCHES_PER_LINE * UNITS_PER_BATCH;

export async function throughAllocation(sale: SaleFixture, tx: Tx): Promise<void> {
  for (const line of sale.lines) {
    await recordSaleItemStock({
      saleId: sale.saleId,
      productId: line.productId,
      quantity: LINE_UNITS,
      unitPrice: 500,
      costPrice: 100,
      subtotal: 500 * LINE_UNITS,
      cashierId: USER_ID,
      correlationId: sale.saleId,
      recordShortfallAsOwed: false,
    }, tx);
  }
}

/** One row as the record writes leave it: the row, its queue row, its audit row and that one's queue row. */
async function plainRow(tx: Tx, table: string, row: Record<string, string | number | null>, operation = "INSERT"): Promise<void> {
  const now = new Date().toISOString();
  const json = JSON.stringify(row);
  const columns = Object.keys(row);
  if (operation === "INSERT") {
    await tx.execute(`INSERT INTO ${table} (${columns.join(", ")}) VALUES (${columns.map(() => "?").join(", ")})`, Object.values(row));
  } else {
    const { id, ...changes } = row;
    await tx.execute(`UPDATE ${table} SET ${Object.keys(changes).map((c) => `${c} = ?`).join(", ")} WHERE id = ?`, [...Object.values(changes), id]);
  }
  await tx.execute("INSERT INTO _sync_queue (table_name, record_id, operation, payload, created_at, retry_count) VALUES (?, ?, ?, ?, ?, 0)", [
    table, row.id, operation, json, now,
  ]);
  const auditId = generateId();
  await tx.execute(
    "INSERT INTO audit_logs (id, user_id, store_id, action, table_name, record_id, details, correlation_id, occurrence_count, last_occurred_at, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?)",
    [auditId, USER_ID, SEED_STORE_ID, operation, table, row.id, json, null, now, now],
  );
  await tx.execute("INSERT INTO _sync_queue (table_name, record_id, operation, payload, created_at, retry_count) VALUES (?, ?, ?, ?, ?, 0)", [
    "audit_logs", auditId, "INSERT", json, now,
  ]);
}

export async function plainStatements(sale: SaleFixture, tx: Tx): Promise<void> {
  const stamp = () => {
    const now = new Date().toISOString();
    return { created_at: now, updated_at: now, _version: 1, _synced: 0, store_id: SEED_STORE_ID };
  };
  for (const line of sale.lines) {
    const lineId = generateId();
    await plainRow(tx, "sale_items", {
      id: lineId, sale_id: sale.saleId, product_id: line.productId, stock_batch_id: line.batchIds[0], quantity: LINE_UNITS,
      unit_price: 500, list_price: null, cost_price: 100, total_price: 500 * LINE_UNITS, ...stamp(),
    });
    for (const batchId of line.batchIds) {
      await plainRow(tx, "sale_item_batches", { id: generateId(), sale_item_id: lineId, stock_batch_id: batchId, quantity: UNITS_PER_BATCH, ...stamp() });
      await plainRow(tx, "stock_movements", {
        id: generateId(), stock_batch_id: batchId, product_id: line.productId, movement_type: "sale", quantity: -UNITS_PER_BATCH,
        unit_cost: 100, total_cost: 100 * UNITS_PER_BATCH, reference_type: "sale", reference_id: sale.saleId, reason: "Customer sale",
        performed_by: USER_ID, movement_date: new Date().toISOString(), ...stamp(),
      });
      await plainRow(tx, "stock_batches", { id: batchId, quantity: 0, updated_at: new Date().toISOString(), _synced: 0 }, "UPDATE");
    }
  }
}

