import { afterEach, describe, expect, it, vi } from "vitest";
import { diagnoseLegacySchema, execute, initDatabase, query } from "../db";
import { createTestDatabase, ENGINES, type TestDatabase } from "../testing/test-database";
import { statisticsAreStale } from "./run-schema-migrations";

let test: TestDatabase;
afterEach(() => {
  test?.cleanup();
  vi.restoreAllMocks();
});

/** An early layout: no bookkeeping or store columns, a store-less pull window, a required supplier. */
const EARLY_LAYOUT = `
CREATE TABLE products (id TEXT PRIMARY KEY, name TEXT NOT NULL, category_id TEXT, selling_price REAL DEFAULT 0);
CREATE TABLE categories (id TEXT PRIMARY KEY, name TEXT NOT NULL, _deleted INTEGER DEFAULT 0);
CREATE TABLE stock_batches (id TEXT PRIMARY KEY, product_id TEXT NOT NULL, quantity INTEGER DEFAULT 0, cost_price REAL);
CREATE TABLE sales (id TEXT PRIMARY KEY, transaction_number TEXT UNIQUE NOT NULL, subtotal REAL NOT NULL, total_amount REAL NOT NULL, created_at TEXT);
CREATE TABLE stores (id TEXT PRIMARY KEY, name TEXT, show_contact_on_receipt INTEGER DEFAULT 1, show_phone_on_receipt INTEGER DEFAULT 1, show_address_on_receipt INTEGER DEFAULT 1);
CREATE TABLE _sync_state (table_name TEXT PRIMARY KEY, last_synced_at TEXT);
CREATE TABLE purchase_orders (id TEXT PRIMARY KEY, supplier_id TEXT NOT NULL, status TEXT DEFAULT 'pending', total_amount REAL DEFAULT 0, created_at TEXT);

INSERT INTO stores (id, name, show_contact_on_receipt) VALUES ('st1', 'Main', 0);
INSERT INTO categories VALUES ('cat-live', '  Tablets ', 0), ('cat-gone', 'syrups', 1);
INSERT INTO products VALUES
  ('p1', '  Paracetamol 500MG ', 'cat-live', 100),
  ('p2', 'cough syrup', 'cat-gone', 200),
  ('p3', 'vitamin c', 'cat-not-pulled-yet', 300);
INSERT INTO stock_batches VALUES ('b1', 'p1', 5, NULL), ('b2', 'p2', 3, 12.5);
INSERT INTO sales VALUES ('s1', 'TXN-1', 10, 10, '2026-01-01T10:00:00.000Z');
INSERT INTO _sync_state VALUES ('products', '2026-01-01'), ('sales', '2026-01-02'), ('customers', NULL);
INSERT INTO purchase_orders VALUES ('po1', 'sup1', 'received', 50, '2026-01-01T09:00:00.000Z');
`;

describe.each(ENGINES)("migration pass on the %s engine", (engine) => {
  it("brings an early layout up to date without losing a row", async () => {
    test = createTestDatabase(engine);
    await test.prepareExisting(EARLY_LAYOUT);
    await initDatabase();

    expect(await query("SELECT id, name, category_id, store_id, _synced, _deleted FROM products ORDER BY id")).toEqual([
      { id: "p1", name: "paracetamol 500mg", category_id: "cat-live", store_id: "st1", _synced: 0, _deleted: 0 },
      { id: "p2", name: "cough syrup", category_id: null, store_id: "st1", _synced: 0, _deleted: 0 },
      { id: "p3", name: "vitamin c", category_id: "cat-not-pulled-yet", store_id: "st1", _synced: 0, _deleted: 0 },
    ]);
    expect(await query("SELECT name FROM categories ORDER BY id")).toEqual([{ name: "syrups" }, { name: "tablets" }]);
    expect(await query("SELECT id, cost_price, store_id FROM stock_batches ORDER BY id")).toEqual([
      { id: "b1", cost_price: 0, store_id: "st1" },
      { id: "b2", cost_price: 12.5, store_id: "st1" },
    ]);
    expect(await query("SELECT store_id, table_name, last_synced_at, rewind_count FROM _sync_state ORDER BY table_name")).toEqual([
      { store_id: "st1", table_name: "customers", last_synced_at: null, rewind_count: 0 },
      { store_id: "st1", table_name: "products", last_synced_at: "2026-01-01", rewind_count: 0 },
      { store_id: "st1", table_name: "sales", last_synced_at: "2026-01-02", rewind_count: 0 },
    ]);
    expect(await query("SELECT show_phone_on_receipt, show_address_on_receipt FROM stores")).toEqual([
      { show_phone_on_receipt: 0, show_address_on_receipt: 0 },
    ]);

    expect(await query("SELECT id, supplier_id, status, total_amount, store_id FROM purchase_orders")).toEqual([
      { id: "po1", supplier_id: "sup1", status: "received", total_amount: 50, store_id: "st1" },
    ]);
    await execute("INSERT INTO purchase_orders (id, supplier_id, store_id) VALUES (?, ?, ?)", ["po2", null, "st1"]);

    const leftovers = await query(
      "SELECT name FROM sqlite_master WHERE name IN ('_sync_state_scoped', 'purchase_orders_nullable_supplier')",
    );
    expect(leftovers).toEqual([]);
    expect((await diagnoseLegacySchema()).findings).toEqual([]);
  });

  it("leaves a migrated database exactly as it was when opened again", async () => {
    test = createTestDatabase(engine);
    await test.prepareExisting(EARLY_LAYOUT);
    await initDatabase();
    const snapshot = async () => ({
      schema: await query("SELECT type, name, sql FROM sqlite_master ORDER BY type, name"),
      products: await query("SELECT * FROM products ORDER BY id"),
      syncState: await query("SELECT * FROM _sync_state ORDER BY table_name"),
      orders: await query("SELECT * FROM purchase_orders ORDER BY id"),
    });
    const first = await snapshot();
    const saves = test.persistence.saves;
    test.reopen();
    expect(await snapshot()).toEqual(first);
    expect(test.persistence.saves).toBe(saves);
  });

  it("keeps store-less rows store-less when the device holds two stores", async () => {
    test = createTestDatabase(engine);
    await test.prepareExisting(`${EARLY_LAYOUT}\nINSERT INTO stores (id, name) VALUES ('st2', 'Branch');`);
    await initDatabase();
    expect(await query("SELECT DISTINCT store_id FROM products")).toEqual([{ store_id: null }]);
    expect(await query("SELECT DISTINCT store_id FROM _sync_state")).toEqual([{ store_id: "" }]);
  });

  it("drops a scratch table left by an earlier failed rebuild before rebuilding", async () => {
    test = createTestDatabase(engine);
    await test.prepareExisting(`${EARLY_LAYOUT}
      CREATE TABLE purchase_orders_nullable_supplier (id TEXT PRIMARY KEY, half_done TEXT);
      INSERT INTO purchase_orders_nullable_supplier VALUES ('stale', 'x');
      CREATE TABLE _sync_state_scoped (table_name TEXT);`);
    await initDatabase();
    expect(await query("SELECT id FROM purchase_orders")).toEqual([{ id: "po1" }]);
    expect(await query("SELECT COUNT(*) AS n FROM _sync_state")).toEqual([{ n: 3 }]);
    expect(
      await query("SELECT name FROM sqlite_master WHERE name IN ('_sync_state_scoped', 'purchase_orders_nullable_supplier')"),
    ).toEqual([]);
  });

  it("keeps the old table whole when a rebuild fails midway", async () => {
    test = createTestDatabase(engine);
    // A pull window without a table name cannot enter the keyed table, so the rebuild fails.
    await test.prepareExisting(`${EARLY_LAYOUT}
      CREATE TABLE _old_sync_state AS SELECT * FROM _sync_state;
      DROP TABLE _sync_state;
      CREATE TABLE _sync_state (table_name TEXT, last_synced_at TEXT);
      INSERT INTO _sync_state SELECT * FROM _old_sync_state;
      INSERT INTO _sync_state VALUES (NULL, '2026-01-03');
      DROP TABLE _old_sync_state;`);
    const errors = vi.spyOn(console, "error").mockImplementation(() => {});
    await initDatabase();
    expect(errors).toHaveBeenCalledWith("Failed to scope _sync_state to its store", expect.anything());
    expect(await query("SELECT COUNT(*) AS n FROM _sync_state")).toEqual([{ n: 4 }]);
    expect(await query("SELECT name FROM sqlite_master WHERE name = '_sync_state_scoped'")).toEqual([]);
    // The rest of the pass still ran.
    expect(await query("SELECT cost_price FROM stock_batches WHERE id = 'b1'")).toEqual([{ cost_price: 0 }]);
  });

  it.each([
    { sales: 5000, analyzes: true },
    { sales: 4900, analyzes: false },
  ])("refreshes planner statistics with $sales sales over a recorded 1000: $analyzes", async ({ sales, analyzes }) => {
    test = createTestDatabase(engine);
    await initDatabase();
    await execute(
      `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${sales})
       INSERT INTO sales (id, transaction_number, subtotal, total_amount) SELECT 's' || i, 'TXN-' || i, 1, 1 FROM n`,
    );
    await execute("DELETE FROM sqlite_stat1");
    await execute("INSERT INTO sqlite_stat1 (tbl, idx, stat) VALUES ('sales', 'idx_sales_created_at', '1000 1')");
    test.reopen();
    await initDatabase();
    const [stat] = await query<{ stat: string }>("SELECT stat FROM sqlite_stat1 WHERE tbl = 'sales' LIMIT 1");
    expect(stat.stat.startsWith(`${sales} `)).toBe(analyzes);
  });
});

describe("planner statistics rule", () => {
  it.each([
    [1000, 5000, true],
    [1000, 4900, false],
    [0, 999, false],
    [0, 1000, true],
  ])("recorded %i, counted %i: stale %s", (recorded, counted, stale) => {
    expect(statisticsAreStale(recorded, counted)).toBe(stale);
  });
});

describe("legacy schema diagnostic", () => {
  it("names leftovers of older layouts and which steps still have work", async () => {
    test = createTestDatabase("host");
    await test.prepareExisting(`${EARLY_LAYOUT}
      INSERT INTO stores (id, name) VALUES ('st2', 'Branch');
      CREATE TABLE medicines (id TEXT);
      CREATE TABLE users (id TEXT PRIMARY KEY, username TEXT UNIQUE, store_id TEXT);
      ALTER TABLE products ADD COLUMN stock_quantity INTEGER;
      UPDATE products SET stock_quantity = 4 WHERE id = 'p1';`);
    await initDatabase();
    const { clean, findings, retirable } = await diagnoseLegacySchema();
    expect(clean).toBe(false);
    expect(findings).toEqual([
      'Legacy table "medicines" still exists (should have been renamed).',
      '"products.stock_quantity" still exists with 1 row(s) not yet migrated to stock_batches (needs a manual fix).',
      '"products" has 3 row(s) with no store_id (backfill hasn\'t run or table predates it).',
      '"stock_batches" has 2 row(s) with no store_id (backfill hasn\'t run or table predates it).',
      '"categories" has 2 row(s) with no store_id (backfill hasn\'t run or table predates it).',
      '"sales" has 1 row(s) with no store_id (backfill hasn\'t run or table predates it).',
      '"purchase_orders" has 1 row(s) with no store_id (backfill hasn\'t run or table predates it).',
      '"users" still has the old bare-username UNIQUE constraint instead of UNIQUE(store_id, username).',
    ]);
    expect(retirable.relaxPurchaseOrdersSupplierIdNullable.ok).toBe(true);
    expect(retirable.backfillStoreIdOnLegacyRows.ok).toBe(false);
  });

  it("reports a current database clean", async () => {
    test = createTestDatabase("browser");
    const diagnosis = await diagnoseLegacySchema();
    expect(diagnosis.clean).toBe(true);
    expect(diagnosis.retirable.backfillStoreIdOnLegacyRows.ok).toBe(true);
  });
});

describe("legacy marker", () => {
  afterEach(() => vi.unstubAllGlobals());

  it("is set once and never clears business rows", async () => {
    const stored = new Map<string, string>();
    const localStorage = {
      getItem: (key: string) => stored.get(key) ?? null,
      setItem: (key: string, value: string) => void stored.set(key, value),
      removeItem: (key: string) => void stored.delete(key),
    };
    vi.stubGlobal("window", { localStorage });
    test = createTestDatabase("browser");
    await execute("INSERT INTO sales (id, transaction_number, subtotal, total_amount) VALUES ('s1', 'TXN-1', 1, 1)");
    expect(stored.get("kelvora_cleared_legacy_v2")).toBe("true");

    test.reopen();
    const saves = test.persistence.saves;
    expect(await query("SELECT id FROM sales")).toEqual([{ id: "s1" }]);
    expect(test.persistence.saves).toBe(saves);
  });
});
