import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { STORAGE_KEYS } from "../../foundation/storage/keys";
import { execute, query, setActiveStoreId, transaction } from "../db";
import { createTestDatabase, ENGINES, type TestDatabase } from "../testing/test-database";
import { insert, remove, softDelete } from "../writes";
import {
  drainDeliveredAges,
  forceSyncAllData,
  getPendingSyncItems,
  hasPendingNonCrashFeedback,
  markSynced,
  peekDeliveredAges,
  recordSyncFailure,
  registerSyncFailureReporter,
  requeueOrphanedRows,
  requeueOrphanedRowsOnce,
  serializeRequeuePayload,
  type QueueRow,
  type SyncFailureReporter,
} from ".";

const NOW = new Date("2026-03-01T12:00:00.000Z");
const queue = () => query<QueueRow>("SELECT * FROM _sync_queue ORDER BY id");
const queueRow = async (id: number) => (await query<QueueRow>("SELECT * FROM _sync_queue WHERE id = ?", [id]))[0];

async function queueItem(table: string, recordId: string, createdAt = NOW.toISOString()): Promise<number> {
  await execute("INSERT INTO _sync_queue (table_name, record_id, operation, payload, created_at) VALUES (?, ?, 'INSERT', '{}', ?)", [
    table,
    recordId,
    createdAt,
  ]);
  const [row] = await query<{ id: number }>("SELECT MAX(id) AS id FROM _sync_queue");
  return Number(row.id);
}

function memoryStorage(): Storage {
  const items = new Map<string, string>();
  return {
    get length() {
      return items.size;
    },
    clear: () => items.clear(),
    getItem: (key) => items.get(key) ?? null,
    key: (index) => [...items.keys()][index] ?? null,
    removeItem: (key) => void items.delete(key),
    setItem: (key, value) => void items.set(key, String(value)),
  };
}

function recordingReporter() {
  const reporter = {
    crashes: [] as string[],
    captured: [] as string[],
    isExpectedSyncNoise: (error: unknown) => String(error).includes("Failed to fetch"),
    logCrash: (message: string) => void reporter.crashes.push(message),
    captureMessage: (message: string) => void reporter.captured.push(message),
  } satisfies SyncFailureReporter & Record<string, unknown>;
  return reporter;
}

let test: TestDatabase;
beforeEach(() => {
  vi.stubGlobal("window", { localStorage: memoryStorage(), sessionStorage: memoryStorage() });
});
afterEach(() => {
  test?.cleanup();
  registerSyncFailureReporter(null);
  setActiveStoreId(null);
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe.each(ENGINES)("change queue on the %s engine", (engine) => {
  beforeEach(() => {
    test = createTestDatabase(engine);
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(NOW);
  });

  it("backs off 30 s doubling to an hour, reports once at the fifth failure and keeps the mark after", async () => {
    const reporter = recordingReporter();
    registerSyncFailureReporter(reporter);
    const id = await queueItem("products", "p-1");
    const seen: [number, number, string | null][] = [];
    for (let attempt = 1; attempt <= 8; attempt++) {
      await recordSyncFailure(id, `refused ${attempt}`);
      const row = await queueRow(id);
      seen.push([Number(row.retry_count), Date.parse(row.next_retry_at!) - NOW.getTime(), row.last_error]);
    }
    expect(seen).toEqual([
      [1, 30_000, "refused 1"],
      [2, 60_000, "refused 2"],
      [3, 120_000, "refused 3"],
      [4, 240_000, "refused 4"],
      [5, 480_000, "[REPORTED] refused 5"],
      [6, 960_000, "[REPORTED] refused 6"],
      [7, 1_920_000, "[REPORTED] refused 7"],
      [8, 3_600_000, "[REPORTED] refused 8"],
    ]);
    expect(reporter.crashes).toEqual(["Sync item stuck after 5 attempts on products/p-1: refused 5"]);
  });

  it("reports a stuck row to the crash log as a crash row, even from inside a transaction", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    vi.spyOn(console, "log").mockImplementation(() => {});
    // The crash log's telemetry must not leave the machine.
    const fetch = vi.fn(async () => new Response(null, { status: 204 }));
    vi.stubGlobal("fetch", fetch);
    const id = await queueItem("products", "p-1");
    await transaction(async (tx) => {
      await tx.execute("UPDATE _sync_queue SET retry_count = 4 WHERE id = ?", [id]);
      await recordSyncFailure(id, "store refused", false, tx);
    });
    await vi.waitFor(async () => {
      const crashes = await query<{ type: string; content: string }>("SELECT type, content FROM feedback");
      expect(crashes).toEqual([
        { type: "bug", content: expect.stringContaining("Sync item stuck after 5 attempts on products/p-1: store refused") },
      ]);
    });
  });

  it("reports a forced failure at once, cuts long texts and stays quiet about sync noise", async () => {
    const reporter = recordingReporter();
    registerSyncFailureReporter(reporter);
    const forced = await queueItem("products", "p-1");
    await recordSyncFailure(forced, "x".repeat(301), true);
    expect((await queueRow(forced)).last_error).toBe(`[REPORTED] ${"x".repeat(300)}…[truncated]`);
    expect(reporter.crashes).toHaveLength(1);

    const offline = await queueItem("products", "p-2");
    await recordSyncFailure(offline, "TypeError: Failed to fetch", true);
    expect((await queueRow(offline)).retry_count).toBe(1);
    expect(reporter.crashes).toHaveLength(1);
  });

  it("drops an undeliverable crash record after five failures but keeps a user's feedback", async () => {
    const reporter = recordingReporter();
    registerSyncFailureReporter(reporter);
    await execute("INSERT INTO feedback (id, type, content, fingerprint) VALUES ('crash', 'bug', 'boom', 'fp-1'), ('note', 'bug', 'till is slow', NULL)");
    const crashQueue = await queueItem("feedback", "crash");
    const noteQueue = await queueItem("feedback", "note");
    expect(await hasPendingNonCrashFeedback()).toBe(true);
    for (let attempt = 0; attempt < 5; attempt++) {
      await recordSyncFailure(crashQueue, "server said no");
      await recordSyncFailure(noteQueue, "server said no");
    }
    expect((await queue()).map((q) => q.record_id)).toEqual(["note"]);
    expect(await query("SELECT id, _synced FROM feedback ORDER BY id")).toEqual([
      { id: "crash", _synced: 1 },
      { id: "note", _synced: 0 },
    ]);
    // Stuck feedback goes straight to error tracking, never through the crash log (another feedback row).
    expect(reporter.crashes).toEqual([]);
    expect(reporter.captured).toHaveLength(2);
    expect(await hasPendingNonCrashFeedback()).toBe(true);
    await execute("DELETE FROM _sync_queue");
    await queueItem("feedback", "crash");
    expect(await hasPendingNonCrashFeedback()).toBe(false);
  });

  it("hands out due rows oldest first, all rows on request", async () => {
    const late = await queueItem("products", "late", "2026-03-01T11:00:00.000Z");
    await queueItem("products", "early", "2026-03-01T10:00:00.000Z");
    const waiting = await queueItem("products", "waiting", "2026-03-01T09:00:00.000Z");
    await execute("UPDATE _sync_queue SET next_retry_at = ? WHERE id = ?", ["2026-03-01T12:00:30.000Z", waiting]);
    await execute("UPDATE _sync_queue SET next_retry_at = ? WHERE id = ?", [NOW.toISOString(), late]);

    expect((await getPendingSyncItems()).map((q) => q.record_id)).toEqual(["early", "late"]);
    expect((await getPendingSyncItems(true)).map((q) => q.record_id)).toEqual(["waiting", "early", "late"]);
  });

  it("waits for a transaction in flight before handing out its rows", async () => {
    setActiveStoreId("store-a");
    let release!: () => void;
    const gate = new Promise<void>((resolve) => (release = resolve));
    const sale = transaction(async (tx) => {
      await insert("customers", { id: "c-1", first_name: "Ada" }, { tx });
      await gate;
      await insert("customers", { id: "c-2", first_name: "Bola" }, { tx });
    });
    const pending = getPendingSyncItems();
    release();
    await sale;
    expect((await pending).filter((q) => q.table_name === "customers").map((q) => q.record_id)).toEqual(["c-1", "c-2"]);
  });

  it("settles delivered rows: out of the queue, records synced, ages counted by bucket", async () => {
    await execute("INSERT INTO products (id, name) VALUES ('p-1', 'a'), ('p-2', 'b')");
    const ids = [
      await queueItem("products", "p-1", new Date(NOW.getTime() - 59_999).toISOString()),
      await queueItem("products", "p-2", new Date(NOW.getTime() - 60_000).toISOString()),
      await queueItem("products", "p-2", new Date(NOW.getTime() - 2 * 86_400_000).toISOString()),
    ];
    const kept = await queueItem("products", "p-3");
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    await markSynced(ids, [
      { table_name: "products", record_id: "p-1" },
      { table_name: "products", record_id: "p-2" },
      { table_name: "no_such_table", record_id: "x" },
    ]);
    expect(warn).toHaveBeenCalledWith("[Sync] Failed to flag no_such_table/x as synced:", expect.any(Error));
    expect((await queue()).map((q) => q.id)).toEqual([kept]);
    expect(await query("SELECT id, _synced FROM products ORDER BY id")).toEqual([
      { id: "p-1", _synced: 1 },
      { id: "p-2", _synced: 1 },
    ]);
    const expected = { under_1m: 1, under_5m: 1, under_1h: 0, under_1d: 0, over_1d: 1 };
    expect(peekDeliveredAges()).toEqual(expected);
    expect(drainDeliveredAges()).toEqual(expected);
    expect(peekDeliveredAges()).toBeNull();
  });

  it("requeues unsynced live rows that lost their queue row, once per device", async () => {
    await execute(`INSERT INTO customers (id, first_name, last_name, created_at, _synced, _deleted) VALUES
      ('orphan', 'Ada', NULL, '2025-05-05T00:00:00.000Z', 0, 0),
      ('queued', 'Bola', NULL, NULL, 0, 0),
      ('synced', 'Chidi', NULL, NULL, 1, 0),
      ('deleted', 'Dayo', NULL, NULL, 0, 1),
      ('no-date', 'Efe', NULL, NULL, NULL, NULL)`);
    await queueItem("customers", "queued");

    expect(await requeueOrphanedRowsOnce(["customers", "suppliers"])).toEqual({ customers: 2, suppliers: 0 });
    const requeued = (await queue()).filter((q) => q.record_id !== "queued");
    expect(requeued.map((q) => [q.record_id, q.operation, q.created_at])).toEqual([
      ["orphan", "INSERT", "2025-05-05T00:00:00.000Z"],
      ["no-date", "INSERT", NOW.toISOString()],
    ]);
    const orphanPayload = JSON.parse(requeued[0].payload!);
    expect(orphanPayload).toMatchObject({ id: "orphan", first_name: "Ada" });
    expect(orphanPayload).not.toHaveProperty("last_name");
    expect(window.localStorage.getItem(STORAGE_KEYS.orphanRequeueMarker)).toBe(NOW.toISOString());

    await execute("DELETE FROM _sync_queue");
    expect(await requeueOrphanedRowsOnce(["customers"])).toBeNull();
    expect(await queue()).toEqual([]);
    expect(await requeueOrphanedRows(["customers"], { customers: ["no-date"] })).toEqual({ customers: 1 });
    expect(await requeueOrphanedRows(["customers"], { customers: [] })).toEqual({ customers: 0 });
  });

  it("force-syncs every row again but keeps pending hard deletes and other tables' rows", async () => {
    setActiveStoreId("store-a");
    await insert("products", { id: "p-1", name: "Kept" });
    await insert("products", { id: "p-2", name: "Gone" });
    await softDelete("products", "p-1");
    await remove("products", "p-2");
    await queueItem("stock_audit_drafts", "draft-1");

    const message = await forceSyncAllData();
    const rows = await queue();
    const productRows = rows.filter((q) => q.table_name === "products");
    expect(productRows.map((q) => [q.record_id, q.operation])).toEqual([
      ["p-2", "DELETE"],
      ["p-1", "INSERT"],
    ]);
    expect(JSON.parse(productRows[1].payload!)).toMatchObject({ id: "p-1", _deleted: 1, _synced: 0 });
    expect(rows.some((q) => q.table_name === "stock_audit_drafts")).toBe(true);
    const requeued = rows.filter((q) => q.operation === "INSERT" && q.table_name !== "stock_audit_drafts").length;
    expect(message).toBe(`Done! Queued ${requeued} records. You can now press 'Sync' on the POS to push everything to the cloud.`);
  });
});

it("serializes a requeued row without its null columns", () => {
  expect(serializeRequeuePayload({ id: "a", name: "x", barcode: null, price: 0, note: "" })).toBe('{"id":"a","name":"x","price":0,"note":""}');
});
