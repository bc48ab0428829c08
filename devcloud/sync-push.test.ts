// @vitest-environment jsdom
// The push against the stand-in, on both engines: batches, item preparation, the success
// transaction, per-record order, refusals and what a lost answer costs.
import { randomUUID } from "node:crypto";
import { toast } from "sonner";
import { afterEach, beforeEach, describe, expect, it, vi, type MockInstance } from "vitest";
import { execute, initDatabase, query, setActiveStoreId } from "../frontend/data/db";
import type { QueueRow } from "../frontend/data/change-queue";
import { createTestDatabase, ENGINES, type TestDatabase } from "../frontend/data/testing/test-database";
import { getDeviceId } from "../frontend/sync";
import { attributeStorelessProductsFromEvidence, pushChanges, pushPacing, registerSyncCommandRunner, type SyncCommand } from "../frontend/sync/push";
import { resetTableFingerprintClock } from "../frontend/sync/push/health-figures";
import { pointClientAt, signedInOwner, useDevCloud } from "./testing";

const served = useDevCloud();
const cloud = () => served.cloud;

let db: TestDatabase;
let owner: ReturnType<typeof signedInOwner>;
let pauses: number[];
let warnings: MockInstance<typeof console.warn>;
let toasts: MockInstance<typeof toast.warning>;

const pushes = () => cloud().test.pushes();
const queue = () => query<QueueRow>("SELECT * FROM _sync_queue ORDER BY id");
const FUTURE = "2999-01-01T00:00:00.000Z";
let clockMs = Date.parse("2026-03-01T08:00:00.000Z");

/** A queue row as the record writes leave it; created in queue order. */
async function queued(table: string, recordId: string, operation: string, payload: Record<string, unknown>, nextRetryAt: string | null = null) {
  clockMs += 1000;
  await execute("INSERT INTO _sync_queue (table_name, record_id, operation, payload, created_at, next_retry_at) VALUES (?, ?, ?, ?, ?, ?)", [
    table,
    recordId,
    operation,
    JSON.stringify(payload),
    new Date(clockMs).toISOString(),
    nextRetryAt,
  ]);
  const [row] = await query<{ id: number }>("SELECT MAX(id) AS id FROM _sync_queue");
  return Number(row.id);
}

async function customer(id: string, fields: Record<string, unknown> = {}, operation = "INSERT") {
  const row = { id, first_name: `Customer ${id}`, store_id: owner.store.id, _version: 1, ...fields };
  await execute("INSERT OR REPLACE INTO customers (id, first_name, store_id, _version) VALUES (?, ?, ?, ?)", [id, row.first_name, row.store_id, row._version]);
  return queued("customers", id, operation, row);
}

/** A push from another till of the same store, straight to the endpoint. */
async function pushFromOtherTill(changes: Record<string, unknown>[]) {
  const response = await fetch(`${cloud().apiUrl}/app/sync/push`, {
    method: "POST",
    headers: { "Content-Type": "application/json", Authorization: `Bearer ${owner.token}`, "X-Store-Id": owner.store.id, "X-Device-Id": "till-a" },
    body: JSON.stringify({ changes }),
  });
  return response.json();
}

describe.each(ENGINES)("push on the %s engine", (engine) => {
  beforeEach(async () => {
    pointClientAt(cloud());
    cloud().test.clearPushSwitches();
    owner = signedInOwner(cloud());
    db = createTestDatabase(engine);
    await initDatabase();
    setActiveStoreId(owner.store.id);
    resetTableFingerprintClock();
    pauses = [];
    pushPacing.sleep = async (ms) => void pauses.push(ms);
    for (const level of ["log", "info", "error", "debug"] as const) vi.spyOn(console, level).mockImplementation(() => {});
    warnings = vi.spyOn(console, "warn").mockImplementation(() => {});
    toasts = vi.spyOn(toast, "warning").mockImplementation(() => "");
  });

  afterEach(() => {
    db.cleanup();
    setActiveStoreId(null);
    registerSyncCommandRunner(null);
    vi.restoreAllMocks();
  });

  const pushCountBefore = () => pushes().length;

  it("sends 120 due rows as 50, 50 and 20 with 1100 ms between, the same figures in each", async () => {
    const before = pushCountBefore();
    for (let n = 0; n < 120; n++) await customer(`c-${n}`);
    expect(await pushChanges()).toEqual({ pushed: 120, failedBatches: 0 });
    const mine = pushes().slice(before);
    expect(mine.map((push) => (push.body.changes as unknown[]).length)).toEqual([50, 50, 20]);
    expect(pauses).toEqual([1100, 1100]);
    const figures = mine.map(({ body }) => JSON.stringify([body.stock_fingerprint, body.table_fingerprint, body.queue_state]));
    expect(new Set(figures).size).toBe(1);
    expect(mine[0].body.queue_state).toMatchObject({ queue_depth: 120, stuck: [] });
    expect(mine[0].body.table_fingerprint).toMatchObject({ tables: expect.arrayContaining([{ t: "customers", r: 120, v: 120, p: 120 }]) });
    expect(mine.every((push) => push.storeId === owner.store.id && push.runId && push.runId === mine[0].runId)).toBe(true);
    expect(await queue()).toEqual([]);
    expect(cloud().test.syncRecords(owner.store.id, "customers")).toHaveLength(120);
    expect(await query("SELECT COUNT(*) AS n FROM customers WHERE _synced = 1")).toEqual([{ n: 120 }]);
  });

  it("sends a record's three UPDATE rows as one item and settles all three", async () => {
    await customer("c-1");
    await pushChanges();
    const before = pushCountBefore();
    await queued("customers", "c-1", "UPDATE", { first_name: "Ada", _version: 1 });
    await queued("customers", "c-1", "UPDATE", { phone: "0803", _version: 1 });
    await queued("customers", "c-1", "UPDATE", { first_name: "Adaeze", _version: 1 });
    expect(await pushChanges()).toEqual({ pushed: 3, failedBatches: 0 });
    const [sent] = pushes().slice(before);
    expect(sent.body.changes).toEqual([expect.objectContaining({ record_id: "c-1", payload: { first_name: "Adaeze", phone: "0803", _version: 1 } })]);
    expect(await queue()).toEqual([]);
    expect(cloud().test.syncRecords(owner.store.id, "customers")[0]).toMatchObject({ version: 2, data: { first_name: "Adaeze", phone: "0803" } });
    expect(await query("SELECT _version FROM customers WHERE id = 'c-1'")).toEqual([{ _version: 2 }]);
  });

  it("prepares items: bookkeeping keys dropped, timestamps in the server's form, a product with a bad category kept back", async () => {
    const before = pushCountBefore();
    await customer("c-1", { created_at: "2024-05-01T10:00:00.000Z", updated_at: "2024-05-01T10:00:00+01:00", _synced: 0, _deleted: 0 });
    await execute("INSERT INTO products (id, name, category_id) VALUES ('p-bad', 'Bad', 'misc'), ('p-good', 'Good', NULL)");
    const bad = await queued("products", "p-bad", "INSERT", { id: "p-bad", name: "Bad", category_id: "misc" });
    await queued("products", "p-good", "INSERT", { id: "p-good", name: "Good", brand_name: "B", supplier_id: "s-1" });
    await queued("stock_batches", "b-1", "INSERT", { id: "b-1", product_id: "p-good", quantity: 3, selling_price: 9 });
    expect(await pushChanges()).toEqual({ pushed: 3, failedBatches: 0 });
    const changes = pushes().slice(before)[0].body.changes as { record_id: string; payload: Record<string, unknown> }[];
    expect(changes.map((change) => change.record_id)).toEqual(["c-1", "p-good", "b-1"]);
    expect(changes[0].payload).toMatchObject({ created_at: "2024-05-01 10:00:00", updated_at: "2024-05-01T10:00:00+01:00" });
    expect(changes[0].payload).not.toHaveProperty("_synced");
    expect(changes[0].payload).not.toHaveProperty("_deleted");
    expect(changes[1].payload).toEqual({ id: "p-good", name: "Good" });
    expect(changes[2].payload).toEqual({ id: "b-1", product_id: "p-good", quantity: 3, batch_number: "Opening Stock" });
    // Refused before sending, it is reported at once (the crash record queues as feedback).
    expect((await queue()).filter((row) => row.table_name !== "feedback")).toEqual([
      expect.objectContaining({ id: bad, retry_count: 1, last_error: "[REPORTED] Invalid category_id (not a UUID)" }),
    ]);
  });

  it("settles a version conflict: row gone, conflict logged, window rewound, one toast", async () => {
    cloud().test.refusePushItems({ table_name: "customers", reason: "version_conflict" });
    await customer("c-1", { phone: "0803" });
    expect(await pushChanges()).toEqual({ pushed: 0, failedBatches: 0 });
    expect(await queue()).toEqual([]);
    expect(await query("SELECT table_name, record_id, reason, fields, resolved_at FROM _sync_conflicts")).toEqual([
      { table_name: "customers", record_id: "c-1", reason: "version_conflict", fields: "first_name,id,phone,store_id", resolved_at: null },
    ]);
    expect(await query("SELECT store_id, table_name, last_synced_at, rewind_count FROM _sync_state")).toEqual([
      { store_id: owner.store.id, table_name: "customers", last_synced_at: null, rewind_count: 1 },
    ]);
    expect(toasts.mock.calls).toEqual([
      ["A change to a customer could not be saved because the record changed since this edit. The server's current version was kept."],
    ]);
    // A later delivery of the record closes its conflict.
    cloud().test.clearPushSwitches();
    await customer("c-1");
    await pushChanges();
    expect(await query("SELECT COUNT(*) AS n FROM _sync_conflicts WHERE resolved_at IS NULL")).toEqual([{ n: 0 }]);
  });

  it("keeps a record's rows in order", async () => {
    // An INSERT backing off holds its due UPDATE back, until a manual push sends both, INSERT first.
    let before = pushCountBefore();
    await queued("customers", "c-1", "INSERT", { id: "c-1", first_name: "Ada", store_id: owner.store.id }, FUTURE);
    await queued("customers", "c-1", "UPDATE", { phone: "0803", _version: 1 });
    await execute("INSERT INTO customers (id, first_name, store_id) VALUES ('c-1', 'Ada', ?)", [owner.store.id]);
    expect(await pushChanges()).toEqual({ pushed: 0, failedBatches: 0 });
    expect(pushes().slice(before).flatMap((push) => push.body.changes as unknown[])).toEqual([]);
    expect(await pushChanges(true)).toEqual({ pushed: 2, failedBatches: 0 });
    const manual = pushes().slice(before).filter((push) => push.manual);
    expect(manual.flatMap((push) => (push.body.changes as { operation: string }[]).map((change) => change.operation))).toEqual(["INSERT", "UPDATE"]);

    // An INSERT in a failed first batch keeps its UPDATE in the third batch back.
    before = pushCountBefore();
    await customer("c-2");
    for (let n = 0; n < 100; n++) await customer(`filler-${n}`);
    await queued("customers", "c-2", "UPDATE", { phone: "0805", _version: 1 });
    cloud().test.addFault({ kind: "status", status: 500, body: { message: "down" }, path: "/app/sync/push", count: 1 });
    expect(await pushChanges()).toEqual({ pushed: 51, failedBatches: 1 });
    const sent = pushes().slice(before);
    expect(sent.map((push) => (push.body.changes as unknown[]).length)).toEqual([50, 1]);
    const c2 = (await queue()).filter((row) => row.record_id === "c-2");
    expect(c2.map((row) => [row.operation, row.retry_count])).toEqual([
      ["INSERT", 1],
      ["UPDATE", 0],
    ]);

    // A terminal refusal of an UPDATE whose refused INSERT still waits backs off instead.
    await execute("DELETE FROM _sync_queue");
    cloud().test.refusePushItems({ record_id: "c-3", operation: "INSERT", reason: "server busy" });
    cloud().test.refusePushItems({ record_id: "c-3", operation: "UPDATE", reason: "version_conflict" });
    await customer("c-3");
    await queued("customers", "c-3", "UPDATE", { phone: "0806", _version: 1 });
    await pushChanges();
    expect((await queue()).map((row) => [row.operation, row.retry_count, row.last_error])).toEqual([
      ["INSERT", 1, "server busy"],
      ["UPDATE", 1, "version_conflict"],
    ]);
    expect(await query("SELECT * FROM _sync_conflicts")).toEqual([]);
  });

  it("skips and logs tables of the answer it does not have", async () => {
    const id = await customer("c-1");
    await customer("c-2");
    cloud().test.addFault({
      kind: "status",
      status: 200,
      path: "/app/sync/push",
      count: 1,
      body: {
        success: true,
        failed: [{ id, table_name: "no_such_table", record_id: "c-1", reason: "version_conflict" }],
        versions: { 'customers" SET _version = 99; --': { "c-2": 7 }, customers: { "c-2": 4 } },
        purged_ids: { no_such_table: ["c-2"] },
      },
    });
    expect(await pushChanges()).toEqual({ pushed: 1, failedBatches: 0 });
    expect((await queue()).map((row) => [row.id, row.retry_count])).toEqual([[id, 0]]);
    expect(await query("SELECT id, _version FROM customers ORDER BY id")).toEqual([
      { id: "c-1", _version: 1 },
      { id: "c-2", _version: 4 },
    ]);
    expect(await query("SELECT * FROM _sync_conflicts")).toEqual([]);
    const logged = warnings.mock.calls.map((call) => String(call[0]));
    expect(logged).toContain('[Sync] Ignoring unknown table "no_such_table" in the push answer\'s failed');
    expect(logged).toContain('[Sync] Ignoring unknown table "customers" SET _version = 99; --" in the push answer\'s versions');
  });

  it("purges only soft-deleted rows the answer names", async () => {
    await execute("INSERT INTO customers (id, first_name, store_id, _deleted) VALUES ('gone', 'A', ?, 1), ('live', 'B', ?, 0)", [owner.store.id, owner.store.id]);
    await queued("customers", "gone", "DELETE", { id: "gone" });
    await queued("customers", "live", "DELETE", { id: "live" });
    expect(await pushChanges()).toEqual({ pushed: 2, failedBatches: 0 });
    expect(await query("SELECT id FROM customers")).toEqual([{ id: "live" }]);
    expect(cloud().test.syncRecords(owner.store.id, "customers").map((record) => [record.record_id, record.deleted])).toEqual([
      ["gone", true],
      ["live", true],
    ]);
  });

  it("merges a category another till made under the same name", async () => {
    const tillA = randomUUID();
    const tillB = randomUUID();
    await pushFromOtherTill([{ id: 1, table_name: "categories", record_id: tillA, operation: "INSERT", payload: { id: tillA, name: "Pain Relief", store_id: owner.store.id } }]);
    await execute("INSERT INTO categories (id, name, store_id) VALUES (?, 'pain relief ', ?)", [tillB, owner.store.id]);
    await execute("INSERT INTO products (id, name, category_id, store_id) VALUES ('p-1', 'Paracetamol', ?, ?), ('p-2', 'Ibuprofen', ?, ?)", [
      tillB,
      owner.store.id,
      tillB,
      owner.store.id,
    ]);
    await queued("products", "p-1", "INSERT", { id: "p-1", name: "Paracetamol", category_id: tillB, store_id: owner.store.id });
    await queued("products", "p-2", "INSERT", { id: "p-2", name: "Ibuprofen", category_id: tillB, store_id: owner.store.id });
    await queued("categories", tillB, "INSERT", { id: tillB, name: "pain relief ", store_id: owner.store.id });
    await pushChanges();
    expect(await query("SELECT id FROM categories")).toEqual([]);
    expect(await query("SELECT id, category_id, _synced FROM products ORDER BY id")).toEqual([
      { id: "p-1", category_id: tillA, _synced: 0 },
      { id: "p-2", category_id: tillA, _synced: 0 },
    ]);
    const rows = await queue();
    expect(rows.map((row) => [row.table_name, row.record_id, row.operation, JSON.parse(row.payload!).category_id])).toEqual([
      ["products", "p-1", "INSERT", tillA],
      ["products", "p-2", "INSERT", tillA],
    ]);
    await pushChanges();
    expect(cloud().test.syncRecords(owner.store.id, "categories").map((record) => record.record_id)).toEqual([tillA]);
    expect(cloud().test.syncRecords(owner.store.id, "products").map((record) => record.data.category_id)).toEqual([tillA, tillA]);
  });

  it("costs nothing when the answer is lost after the stand-in applied the batch", async () => {
    await customer("c-1");
    await pushChanges();
    await customer("c-2");
    await queued("customers", "c-1", "UPDATE", { phone: "0803", _version: 1 });
    cloud().test.addFault({ kind: "drop-after", path: "/app/sync/push", count: 1 });
    expect(await pushChanges()).toEqual({ pushed: 0, failedBatches: 1 });
    expect(await queue()).toHaveLength(2);
    expect(await pushChanges(true)).toEqual({ pushed: 2, failedBatches: 0 });
    expect(cloud().test.syncRecords(owner.store.id, "customers").map((record) => [record.record_id, record.version])).toEqual([
      ["c-1", 2],
      ["c-2", 1],
    ]);
    // The device never learnt version 2; its next edit is behind only by its own write.
    await queued("customers", "c-1", "UPDATE", { phone: "0804", _version: 1 });
    expect(await pushChanges()).toEqual({ pushed: 1, failedBatches: 0 });
    expect(await query("SELECT * FROM _sync_conflicts")).toEqual([]);
    expect(toasts).not.toHaveBeenCalled();
    expect(cloud().test.syncRecords(owner.store.id, "customers")[0]).toMatchObject({ version: 3, data: { phone: "0804" } });
  });

  it("delivers command outcomes with an empty batch and hands back the device's commands", async () => {
    const before = pushCountBefore();
    expect(await pushChanges()).toEqual({ pushed: 0, failedBatches: 0 });
    expect(pushes().slice(before)).toEqual([]);
    await execute("INSERT INTO _pending_command_results (command_id, status, result, recorded_at) VALUES ('cmd-1', 'applied', 'ok', ?)", [new Date().toISOString()]);
    await pushChanges();
    const [sent] = pushes().slice(before);
    expect(sent.body).toMatchObject({ changes: [], sync_command_results: [{ id: "cmd-1", status: "applied", result: "ok" }] });
    expect(await query("SELECT * FROM _pending_command_results")).toEqual([]);

    // Commands queued for this device come back with the next answer and go to the installed runner.
    const received: SyncCommand[] = [];
    registerSyncCommandRunner(async (commands) => void received.push(...commands));
    cloud().test.queueSyncCommand(getDeviceId(), { id: "cmd-2", action: "force_resync", table_name: "products" });
    await customer("c-1");
    await pushChanges();
    expect(received).toEqual([{ id: "cmd-2", action: "force_resync", table_name: "products" }]);
  });

  it("gives a store-less product the one store its stock rows name, before sending it", async () => {
    await execute("INSERT INTO stores (id, name) VALUES (?, 'One'), ('st-other', 'Two')", [owner.store.id]);
    await execute("INSERT INTO products (id, name) VALUES ('p-1', 'A'), ('p-2', 'B')");
    await execute(
      `INSERT INTO stock_movements (id, product_id, movement_type, quantity, store_id) VALUES
       ('m-1', 'p-1', 'purchase', 5, ?), ('m-2', 'p-2', 'purchase', 5, ?), ('m-3', 'p-2', 'purchase', 5, 'st-other')`,
      [owner.store.id, owner.store.id],
    );
    await queued("products", "p-1", "INSERT", { id: "p-1", name: "A" });
    await queued("products", "p-2", "INSERT", { id: "p-2", name: "B" });
    expect(await attributeStorelessProductsFromEvidence()).toBe(1);
    expect(await query("SELECT id, store_id FROM products ORDER BY id")).toEqual([
      { id: "p-1", store_id: owner.store.id },
      { id: "p-2", store_id: null },
    ]);
    expect((await queue()).map((row) => JSON.parse(row.payload!).store_id)).toEqual([owner.store.id, undefined]);
  });
});
