// The store database bench/stock_integrity checks: 50,000 batches of one store with 20 movements
// each (1,000,000 in all), every batch's quantity the sum of its log except a few that diverge, a
// few more with pulled movements still waiting. Seeded once through the real schema, then reused.
import fs from "node:fs";
import path from "node:path";
import Database from "better-sqlite3";
import { READ_PATH_INDEXES } from "../../frontend/data/migrations/read-path-indexes";
import { createSchema } from "../seed/seed.bench";

export const STORE_ID = "bench-store";
export const BATCHES = 50_000;
export const MOVEMENTS_PER_BATCH = 20;
const PRODUCTS = 10_000;
const DIVERGED_EVERY = 50;
const PENDING_EVERY = 500;
export const INTEGRITY_FILE = path.resolve(import.meta.dirname, "../../build/bench/stock_integrity/kelvora.db");

/** The floor: one plain grouped SUM over the same movements. */
export const PLAIN_SUM_SQL = "SELECT stock_batch_id, SUM(quantity) AS total FROM stock_movements WHERE _deleted = 0 GROUP BY stock_batch_id";

function fill(db: Database.Database): void {
  const now = "'2026-12-01T08:00:00.000Z'";
  const counter = (n: number) => `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${n})`;
  db.exec(`
    INSERT INTO stores (id, name, is_initialized, created_at, updated_at) VALUES ('${STORE_ID}', 'Integrity Pharmacy', 1, ${now}, ${now});
    ${counter(PRODUCTS)}
    INSERT INTO products (id, name, store_id, created_at, updated_at, _synced) SELECT 'p-' || i, 'product ' || i, '${STORE_ID}', ${now}, ${now}, 1 FROM n;
    ${counter(BATCHES * MOVEMENTS_PER_BATCH)}
    INSERT INTO stock_movements (id, stock_batch_id, product_id, movement_type, quantity, unit_cost, store_id, created_at, updated_at, _synced)
      SELECT 'm-' || i, 'b-' || ((i - 1) / ${MOVEMENTS_PER_BATCH}), 'p-' || (((i - 1) / ${MOVEMENTS_PER_BATCH}) % ${PRODUCTS}),
             CASE WHEN (i - 1) % ${MOVEMENTS_PER_BATCH} = 0 THEN 'purchase' ELSE 'sale' END,
             CASE WHEN (i - 1) % ${MOVEMENTS_PER_BATCH} = 0 THEN 100 ELSE -(1 + i % 4) END,
             40, '${STORE_ID}', ${now}, ${now}, 1
      FROM n;
    INSERT INTO stock_batches (id, product_id, batch_number, quantity, cost_price, is_active, store_id, created_at, updated_at, _synced)
      SELECT stock_batch_id, MIN(product_id), 'LOT-' || stock_batch_id, SUM(quantity), 40, 1, '${STORE_ID}', ${now}, ${now}, 1
        FROM stock_movements GROUP BY stock_batch_id;
    UPDATE stock_batches SET quantity = quantity - 1 WHERE CAST(substr(id, 3) AS INTEGER) % ${DIVERGED_EVERY} = 0;
    INSERT INTO _pending_stock_deltas (movement_id, stock_batch_id, quantity)
      SELECT 'late-' || id, id, -1 FROM stock_batches WHERE CAST(substr(id, 3) AS INTEGER) % ${PENDING_EVERY} = 0;
  `);
  for (const statement of READ_PATH_INDEXES) db.exec(statement);
}

/** Seeds the database on the first run. */
export async function ensureIntegrityDatabase(): Promise<string> {
  if (fs.existsSync(INTEGRITY_FILE)) return INTEGRITY_FILE;
  console.log("seeding the integrity database first…");
  fs.mkdirSync(path.dirname(INTEGRITY_FILE), { recursive: true });
  await createSchema(INTEGRITY_FILE);
  const db = new Database(INTEGRITY_FILE);
  db.pragma("journal_mode = WAL");
  db.pragma("synchronous = OFF");
  db.transaction(() => fill(db))();
  db.exec("ANALYZE");
  db.pragma("wal_checkpoint(TRUNCATE)");
  db.close();
  return INTEGRITY_FILE;
}
