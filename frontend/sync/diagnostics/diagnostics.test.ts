// @vitest-environment jsdom
// The device report: what it reads from a real database, that reading writes nothing, and the
// report text.
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { execute, query } from "@/data/db";
import { ENGINES, type TestDatabase } from "@/data/testing/test-database";
import { closeShop, openShop, STORE_ID } from "@/stock/test-fixtures";
import { collectDeviceDiagnostics, type DeviceDiagnostics } from "./collect";
import { buildReport, DATABASE_ERROR_TEXT, truncateReport } from "./report";

const NOW = Date.parse("2026-03-05T12:00:00.000Z");
const minutesAgo = (minutes: number) => new Date(NOW - minutes * 60_000).toISOString();
const PIN_HASH = "$2b$10$abcdefghijklmnopqrstuuN0dTvLsF2S7dYq4m1Xj3kq9xHq1bC6e";

function emptyDiagnostics(): DeviceDiagnostics {
  return {
    queue: [],
    queueTotal: 0,
    crashTelemetryQueued: 0,
    syncState: [],
    pendingDeltas: [],
    deltas: { total: 0, maxAttempts: 0, chronic: 0, productMissing: 0 },
    conflicts: 0,
    integrity: { checked: 0, diverged: 0, pending: 0, unreconstructable: 0, netUnitDelta: 0, divergedBatches: [] },
    resolution: { products: 0, unresolvableCategory: 0, productsWithoutBatches: 0, batchesWithoutMovements: 0 },
    stuckRows: [],
    conflictGroups: [],
    batchConflicts: [],
    batchCosts: [],
    lastSyncOutcome: null,
    orphans: [],
    crashes: [],
    missingTables: [],
    deliveredAges: null,
  };
}

const crash = (message: string) => ({ area: "pos", message, occurrence_count: 2, last_occurred_at: "2026-03-05T11:00:00.000Z", synced: false });

describe("the report text", () => {
  const header = { Device: "Till 1 (KLV-1)", Store: "Main (store-1)" };

  it.each<[string, Partial<DeviceDiagnostics>, string[], string[]]>([
    ["an empty queue", {}, ["Sync queue: 0 item(s), 0 unresolved conflict(s)"], ["pending,", "Oldest unsynced edit", "Recent crashes"]],
    [
      "a queue whose oldest row is 135 minutes old",
      {
        queue: [
          { table_name: "sales", pending: 3, retrying: 1, oldest: minutesAgo(135), last_error: null },
          { table_name: "products", pending: 1, retrying: 0, oldest: minutesAgo(20), last_error: null },
        ],
        queueTotal: 4,
        crashTelemetryQueued: 1,
        conflicts: 2,
      },
      ["Sync queue: 4 item(s), of which 1 are crash reports, 2 unresolved conflict(s)", "  sales: 3 pending, 1 retrying", "  Oldest unsynced edit: 2h 15m old"],
      [],
    ],
    ["a crash holding a statement", { crashes: [crash("INSERT INTO sales (id) VALUES ('x')")] }, [`  pos · ${DATABASE_ERROR_TEXT} · x2 · last 2026-03-05T11:00:00.000Z · NOT yet synced`], ["INSERT INTO"]],
    ["a constraint failure in any case", { crashes: [crash("NOT NULL CONSTRAINT failed: sales.total")] }, [DATABASE_ERROR_TEXT], ["sales.total"]],
    ["a plain crash", { crashes: [crash("Cannot read properties of undefined")] }, ["  pos · Cannot read properties of undefined · x2"], []],
    [
      "diverged stock and stuck deltas",
      {
        integrity: { checked: 3, diverged: 1, pending: 0, unreconstructable: 0, netUnitDelta: -1, divergedBatches: [{ batchId: "b-1", batchQuantity: 7, movementQuantity: 8, delta: -1 }] },
        deltas: { total: 4, maxAttempts: 12, chronic: 1, productMissing: 2 },
      },
      [
        "Stock integrity: 3 checked, 1 diverged, 0 awaiting a delta, 0 unreconstructable, net -1 units",
        "  batch b-1: stored 7 vs log 8 (-1)",
        "Unapplied stock deltas: 4, 1 chronic (10+ attempts), 2 whose product is gone locally (a resync will NOT clear these)",
      ],
      [],
    ],
    [
      "a failed last attempt and a rewound window",
      {
        lastSyncOutcome: { at: "2026-03-05T10:00:00.000Z", success: false, pushed: 0, pulled: 0, reason: "network" },
        syncState: [{ table_name: "sales", last_synced_at: null, server_cursor: "c1", rewind_count: 2, rewound_from: null }],
      },
      ["Last sync ATTEMPT: 2026-03-05T10:00:00.000Z — FAILED: network", "  sales: last synced never (mid-window) · 2 rewind(s), baseline unknown"],
      [],
    ],
  ])("for %s", (_case, figures, present, absent) => {
    const lines = buildReport({ ...emptyDiagnostics(), ...figures }, header, NOW).split("\n");
    expect(lines.slice(0, 4)).toEqual(["Kelvora device report", "", "Device: Till 1 (KLV-1)", "Store: Main (store-1)"]);
    for (const line of present) expect(lines.some((text) => text.includes(line))).toBe(true);
    for (const text of absent) expect(lines.join("\n")).not.toContain(text);
  });

  it("cuts a 70000-character text to exactly 60000 characters ending with the marker", () => {
    const text = "x".repeat(69_999) + "y";
    const cut = truncateReport(text);
    expect(cut).toHaveLength(60_000);
    const [, omitted] = /\n\[truncated: (\d+) characters omitted\]$/.exec(cut)!;
    expect(cut.length - (cut.length - cut.indexOf("\n[truncated")) + Number(omitted)).toBe(70_000);
    expect(truncateReport("short")).toBe("short");
  });

  it("keeps a long report within 60000 characters", () => {
    const orphans = Array.from({ length: 3500 }, (_, n) => ({ table_name: `table_${String(n).padStart(6, "0")}`, count: 1 }));
    const report = buildReport({ ...emptyDiagnostics(), orphans }, header, NOW);
    expect(report).toHaveLength(60_000);
    expect(report.startsWith("Kelvora device report")).toBe(true);
  });
});

describe.each(ENGINES)("collecting on the %s engine", (engine) => {
  let test: TestDatabase;
  beforeEach(async () => {
    test = await openShop(engine);
  });
  afterEach(() => {
    closeShop(test);
    localStorage.clear();
  });

  async function everyRow(): Promise<Record<string, unknown[]>> {
    const tables = await query<{ name: string }>("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
    const rows: Record<string, unknown[]> = {};
    for (const { name } of tables) rows[name] = await query(`SELECT * FROM "${name}"`);
    return rows;
  }

  it("reads every figure and changes nothing", async () => {
    await execute("INSERT INTO categories (id, name, store_id) VALUES ('c-gone', 'gone', ?)", [STORE_ID]);
    await execute("UPDATE categories SET _deleted = 1 WHERE id = 'c-gone'");
    await execute("INSERT INTO products (id, name, store_id, category_id, _synced) VALUES ('p-1', 'x', ?, 'c-gone', 1)", [STORE_ID]);
    await execute("INSERT INTO stock_batches (id, product_id, quantity, is_active, store_id, cost_price, _synced) VALUES ('b-1', 'p-1', 7, 1, ?, 100, 1)", [STORE_ID]);
    for (const [n, quantity] of [10, -2].entries()) {
      await execute("INSERT INTO stock_movements (id, stock_batch_id, product_id, movement_type, quantity, store_id, _synced) VALUES (?, 'b-1', 'p-1', 'x', ?, ?, 1)", [`m-${n}`, quantity, STORE_ID]);
    }
    await execute("INSERT INTO customers (id, first_name, store_id, _synced) VALUES ('cu-orphan', 'Ada', ?, 0)", [STORE_ID]);
    await execute(
      `INSERT INTO _sync_queue (table_name, record_id, operation, payload, created_at, retry_count, last_error) VALUES
         ('sales', 's-1', 'INSERT', '{"store_id":"other-store"}', ?, 6, 'SQLSTATE[23000] duplicate'),
         ('sales', 's-2', 'INSERT', '{}', ?, 0, NULL),
         ('stock_batches', 'b-1', 'UPDATE', '{"id":"b-1","cost_price":120}', ?, 0, NULL)`,
      [minutesAgo(200), minutesAgo(10), minutesAgo(5)],
    );
    await execute("INSERT INTO feedback (id, type, content, fingerprint, occurrence_count, last_occurred_at) VALUES ('f-1', 'bug', 'x', 'pos|Boom', 3, ?)", [minutesAgo(1)]);
    await execute("INSERT INTO _sync_conflicts (table_name, record_id, reason, detected_at) VALUES ('sales', 's-9', 'version_conflict', ?)", [minutesAgo(3)]);
    await execute("DROP TABLE requested_products");
    const before = await everyRow();

    const figures = await collectDeviceDiagnostics();

    expect(await everyRow()).toEqual(before);
    expect(figures).toMatchObject({
      queue: [
        { table_name: "sales", pending: 2, retrying: 1, last_error: "SQLSTATE[23000] duplicate" },
        { table_name: "stock_batches", pending: 1, retrying: 0 },
      ],
      queueTotal: 3,
      conflicts: 1,
      conflictGroups: [{ table_name: "sales", reason: "version_conflict", count: 1 }],
      integrity: { checked: 1, diverged: 1, netUnitDelta: -1, divergedBatches: [{ batchId: "b-1", batchQuantity: 7, movementQuantity: 8, delta: -1 }] },
      resolution: { products: 1, unresolvableCategory: 1, productsWithoutBatches: 0, batchesWithoutMovements: 0 },
      stuckRows: [{ table_name: "sales", record_id: "s-1", retry_count: 6, reason: "server_error", payload_store_id: "other-store" }],
      batchCosts: [{ id: "b-1", cost_price: 100, quantity: 7, shielded: true }],
      orphans: [{ table_name: "customers", count: 1 }],
      crashes: [{ area: "pos", message: "Boom", occurrence_count: 3, synced: false }],
      missingTables: ["requested_products"],
    });
  });

  it("leaves the bearer token and PIN hashes out of the report", async () => {
    const token = "tok_0123456789abcdefSECRET";
    localStorage.setItem("auth_token", token);
    await execute("INSERT INTO users (id, username, pin, role, store_id) VALUES ('u-1', 'ada', ?, 'admin', ?)", [PIN_HASH, STORE_ID]);
    await execute("INSERT INTO _sync_queue (table_name, record_id, operation, payload, created_at, retry_count, last_error) VALUES ('users', 'u-1', 'UPDATE', ?, ?, 7, ?)", [
      JSON.stringify({ pin: PIN_HASH }),
      minutesAgo(1),
      `Bearer ${token}`,
    ]);
    await execute("INSERT INTO feedback (id, type, content, fingerprint) VALUES ('f-2', 'bug', 'x', ?)", [`auth|token ${token} pin ${PIN_HASH}`]);
    const report = buildReport(await collectDeviceDiagnostics(), { Device: "Till" });
    expect(report).toContain("Stuck rows (5+ attempts): 1");
    expect(report).not.toContain(token);
    expect(report).not.toContain(PIN_HASH);
  });
});
