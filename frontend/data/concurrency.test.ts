// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { STORAGE_KEYS } from "@/foundation/storage/keys";
import { requeueOrphanedRowsOnce } from "./change-queue";
import { execute, GuardedWrite, query, transaction } from "./db";
import { PROBE_COUNT, PROBE_FAIL_AT, runPipelinedProbes } from "./testing/pipelined-probes";
import { createTestDatabase, ENGINES, type TestDatabase } from "./testing/test-database";
import { insert } from "./writes";

let test: TestDatabase;
afterEach(() => {
  test?.cleanup();
  localStorage.clear();
});

const ids = async (table: string) => (await query<{ id: string }>(`SELECT id FROM ${table} ORDER BY id`)).map((row) => row.id);
const queued = async () =>
  (await query<{ table_name: string; record_id: string }>("SELECT table_name, record_id FROM _sync_queue WHERE table_name != 'audit_logs' ORDER BY id")).map(
    (row) => `${row.table_name}/${row.record_id}`,
  );

/**
 * A sale whose transaction has written a customer and then waits; `fail` rolls it back with
 * "card declined", `finish` commits it. `open` settles once its write was sent.
 */
function heldSale() {
  let opened!: () => void;
  let decide!: (commit: boolean) => void;
  const open = new Promise<void>((resolve) => (opened = resolve));
  const decision = new Promise<boolean>((resolve) => (decide = resolve));
  const done = transaction(async (tx) => {
    await insert("customers", { id: "c-sale", first_name: "Ada" }, { tx });
    opened();
    if (!(await decision)) throw new Error("card declined");
  });
  return { open, done, fail: () => decide(false), finish: () => decide(true) };
}

describe.each(ENGINES)("callers outside a transaction on the %s engine", (engine) => {
  it.each([
    {
      name: "a record write keeps its row and queue row when the sale beside it rolls back",
      during: () => insert("customers", { id: "c-outside", first_name: "Bola" }),
      expectCustomers: ["c-outside"],
      expectQueued: ["customers/c-outside"],
    },
    {
      name: "a read does not see the sale's uncommitted row",
      during: async () => expect(await ids("customers")).toEqual([]),
      expectCustomers: [],
      expectQueued: [],
    },
    {
      name: "a plain write waits and stays written",
      during: () => execute("INSERT INTO customers (id, first_name) VALUES ('c-plain', 'Chidi')"),
      expectCustomers: ["c-plain"],
      expectQueued: [],
    },
  ])("$name", async ({ during, expectCustomers, expectQueued }) => {
    test = createTestDatabase(engine);
    const sale = heldSale();
    await sale.open;
    const outside = during();
    sale.fail();
    await expect(sale.done).rejects.toThrow("card declined");
    await outside;
    expect(await ids("customers")).toEqual(expectCustomers);
    expect(await queued()).toEqual(expectQueued);
  });

  it("queues the orphans once and sets the marker only after they are committed", async () => {
    test = createTestDatabase(engine);
    await execute("INSERT INTO products (id, name, _synced, _deleted) VALUES ('p-orphan', 'zinc', 0, 0)");
    const sale = heldSale();
    await sale.open;
    const requeue = requeueOrphanedRowsOnce(["products"]);
    sale.fail();
    await expect(sale.done).rejects.toThrow("card declined");
    expect(await requeue).toEqual({ products: 1 });
    expect(await queued()).toEqual(["products/p-orphan"]);
    expect(localStorage.getItem(STORAGE_KEYS.orphanRequeueMarker)).not.toBeNull();
  });

  it("binds true and false as 1 and 0, so switches are found by their number", async () => {
    test = createTestDatabase(engine);
    await insert("stock_batches", { id: "b-on", product_id: "p-1", quantity: 1, is_active: true });
    await transaction(async (tx) => {
      await insert("stock_batches", { id: "b-off", product_id: "p-1", quantity: 1, is_active: false }, { tx });
    });
    await execute("UPDATE stock_batches SET _deleted = ? WHERE id = 'b-off'", [true]);
    expect(await query("SELECT id, is_active, _deleted FROM stock_batches ORDER BY id")).toEqual([
      { id: "b-off", is_active: 0, _deleted: 1 },
      { id: "b-on", is_active: 1, _deleted: 0 },
    ]);
    expect(await query("SELECT id FROM stock_batches WHERE is_active = ?", [true])).toEqual([{ id: "b-on" }]);
  });
});

describe.each(ENGINES)("pipelined writes on the %s engine", (engine) => {
  const allProbes = Array.from({ length: PROBE_COUNT }, (_, i) => i + 1);

  it.each(["constraint", "or rollback"] as const)(
    "a %s failure half-way leaves nothing written and rejects with that statement's error",
    async (failure) => {
      test = createTestDatabase(engine);
      const outcome = await runPipelinedProbes(failure);
      expect(outcome).toEqual({ error: expect.stringMatching(/UNIQUE constraint failed: probe\.id/), midRead: null, written: [] });
      // The connection is usable and outside any transaction afterwards.
      await execute("INSERT INTO probe (id, n) VALUES (1, 1)");
      expect(await query("SELECT n FROM probe")).toEqual([{ n: 1 }]);
    },
  );

  it("writes every row in order, and a read in the middle sees the writes before it", async () => {
    test = createTestDatabase(engine);
    expect(await runPipelinedProbes("none")).toEqual({ error: null, midRead: { c: PROBE_FAIL_AT, m: PROBE_FAIL_AT }, written: allProbes });
  });

  it("refuses every later statement with the failure, and rejects with it even when the work fails on its own", async () => {
    test = createTestDatabase(engine);
    await execute("CREATE TABLE probe (id INTEGER PRIMARY KEY, n INTEGER)");
    await execute("INSERT INTO probe (id, n) VALUES (1, 0)");
    let later: unknown = null;
    const outcome = transaction(async (tx) => {
      tx.send(GuardedWrite.insert("probe", ["id", "n"], [1, 1]));
      await tx.query("SELECT 1").catch(async () => {
        later = await tx.execute("INSERT INTO probe (id, n) VALUES (2, 2)").catch((refused: unknown) => refused);
      });
      throw new Error("validation failed");
    });
    await expect(outcome).rejects.toThrow(/UNIQUE constraint failed/);
    expect(String(later)).toMatch(/UNIQUE constraint failed/);
    expect(await query("SELECT n FROM probe")).toEqual([{ n: 0 }]);
  });
});
