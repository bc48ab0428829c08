import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { QueueRow } from "../../data/change-queue";
import { execute, initDatabase, query, transaction } from "../../data/db";
import { createTestDatabase, ENGINES, type TestDatabase } from "../../data/testing/test-database";
import { rewindPullWindow } from "../pull/pull-windows";
import {
  applyDeferredStockDeltas,
  applyIdMap,
  conflictTouchedField,
  countDeferredStockDeltas,
  getUnresolvedConflicts,
  MAX_CONFLICTS,
  mergeLocalDuplicates,
  recordDeferredStockDelta,
  recordTerminalConflict,
  resolveConflictsById,
} from ".";

let test: TestDatabase;
const queue = () => query<QueueRow>("SELECT * FROM _sync_queue ORDER BY id");

async function queued(table: string, recordId: string, operation: string, payload: unknown) {
  await execute("INSERT INTO _sync_queue (table_name, record_id, operation, payload, created_at) VALUES (?, ?, ?, ?, ?)", [
    table,
    recordId,
    operation,
    JSON.stringify(payload),
    new Date().toISOString(),
  ]);
}

describe.each(ENGINES)("sync bookkeeping on the %s engine", (engine) => {
  beforeEach(async () => {
    test = createTestDatabase(engine);
    await initDatabase();
    for (const level of ["log", "info", "warn", "error"] as const) vi.spyOn(console, level).mockImplementation(() => {});
  });

  afterEach(() => {
    test.cleanup();
    vi.restoreAllMocks();
  });

  it("keeps 500 conflicts, trimming resolved ones first, then the oldest open", async () => {
    for (let n = 0; n < MAX_CONFLICTS; n++) {
      await recordTerminalConflict({ table_name: "customers", record_id: `c-${n}`, reason: "version_conflict", fields: "name" });
    }
    await resolveConflictsById([250]);
    await recordTerminalConflict({ table_name: "customers", record_id: "c-500", reason: "stale_timestamp", fields: null });
    const ids = async () => (await query<{ id: number }>("SELECT id FROM _sync_conflicts ORDER BY id")).map((row) => row.id);
    expect((await ids()).includes(250)).toBe(false);
    expect(await ids()).toHaveLength(MAX_CONFLICTS);
    await recordTerminalConflict({ table_name: "customers", record_id: "c-501", reason: "stale_timestamp", fields: null });
    expect((await ids())[0]).toBe(2);
    const [open] = await getUnresolvedConflicts("customers", ["c-500", "c-9"]);
    expect(open.record_id).toBe("c-9");
    expect(conflictTouchedField(open, "name")).toBe(true);
    expect(conflictTouchedField(open, "quantity")).toBe(false);
    expect(conflictTouchedField({ fields: null }, "quantity")).toBe(true);
  });

  it("re-points queued payloads to a server id by value, never by editing the text", async () => {
    const old = "cat-old";
    const server = 'cat-"new"\\1';
    await execute("INSERT INTO categories (id, name, store_id) VALUES (?, 'Pain relief', 'st-1')", [old]);
    await execute("INSERT INTO products (id, name, category_id, store_id, _synced) VALUES ('p-1', 'A', ?, 'st-1', 1), ('p-2', 'B', ?, 'st-2', 1)", [old, old]);
    await queued("products", "p-9", "UPDATE", { category_id: old, notes: `moved from ${old} today`, lines: [{ ref: old }] });
    await queued("categories", old, "UPDATE", { id: old, name: "Pain relief" });
    await transaction((tx) => applyIdMap({ categories: { [old]: server, "cat-x": 42 }, products: { "p-1": "p-elsewhere" } }, tx));
    expect(await query("SELECT id FROM categories")).toEqual([]);
    // Only the category's own store is re-pointed, and the touched product is queued again.
    expect(await query("SELECT id, category_id, _synced FROM products ORDER BY id")).toEqual([
      { id: "p-1", category_id: server, _synced: 0 },
      { id: "p-2", category_id: old, _synced: 1 },
    ]);
    const rows = await queue();
    expect(rows.map((row) => [row.table_name, row.record_id, JSON.parse(row.payload!)])).toEqual([
      ["products", "p-9", { category_id: server, notes: `moved from ${old} today`, lines: [{ ref: server }] }],
      ["categories", server, { id: server, name: "Pain relief" }],
      ["products", "p-1", expect.objectContaining({ id: "p-1", category_id: server })],
    ]);
  });

  it("merges a local category into a pulled one of the same name, but never a store-less one on a two-store device", async () => {
    await execute("INSERT INTO categories (id, name, store_id) VALUES ('cat-b', ' PAIN relief', 'st-1'), ('cat-loose', 'Pain relief', NULL)");
    await execute("INSERT INTO products (id, name, category_id, store_id) VALUES ('p-1', 'A', 'cat-b', 'st-1')");
    await queued("categories", "cat-b", "INSERT", { id: "cat-b", name: " PAIN relief" });
    await queued("categories", "cat-b", "UPDATE", { description: "tablets" });
    await execute("INSERT INTO stores (id, name) VALUES ('st-1', 'One'), ('st-2', 'Two')");
    await execute("INSERT INTO categories (id, name, store_id) VALUES ('cat-a', 'Pain relief', 'st-1')");
    await transaction((tx) => mergeLocalDuplicates("categories", [{ id: "cat-a", name: "Pain relief", store_id: "st-1" }], tx));
    expect(await query("SELECT id FROM categories ORDER BY id")).toEqual([{ id: "cat-a" }, { id: "cat-loose" }]);
    expect(await query("SELECT category_id FROM products")).toEqual([{ category_id: "cat-a" }]);
    expect((await queue()).map((row) => [row.table_name, row.record_id, row.operation])).toEqual([
      ["categories", "cat-a", "UPDATE"],
      ["products", "p-1", "INSERT"],
    ]);
  });

  it("rewinds a pull window three times, then restores the baseline", async () => {
    await execute("INSERT INTO _sync_state (store_id, table_name, last_synced_at) VALUES ('st-1', 'customers', '2026-01-01 00:00:00')");
    const outcomes = [];
    for (let n = 0; n < 4; n++) outcomes.push(await rewindPullWindow("st-1", "customers", "version_conflict"));
    expect(outcomes).toEqual([true, true, true, false]);
    expect(await query("SELECT last_synced_at, rewind_count, rewound_from FROM _sync_state")).toEqual([
      { last_synced_at: "2026-01-01 00:00:00", rewind_count: 3, rewound_from: null },
    ]);
  });

  it("holds a stock delta until its batch arrives, chronic at 10, 35 and 60", async () => {
    await execute("INSERT INTO products (id, name) VALUES ('p-1', 'A')");
    await execute(
      "INSERT INTO stock_movements (id, product_id, stock_batch_id, movement_type, quantity) VALUES ('m-1', 'p-1', 'b-1', 'purchase', 7), ('m-2', 'p-1', 'b-2', 'sale', -1)",
    );
    await recordDeferredStockDelta("m-1", "b-1", 7);
    await recordDeferredStockDelta("m-2", "b-2", -1);
    await execute("UPDATE stock_movements SET _deleted = 1 WHERE id = 'm-2'");
    expect(await applyDeferredStockDeltas({ countAttempts: false })).toEqual([]);
    expect(await query("SELECT movement_id, attempts FROM _pending_stock_deltas")).toEqual([{ movement_id: "m-1", attempts: 0 }]);
    const chronicAt: number[] = [];
    for (let attempt = 1; attempt <= 60; attempt++) if ((await applyDeferredStockDeltas()).length > 0) chronicAt.push(attempt);
    expect(chronicAt).toEqual([10, 35, 60]);
    expect(await countDeferredStockDeltas()).toBe(1);
    await execute("INSERT INTO stock_batches (id, product_id, quantity) VALUES ('b-1', 'p-1', 0)");
    await applyDeferredStockDeltas();
    expect(await countDeferredStockDeltas()).toBe(0);
    expect(await query("SELECT quantity FROM stock_batches WHERE id = 'b-1'")).toEqual([{ quantity: 7 }]);
  });
});
