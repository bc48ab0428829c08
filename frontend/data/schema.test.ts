import { afterEach, describe, expect, it } from "vitest";
import { execute, query } from "./db";
import { createTestDatabase, ENGINES, type TestDatabase } from "./testing/test-database";
import { SCHEMA_SQL, splitSchemaStatements } from "./schema";

let test: TestDatabase;
afterEach(() => test?.cleanup());

describe("schema script", () => {
  it("splits into one statement per table and index, with no empty piece", () => {
    const statements = splitSchemaStatements(SCHEMA_SQL);
    // As many pieces as the script has statements, each holding exactly one of them.
    expect(statements).toHaveLength(SCHEMA_SQL.match(/CREATE (TABLE|INDEX) IF NOT EXISTS/g)!.length);
    for (const statement of statements) expect(statement.match(/CREATE (TABLE|INDEX) IF NOT EXISTS/g)).toHaveLength(1);
  });
});

describe.each(ENGINES)("schema constraints and defaults on the %s engine", (engine) => {
  it("fills the defaults of products and stores", async () => {
    test = createTestDatabase(engine);
    await execute("INSERT INTO products (id, name) VALUES (?, ?)", ["p1", "paracetamol"]);
    await execute("INSERT INTO stores (id, name) VALUES (?, ?)", ["st1", "Main"]);
    expect(await query("SELECT reorder_level, base_unit, units_per_bulk FROM products")).toEqual([
      { reorder_level: 10, base_unit: "Unit", units_per_bulk: 1 },
    ]);
    expect(
      await query(
        "SELECT currency, auto_sync_interval, expiry_warning_days, loyalty_points_per_currency, enabled_payment_methods FROM stores",
      ),
    ).toEqual([
      {
        currency: "NGN",
        auto_sync_interval: 30,
        expiry_warning_days: 90,
        loyalty_points_per_currency: 0.01,
        enabled_payment_methods: '["cash","card","transfer","credit","mixed"]',
      },
    ]);
  });

  it.each([
    {
      name: "a repeated sale number",
      rows: [
        ["INSERT INTO sales (id, transaction_number, subtotal, total_amount) VALUES (?, ?, ?, ?)", ["s1", "TXN-1", 1, 1]],
        ["INSERT INTO sales (id, transaction_number, subtotal, total_amount) VALUES (?, ?, ?, ?)", ["s2", "TXN-1", 1, 1]],
      ],
      fails: "UNIQUE constraint failed",
    },
    {
      name: "one username twice in a store",
      rows: [
        ["INSERT INTO users (id, username, store_id) VALUES (?, ?, ?)", ["u1", "ada", "st1"]],
        ["INSERT INTO users (id, username, store_id) VALUES (?, ?, ?)", ["u2", "ada", "st1"]],
      ],
      fails: "UNIQUE constraint failed",
    },
    {
      name: "one e-mail in two stores",
      rows: [
        ["INSERT INTO users (id, email, store_id) VALUES (?, ?, ?)", ["u1", "a@x.ng", "st1"]],
        ["INSERT INTO users (id, email, store_id) VALUES (?, ?, ?)", ["u2", "a@x.ng", "st2"]],
      ],
      fails: "UNIQUE constraint failed",
    },
    {
      name: "one username in two stores, and twice without a store",
      rows: [
        ["INSERT INTO users (id, username, store_id) VALUES (?, ?, ?)", ["u1", "ada", "st1"]],
        ["INSERT INTO users (id, username, store_id) VALUES (?, ?, ?)", ["u2", "ada", "st2"]],
        ["INSERT INTO users (id, username, store_id) VALUES (?, ?, ?)", ["u3", "ada", null]],
        ["INSERT INTO users (id, username, store_id) VALUES (?, ?, ?)", ["u4", "ada", null]],
      ],
      fails: null,
    },
    {
      name: "one table's pull window under two stores",
      rows: [
        ["INSERT INTO _sync_state (store_id, table_name) VALUES (?, ?)", ["st1", "sales"]],
        ["INSERT INTO _sync_state (store_id, table_name) VALUES (?, ?)", ["st2", "sales"]],
      ],
      fails: null,
    },
  ] as const)("with $name", async ({ rows, fails }) => {
    test = createTestDatabase(engine);
    const [first, ...rest] = rows;
    await execute(first[0], [...first[1]]);
    const results = await Promise.allSettled(rest.map(([sql, params]) => execute(sql, [...params])));
    const errors = results.flatMap((r) => (r.status === "rejected" ? [String((r.reason as Error).message ?? r.reason)] : []));
    if (fails) {
      expect(errors).toHaveLength(1);
      expect(errors[0]).toContain(fails);
    } else {
      expect(errors).toEqual([]);
    }
  });

  it("numbers queue rows on and never reuses an id after a delete", async () => {
    test = createTestDatabase(engine);
    const add = () =>
      execute("INSERT INTO _sync_queue (table_name, record_id, operation, created_at) VALUES (?, ?, ?, ?)", [
        "sales",
        "s1",
        "INSERT",
        "2026-01-01T00:00:00.000Z",
      ]);
    await add();
    await add();
    await execute("DELETE FROM _sync_queue WHERE id = 2");
    await add();
    expect(await query("SELECT id FROM _sync_queue ORDER BY id")).toEqual([{ id: 1 }, { id: 3 }]);
  });
});

describe("schema under the host", () => {
  it("refuses a return line whose return does not exist", async () => {
    test = createTestDatabase("host");
    await expect(
      execute("INSERT INTO return_items (id, return_id, product_id, quantity, unit_price, subtotal) VALUES (?, ?, ?, ?, ?, ?)", [
        "ri1",
        "missing",
        "p1",
        1,
        1,
        1,
      ]),
    ).rejects.toContain("FOREIGN KEY constraint failed");
  });
});
