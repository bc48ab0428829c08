import { afterEach, describe, expect, it, vi } from "vitest";
import { nextWriteEpoch } from "./core";
import {
  addSyncQueueChangeListener,
  awaitSettledTransactions,
  getDatabase,
  initDatabase,
  pageSql,
  query,
  queueTableInvalidation,
  READ_ONLY_TAB_MESSAGE,
  registerInvalidateTablesFn,
  transaction,
  type SqlRunner,
} from "./db";
import { generateId, generateShortId } from "./ids";
import { READ_PATH_INDEXES } from "./migrations/read-path-indexes";
import { SCHEMA_TABLES } from "./schema";
import { createTestDatabase, ENGINES, type TestDatabase } from "./testing/test-database";

let test: TestDatabase;
afterEach(() => {
  test?.cleanup();
  vi.restoreAllMocks();
});

const insertSale = (id: string, db: SqlRunner = pageSql) =>
  db.execute("INSERT INTO sales (id, transaction_number, subtotal, total_amount) VALUES (?, ?, ?, ?)", [id, `TXN-${id}`, 10, 10]);
const insertCustomer = (id: string, db: SqlRunner = pageSql) =>
  db.execute("INSERT INTO customers (id, first_name) VALUES (?, ?)", [id, "Ada"]);
const count = async (table: string) => Number((await query<{ n: number }>(`SELECT COUNT(*) AS n FROM ${table}`))[0].n);

async function schemaSnapshot() {
  return query("SELECT type, name, sql FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY type, name");
}

describe.each(ENGINES)("database core on the %s engine", (engine) => {
  it("creates all 40 tables and the 20 indexes on a new database", async () => {
    test = createTestDatabase(engine);
    await initDatabase();
    const tables = await query<{ name: string }>(
      "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name",
    );
    expect(tables.map((t) => t.name)).toEqual([...SCHEMA_TABLES].sort());
    const indexes = await query<{ name: string; sql: string }>(
      "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY name",
    );
    const named = [...READ_PATH_INDEXES.map((sql) => sql.split(" ")[5]), "idx_sync_conflicts_unresolved"];
    expect(indexes.map((i) => i.name)).toEqual(expect.arrayContaining(named));
    // Beyond those, only the pass's partial indexes over rows awaiting repair.
    const others = indexes.filter((i) => !named.includes(i.name));
    expect(others.length).toBeGreaterThan(0);
    for (const index of others) expect(index.sql).toMatch(/ WHERE (store_id IS NULL|cost_price IS NULL|name <> )/);
    const productColumns = await query<{ name: string }>("SELECT name FROM pragma_table_info('products')");
    expect(productColumns.slice(-2).map((c) => c.name)).toEqual(["_deleted", "store_id"]);
  });

  it("changes neither schema nor rows when the same database is opened again", async () => {
    test = createTestDatabase(engine);
    await insertSale("s1");
    await insertCustomer("c1");
    const before = { schema: await schemaSnapshot(), sales: await count("sales"), customers: await count("customers") };
    test.reopen();
    const after = { schema: await schemaSnapshot(), sales: await count("sales"), customers: await count("customers") };
    expect(after).toEqual(before);
  });

  it("opens once for concurrent callers and hands both the same handle", async () => {
    test = createTestDatabase(engine);
    const loadHost = vi.spyOn(test.env, "loadHostDatabase");
    const loadBrowser = vi.spyOn(test.env, "loadBrowserEngine");
    const [a, b] = await Promise.all([initDatabase(), initDatabase()]);
    expect(a).toBe(b);
    expect(getDatabase()).toBe(a);
    expect(loadHost.mock.calls.length + loadBrowser.mock.calls.length).toBe(1);
  });

  it("tries a failed open again on the next call, and refuses writes while it cannot open", async () => {
    test = createTestDatabase(engine);
    const failure = new Error("disk unavailable");
    vi.spyOn(test.env, engine === "host" ? "loadHostDatabase" : "loadBrowserEngine").mockRejectedValueOnce(failure);
    vi.spyOn(console, "error").mockImplementation(() => {});
    await expect(initDatabase()).rejects.toBe(failure);
    expect(getDatabase()).toBeNull();

    vi.spyOn(test.env, engine === "host" ? "loadHostDatabase" : "loadBrowserEngine").mockRejectedValueOnce(failure);
    expect(await query("SELECT 1")).toEqual([]);
    vi.spyOn(test.env, engine === "host" ? "loadHostDatabase" : "loadBrowserEngine").mockRejectedValueOnce(failure);
    await expect(insertCustomer("c1")).rejects.toBe(failure);
    vi.spyOn(test.env, engine === "host" ? "loadHostDatabase" : "loadBrowserEngine").mockRejectedValueOnce(failure);
    const body = vi.fn(async () => insertCustomer("c2"));
    await expect(transaction(body)).rejects.toBe(failure);
    expect(body).not.toHaveBeenCalled();

    expect(await query("SELECT 1 AS one")).toEqual([{ one: 1 }]);
    expect(getDatabase()).not.toBeNull();
  });

  it("leaves neither row of a failed transaction, rethrows and still announces both tables", async () => {
    test = createTestDatabase(engine);
    const invalidated: string[][] = [];
    const listened: string[][] = [];
    registerInvalidateTablesFn((tables) => invalidated.push(tables));
    addSyncQueueChangeListener((tables) => listened.push(tables));
    const failure = new Error("card declined");

    await expect(
      transaction(async (tx) => {
        await insertSale("s1", tx);
        queueTableInvalidation("sales", tx);
        await insertCustomer("c1", tx);
        queueTableInvalidation("customers", tx);
        queueTableInvalidation("sales", tx);
        expect(invalidated).toEqual([]);
        throw failure;
      }),
    ).rejects.toBe(failure);

    expect(await count("sales")).toBe(0);
    expect(await count("customers")).toBe(0);
    expect(invalidated).toEqual([["sales", "customers"]]);
    expect(listened).toEqual([["sales", "customers"]]);
  });

  it("commits the body's writes, returns its result and makes the commit durable", async () => {
    test = createTestDatabase(engine);
    const result = await transaction(async (tx) => {
      await insertSale("s1", tx);
      await insertCustomer("c1", tx);
      return "done";
    });
    expect(result).toBe("done");
    expect(await test.inspect("SELECT id FROM sales")).toEqual([{ id: "s1" }]);
  });

  it("runs transactions one after another and settles waiters after them", async () => {
    test = createTestDatabase(engine);
    const steps: string[] = [];
    const body = (name: string) => async (tx: SqlRunner) => {
      steps.push(`${name} start`);
      await new Promise((resolve) => setTimeout(resolve, 5));
      await insertCustomer(name, tx);
      steps.push(`${name} end`);
    };
    const first = transaction(body("a"));
    const second = transaction(body("b"));
    await awaitSettledTransactions();
    expect(steps).toEqual(["a start", "a end", "b start", "b end"]);
    await Promise.all([first, second]);
  });

  it("announces a table outside a transaction at once, to the invalidator and each listener", async () => {
    test = createTestDatabase(engine);
    const invalidator = vi.fn();
    const listener = vi.fn();
    registerInvalidateTablesFn(invalidator);
    const remove = addSyncQueueChangeListener(listener);
    queueTableInvalidation("products");
    remove();
    queueTableInvalidation("sales");
    expect(invalidator.mock.calls).toEqual([[["products"]], [["sales"]]]);
    expect(listener.mock.calls).toEqual([[["products"]]]);
  });

  it("recovers from a transaction left open on the connection before starting its own", async () => {
    test = createTestDatabase(engine);
    const handle = await initDatabase();
    if (handle.engine === "host") await handle.database.execute("BEGIN");
    else handle.database.run("BEGIN");
    vi.spyOn(console, "error").mockImplementation(() => {});

    await transaction(async (tx) => {
      await insertCustomer("c1", tx);
    });
    test.reopen();
    expect(await count("customers")).toBe(1);
  });

  it("refuses the body when BEGIN keeps failing, writing nothing", async () => {
    test = createTestDatabase(engine);
    const handle = await initDatabase();
    vi.spyOn(console, "error").mockImplementation(() => {});
    const refusal = new Error("database is locked");
    const body = vi.fn(async (tx: SqlRunner) => insertCustomer("c1", tx));
    if (handle.engine === "host") {
      const send = handle.database.execute.bind(handle.database);
      vi.spyOn(handle.database, "execute").mockImplementation((sql, values) =>
        sql === "BEGIN" ? Promise.reject(refusal) : send(sql, values),
      );
    } else {
      const run = handle.database.run.bind(handle.database);
      vi.spyOn(handle.database, "run").mockImplementation((sql, params) => {
        if (sql === "BEGIN") throw refusal;
        return run(sql, params);
      });
    }
    await expect(transaction(body)).rejects.toBe(refusal);
    expect(body).not.toHaveBeenCalled();
    expect(await count("customers")).toBe(0);
  });
});

describe("browser engine", () => {
  it("refuses writes in a read-only tab with the read-only text and still reads", async () => {
    test = createTestDatabase("browser");
    await insertCustomer("c1");
    test.persistence.writer = false;
    await expect(insertCustomer("c2")).rejects.toThrow(READ_ONLY_TAB_MESSAGE);
    await expect(transaction(async (tx) => insertCustomer("c3", tx))).rejects.toThrow(READ_ONLY_TAB_MESSAGE);
    expect(test.readOnlyWritesBlocked).toBe(2);
    expect(await query("SELECT id FROM customers")).toEqual([{ id: "c1" }]);
  });

  it("reads long result sets whole while giving control back to the page", async () => {
    test = createTestDatabase("browser");
    await initDatabase();
    let timerRan = false;
    setTimeout(() => (timerRan = true), 0);
    let timerRanBeforeTheEnd = false;
    const rows = await query("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n LIMIT 200000) SELECT i FROM n").then((result) => {
      timerRanBeforeTheEnd = timerRan;
      return result;
    });
    expect(rows).toHaveLength(200_000);
    expect(rows[199_999]).toEqual({ i: 200_000 });
    expect(timerRanBeforeTheEnd).toBe(true);
  });

  it("saves the image after a single write and at the end of a transaction", async () => {
    test = createTestDatabase("browser");
    await initDatabase();
    const saves = test.persistence.saves;
    await insertCustomer("c1");
    await transaction(async (tx) => insertCustomer("c2", tx));
    await awaitSettledTransactions();
    expect(test.persistence.saves).toBe(saves + 2);
    expect(await test.inspect("SELECT COUNT(*) AS n FROM customers")).toEqual([{ n: 2 }]);
  });

  it("starts fresh from an image that cannot be opened, keeping the image aside", async () => {
    test = createTestDatabase("browser");
    const garbage = new TextEncoder().encode("not a database at all, just some text");
    test.persistence.image = garbage;
    vi.spyOn(console, "error").mockImplementation(() => {});
    await initDatabase();
    expect(await count("sales")).toBe(0);
    expect(test.persistence.keptUnreadable).toBe(garbage);
  });
});

describe("write epoch", () => {
  it.each([
    [0, 1],
    [4294967293, 4294967294],
    [4294967294, 0],
  ])("raises %i to %i", (from, to) => {
    expect(nextWriteEpoch(from)).toBe(to);
  });
});

describe("identifiers", () => {
  it("gives version-4 UUID texts and 12-character upper-case short ids", () => {
    for (let i = 0; i < 200; i++) {
      expect(generateId()).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
      const short = generateShortId();
      expect(short).toMatch(/^[0-9A-F]{12}$/);
    }
    const random = vi.spyOn(Math, "random").mockReturnValue(0.999);
    expect(generateShortId()).toBe("FFFFFFFFFFFF");
    random.mockRestore();
  });
});
