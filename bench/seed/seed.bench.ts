/**
 * Generates a large, realistic store database through the current schema, for the benchmarks that
 * need one: one store, 100,000 products in 200 categories, 300,000 batches with expiry dates,
 * 2,000,000 stock movements, 400,000 sales with 1,000,000 sale lines, 5,000 customers.
 *
 * The schema and migration pass run as on a real open (through the stand-in of the host's SQL
 * service); the rows go in as direct SQL in one transaction. The result ends up as analysed as a
 * device that has been running for a while.
 *
 * Run: scripts/bench seed [output file]   (default build/bench/seed/kelvora.db)
 */
import fs from "node:fs";
import path from "node:path";
import { performance } from "node:perf_hooks";
import Database from "better-sqlite3";
import { DATABASE_URL } from "../../frontend/data/core";
import { loadHostDatabase } from "../../frontend/data/engines/host-sql";
import { makeHostAdapter } from "../../frontend/data/migrations/adapters";
import { runSchemaMigrations } from "../../frontend/data/migrations/run-schema-migrations";
import { SCHEMA_SQL, splitSchemaStatements } from "../../frontend/data/schema";
import { createNodeHostSql } from "../../frontend/data/testing/node-host-sql";
import { SEED_STORE_ID } from "./ids";

export const SEED_COUNTS = {
  categories: 200,
  products: 100_000,
  batches: 300_000,
  movements: 2_000_000,
  sales: 400_000,
  saleLines: 1_000_000,
  customers: 5_000,
};
const GOAL_SECONDS = 120;
export { SEED_STORE_ID };
export const DEFAULT_SEED_FILE = path.resolve(import.meta.dirname, "../../build/bench/seed/kelvora.db");

export async function createSchema(file: string): Promise<void> {
  const host = createNodeHostSql(path.dirname(file));
  const url = `sqlite:${path.basename(file)}`;
  const database = await loadHostDatabase(url === DATABASE_URL ? DATABASE_URL : url, host.invoke);
  for (const statement of splitSchemaStatements(SCHEMA_SQL)) await database.execute(statement);
  await runSchemaMigrations(makeHostAdapter(database));
  host.closeAll();
}

/** Rows as SQL over a counter; `random()` keeps the generation inside SQLite, which is fast. */
function fillRows(db: Database.Database): void {
  const c = SEED_COUNTS;
  const store = `'${SEED_STORE_ID}'`;
  const now = "'2026-12-01T08:00:00.000Z'";
  const counter = (n: number) => `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${n})`;
  // A day within the last two years, as ISO text at a shop hour.
  const pastInstant = (day: string) =>
    `strftime('%Y-%m-%dT%H:%M:%S.000Z', '2026-12-01', '-' || (${day}) || ' days', '+' || (8 + abs(random()) % 11) || ' hours', '+' || (abs(random()) % 60) || ' minutes')`;

  db.exec(`
    INSERT INTO stores (id, name, store_type, currency, is_initialized, created_at, updated_at)
      VALUES (${store}, 'Benchmark Pharmacy', 'pharmacy', 'NGN', 1, ${now}, ${now});
    INSERT INTO users (id, first_name, last_name, username, role, store_id, created_at, updated_at)
      VALUES ('u-owner', 'Ada', 'Obi', 'ada', 'store_owner', ${store}, ${now}, ${now}),
             ('u-cashier', 'Tunde', 'Bello', 'tunde', 'sales_staff', ${store}, ${now}, ${now});

    ${counter(c.categories)}
    INSERT INTO categories (id, name, store_id, is_active, created_at, updated_at, _synced)
      SELECT 'cat-' || i, 'category ' || i, ${store}, 1, ${now}, ${now}, 1 FROM n;

    ${counter(c.products)}
    INSERT INTO products (id, name, generic_name, category_id, selling_price, reorder_level, barcode, base_unit,
                          units_per_bulk, store_id, created_at, updated_at, _synced)
      SELECT 'prod-' || i,
             'product ' || i || ' ' || substr('tabletscapsulesyrupcreamsachet', 1 + (i % 5) * 6, 6),
             CASE WHEN i % 2 = 0 THEN 'generic ' || (i % 3000) END,
             'cat-' || (1 + i % ${c.categories}),
             100 + abs(random()) % 20000,
             10,
             CAST(6150000000000 + i AS TEXT),
             'Unit',
             CASE WHEN i % 4 = 0 THEN 12 ELSE 1 END,
             ${store}, ${now}, ${now}, 1
      FROM n;

    ${counter(c.batches)}
    INSERT INTO stock_batches (id, product_id, batch_number, expiry_date, quantity, cost_price, selling_price,
                               received_date, is_active, store_id, created_at, updated_at, _synced)
      SELECT 'batch-' || i, 'prod-' || (1 + (i - 1) % ${c.products}), 'LOT-' || i,
             date('2026-12-01', '+' || (abs(random()) % 900 - 120) || ' days'),
             abs(random()) % 200, 50 + abs(random()) % 10000, 0,
             date('2026-12-01', '-' || (abs(random()) % 700) || ' days'), 1, ${store}, ${now}, ${now}, 1
      FROM n;

    ${counter(c.customers)}
    INSERT INTO customers (id, first_name, last_name, phone, credit_limit, outstanding_balance, loyalty_points,
                           is_active, store_id, created_at, updated_at, _synced)
      SELECT 'cust-' || i, 'customer', 'number ' || i, '080' || (10000000 + i), 50000, abs(random()) % 5000,
             abs(random()) % 900, 1, ${store}, ${now}, ${now}, 1
      FROM n;

    ${counter(c.sales)}
    INSERT INTO sales (id, transaction_number, customer_id, user_id, cashier_id, subtotal, tax_amount, total_amount,
                       amount_paid, payment_method, payment_status, transaction_date, store_id, created_at,
                       updated_at, _synced)
      SELECT 'sale-' || i, 'TXN-' || printf('%012X', i),
             CASE WHEN i % 7 = 0 THEN 'cust-' || (1 + i % ${c.customers}) END,
             'u-cashier', 'u-cashier', 2500, 0, 2500, 2500,
             CASE i % 4 WHEN 0 THEN 'card' WHEN 1 THEN 'transfer' ELSE 'cash' END, 'completed',
             t, ${store}, t, t, 1
      FROM (SELECT i, ${pastInstant("730 - i * 730 / " + c.sales)} AS t FROM n);

    ${counter(c.saleLines)}
    INSERT INTO sale_items (id, sale_id, product_id, stock_batch_id, quantity, unit_price, cost_price, total_price,
                            store_id, created_at, updated_at, _synced)
      SELECT 'line-' || i, 'sale-' || (1 + (i - 1) * ${c.sales} / ${c.saleLines}), 'prod-' || (1 + b % ${c.products}),
             'batch-' || (1 + b), 1 + i % 3, 1000, 600, 1000 * (1 + i % 3), ${store}, ${now}, ${now}, 1
      FROM (SELECT i, abs(random()) % ${c.batches} AS b FROM n);

    INSERT INTO sale_item_batches (id, sale_item_id, stock_batch_id, quantity, store_id, created_at, updated_at, _synced)
      SELECT 'sib-' || substr(id, 6), id, stock_batch_id, quantity, store_id, created_at, updated_at, 1 FROM sale_items;

    -- One receipt per batch, a sale movement per sale line, adjustments for the rest.
    INSERT INTO stock_movements (id, stock_batch_id, product_id, movement_type, quantity, unit_cost, total_cost,
                                 reference_type, reason, performed_by, movement_date, store_id, created_at,
                                 updated_at, _synced)
      SELECT 'mv-r-' || substr(id, 7), id, product_id, 'purchase', quantity + 50, cost_price, cost_price * 50,
             'purchase_order', 'Stock received', 'u-owner', received_date, store_id, received_date || 'T09:00:00.000Z',
             received_date || 'T09:00:00.000Z', 1
      FROM stock_batches;
    INSERT INTO stock_movements (id, stock_batch_id, product_id, movement_type, quantity, unit_cost, total_cost,
                                 reference_id, reference_type, reason, performed_by, movement_date, store_id,
                                 created_at, updated_at, _synced)
      SELECT 'mv-s-' || substr(l.id, 6), l.stock_batch_id, l.product_id, 'sale', -l.quantity, l.cost_price,
             l.cost_price * l.quantity, l.sale_id, 'sale', 'Customer sale', 'u-cashier', s.created_at, l.store_id,
             s.created_at, s.created_at, 1
      FROM sale_items l JOIN sales s ON s.id = l.sale_id;

    ${counter(c.movements - c.batches - c.saleLines)}
    INSERT INTO stock_movements (id, stock_batch_id, product_id, movement_type, quantity, unit_cost, total_cost,
                                 reason, performed_by, movement_date, store_id, created_at, updated_at, _synced)
      SELECT 'mv-a-' || i, 'batch-' || (1 + b), 'prod-' || (1 + b % ${c.products}), 'adjustment',
             (abs(random()) % 11) - 5, 500, 0, 'Count correction', 'u-owner', t, ${store}, t, t, 1
      FROM (SELECT i, abs(random()) % ${c.batches} AS b, ${pastInstant("abs(random()) % 730")} AS t FROM n);
  `);
}

export async function seedDatabase(file: string = DEFAULT_SEED_FILE): Promise<number> {
  const started = performance.now();
  fs.mkdirSync(path.dirname(file), { recursive: true });
  for (const suffix of ["", "-wal", "-shm"]) fs.rmSync(file + suffix, { force: true });
  await createSchema(file);
  const db = new Database(file);
  db.pragma("journal_mode = WAL");
  db.pragma("synchronous = OFF");
  db.pragma("cache_size = -262144");
  db.transaction(() => fillRows(db))();
  db.exec("ANALYZE");
  db.pragma("wal_checkpoint(TRUNCATE)");
  db.close();
  return (performance.now() - started) / 1000;
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const file = path.resolve(process.argv[2] ?? DEFAULT_SEED_FILE);
  const seconds = await seedDatabase(file);
  const db = new Database(file, { readonly: true });
  const count = (table: string) => (db.prepare(`SELECT COUNT(*) AS n FROM ${table}`).get() as { n: number }).n;
  console.log(`database: ${file} (${(fs.statSync(file).size / 1e6).toFixed(0)} MB)`);
  for (const table of ["categories", "products", "stock_batches", "stock_movements", "sales", "sale_items", "customers"]) {
    console.log(`  ${table.padEnd(16)} ${count(table).toLocaleString("en")}`);
  }
  db.close();
  console.log(`generation took ${seconds.toFixed(1)} s (goal: under ${GOAL_SECONDS} s)`);
  console.log(`seed: ${seconds.toFixed(1)} s`);
}
