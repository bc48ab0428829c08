/**
 * A small shop for the stock tests: one store, products, and batches stocked the way receiving
 * stocks them (an empty batch, then a `purchase` movement through the record writes).
 */
import { execute, query, setActiveStoreId, setCurrentUser } from "@/data/db";
import { createTestDatabase, type EngineName, type TestDatabase } from "@/data/testing/test-database";
import { insert } from "@/data/writes";
import { connectStockLedger } from "./index";

export const STORE_ID = "store-1";

export async function openShop(engine: EngineName): Promise<TestDatabase> {
  const test = createTestDatabase(engine);
  connectStockLedger();
  await execute("INSERT INTO stores (id, name) VALUES (?, ?)", [STORE_ID, "Main"]);
  setActiveStoreId(STORE_ID);
  setCurrentUser({ id: "cashier-1" });
  return test;
}

export function closeShop(test: TestDatabase | undefined): void {
  test?.cleanup();
  setActiveStoreId(null);
  setCurrentUser(null);
}

export function addProduct(name: string): Promise<string> {
  return insert("products", { name, selling_price: 500 });
}

export interface BatchSpec {
  units: number;
  expiry?: string | null;
  cost?: number;
  createdAt?: string;
  batchNumber?: string | null;
}

/** A batch of the product holding `units`, its quantity set by its inbound movement. */
export async function receiveBatch(productId: string, spec: BatchSpec): Promise<string> {
  const batchId = await insert("stock_batches", {
    product_id: productId,
    batch_number: spec.batchNumber !== undefined ? spec.batchNumber : `LOT-${Math.random().toString(36).slice(2, 8)}`,
    expiry_date: spec.expiry ?? null,
    quantity: 0,
    cost_price: spec.cost ?? 100,
    is_active: 1,
    created_at: spec.createdAt,
  });
  if (spec.units !== 0) {
    await insert("stock_movements", {
      stock_batch_id: batchId,
      product_id: productId,
      movement_type: "purchase",
      quantity: spec.units,
      unit_cost: spec.cost ?? 100,
      total_cost: (spec.cost ?? 100) * spec.units,
      reference_type: "purchase_order",
      reason: "Purchase order received",
      movement_date: new Date().toISOString(),
    });
  }
  return batchId;
}

export async function batchQuantity(batchId: string): Promise<number> {
  const [row] = await query<{ quantity: number }>("SELECT quantity FROM stock_batches WHERE id = ?", [batchId]);
  return Number(row?.quantity);
}

export async function liveLogSum(batchId: string): Promise<number> {
  const [row] = await query<{ total: number }>(
    "SELECT COALESCE(SUM(quantity), 0) AS total FROM stock_movements WHERE stock_batch_id = ? AND _deleted = 0",
    [batchId],
  );
  return Number(row.total);
}

export function movementsOf(referenceId: string) {
  return query<{ stock_batch_id: string | null; movement_type: string; reference_type: string; quantity: number; unit_cost: number; reason: string }>(
    "SELECT * FROM stock_movements WHERE reference_id = ? ORDER BY created_at, rowid",
    [referenceId],
  );
}

/** A sale row for lines to hang on. */
export async function openSale(saleId: string): Promise<string> {
  return insert("sales", { id: saleId, transaction_number: `TXN-${saleId}`, subtotal: 0, total_amount: 0 });
}

/** Marks the store's movement history as pulled in full (or not). */
export async function setMovementLogComplete(complete: boolean): Promise<void> {
  await execute("DELETE FROM _sync_state WHERE store_id = ? AND table_name = 'stock_movements'", [STORE_ID]);
  if (complete) {
    await execute("INSERT INTO _sync_state (store_id, table_name, last_synced_at, server_cursor) VALUES (?, 'stock_movements', ?, NULL)", [
      STORE_ID,
      "2026-01-01T00:00:00Z",
    ]);
  }
}

/** A date `days` from today in UTC, for expiry dates that stay in the future. */
export function daysFromToday(days: number): string {
  return new Date(Date.now() + days * 86_400_000).toISOString().slice(0, 10);
}
