/**
 * A small catalog for the record-service tests: two stores, products with live, deleted and inactive
 * batches, a deleted supplier and one user. Written with plain SQL, so nothing is queued or audited.
 */
import { execute, query, type SqlParam } from "../db";
import type { BatchQuantityResolver } from "../writes";

export type Rows = Record<string, unknown>[];
export const rows = (sql: string, params: SqlParam[] = []) => query(sql, params) as Promise<Rows>;

/** Batch quantity = the sum of its live movements. */
export const ledgerResolver: BatchQuantityResolver = async (batchId, _movement, tx) => {
  const [batch] = await tx.query("SELECT quantity FROM stock_batches WHERE id = ?", [batchId]);
  if (!batch) return null;
  const [sum] = await tx.query(
    "SELECT COALESCE(SUM(quantity), 0) AS total FROM stock_movements WHERE stock_batch_id = ? AND _deleted = 0",
    [batchId],
  );
  return { stored: Number(batch.quantity), quantity: Number(sum.total) };
};

const DAY = 86_400_000;
export const isoDaysAgo = (days: number, hour = 12) => {
  const date = new Date(Date.now() - days * DAY);
  date.setUTCHours(hour, 0, 0, 0);
  return date.toISOString();
};

/** Two stores; store A sells amoxil (two live batches, one deleted, one inactive) and bisacodyl (none). */
export async function seedCatalog(): Promise<void> {
  const statements: [string, SqlParam[]][] = [
    ["INSERT INTO categories (id, name, store_id, _deleted) VALUES ('c-1', 'antibiotics', 'A', 1)", []],
    [
      `INSERT INTO products (id, name, generic_name, barcode, category_id, store_id, _deleted) VALUES
        ('p-amox', 'amoxil', 'amoxicillin', '6151100', 'c-1', 'A', 0),
        ('p-bisa', 'bisacodyl', 'dulcolax', NULL, NULL, 'A', 0),
        ('p-zinc', 'zinc', NULL, NULL, NULL, 'A', 1),
        ('p-asp', 'aspirin', NULL, NULL, NULL, 'B', 0)`,
      [],
    ],
    [
      `INSERT INTO stock_batches (id, product_id, batch_number, expiry_date, quantity, supplier_id, is_active, _deleted, store_id) VALUES
        ('b-1', 'p-amox', 'L1', '2027-03-01', 5, 's-1', 1, 0, 'A'),
        ('b-2', 'p-amox', 'L2', '2027-01-15', 3, NULL, 1, 0, 'A'),
        ('b-3', 'p-amox', 'L3', '2026-01-01', 100, NULL, 1, 1, 'A'),
        ('b-4', 'p-amox', 'L4', '2026-02-01', 50, NULL, 0, 0, 'A')`,
      [],
    ],
    ["INSERT INTO suppliers (id, name, _deleted) VALUES ('s-1', 'medi supply', 1)", []],
    ["INSERT INTO users (id, first_name, last_name, username) VALUES ('u-1', 'Ada', NULL, 'ada')", []],
  ];
  for (const [sql, params] of statements) await execute(sql, params);
}
