// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { awaitSettledTransactions, query, transaction } from "../../data/db";
import { createTestDatabase, type TestDatabase } from "../../data/testing/test-database";
import { STORAGE_KEYS } from "../storage/keys";
import { flushPendingCrashes, logCrash, resetCrashLogMemory } from "./crash-log";
import * as tracker from "./error-tracking";
import { sanitizePayload } from "./sanitize";
import { resetTelemetryMemory } from "./telemetry";
import { truncateForLog, truncateToLimit } from "./limits";

type Row = Record<string, unknown>;
const crashRows = () => query<Row>("SELECT * FROM feedback WHERE type = 'bug' ORDER BY created_at, id");

let test: TestDatabase;
let fetchMock: ReturnType<typeof vi.fn>;

/** An error thrown from one place, as the same bug would throw it again and again. */
function sameBug(): Error {
  return new Error("Cannot read properties of undefined (reading 'price')");
}

beforeEach(() => {
  test = createTestDatabase("browser");
  resetCrashLogMemory();
  resetTelemetryMemory();
  localStorage.clear();
  localStorage.setItem(STORAGE_KEYS.authToken, "secret-token-value");
  fetchMock = vi.fn(() => Promise.resolve(new Response("{}")));
  vi.stubGlobal("fetch", fetchMock);
  vi.spyOn(console, "log").mockImplementation(() => {});
  vi.spyOn(console, "warn").mockImplementation(() => {});
  vi.spyOn(console, "error").mockImplementation(() => {});
});

afterEach(() => {
  test.cleanup();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  vi.useRealTimers();
});

describe("logCrash", () => {
  it("folds the same error three times in a minute into one event, one telemetry record and one row", async () => {
    const tracked = vi.spyOn(tracker, "trackError");
    const error = sameBug();
    for (let i = 0; i < 3; i++) await logCrash(error, false, { area: "pos" });

    expect(tracked).toHaveBeenCalledTimes(1);
    expect(fetchMock).toHaveBeenCalledTimes(1);
    const [url, init] = fetchMock.mock.calls[0] as [string, RequestInit];
    expect(url).toMatch(/\/logs\/client-error$/);
    expect(JSON.parse(String(init.body))).toMatchObject({ method: "CRASH", url: "client-crash/pos", status: 200 });

    const rows = await crashRows();
    expect(rows).toHaveLength(1);
    expect(rows[0]).toMatchObject({ occurrence_count: 3, status: "pending", user_id: "anonymous", _synced: 0 });
    expect(String(rows[0].content)).toMatch(/\n\(Repeated 3 times, most recently [0-9T:.-]+Z\)$/);
    expect(String(rows[0].content)).toMatch(/^\[CRASH\] \[WEB\] Cannot read properties/);
  });

  it("starts a new row once the folded row has synced", async () => {
    await logCrash(sameBug());
    const [first] = await crashRows();
    await query("UPDATE feedback SET _synced = 1 WHERE id = ?", [String(first.id)]);
    await logCrash(sameBug());
    const rows = await crashRows();
    expect(rows.map((row) => row.occurrence_count)).toEqual([1, 1]);
  });

  it.each([["Failed to fetch"], ["This tab is read-only because Kelvora is open elsewhere"], ["Unauthenticated."]])(
    "neither stores nor sends expected noise: %s",
    async (message) => {
      await logCrash(new TypeError(message));
      expect(fetchMock).not.toHaveBeenCalled();
      expect(await crashRows()).toHaveLength(0);
    },
  );

  it("turns an informational report into a breadcrumb but still stores and sends it", async () => {
    const tracked = vi.spyOn(tracker, "trackError");
    const crumbs = vi.spyOn(tracker, "trackBreadcrumb");
    await logCrash("Stock self-heal repaired 2 batches", false, { area: "stock-heal", informational: true });
    expect(tracked).not.toHaveBeenCalled();
    expect(crumbs).toHaveBeenCalledWith("stock-heal", "Stock self-heal repaired 2 batches", expect.anything());
    expect(fetchMock).toHaveBeenCalledTimes(1);
    expect(await crashRows()).toHaveLength(1);
  });

  it("cuts a long message, keeps the row within its limit and never stores or sends a secret", async () => {
    await logCrash(new Error("x".repeat(5000)), true, { area: "sync-run", pin: "1234", customer: { name: "Ada", password: "pw" } });
    const [row] = await crashRows();
    const content = String(row.content);
    expect(content.length).toBeLessThanOrEqual(16000);
    expect(content).toContain(`[CRASH] [WEB] FATAL: ${"x".repeat(2000)}…[truncated]\n`);
    expect(content).not.toContain("1234");
    expect(content).not.toContain('"pw"');
    const sent = String((fetchMock.mock.calls[0] as [string, RequestInit])[1].body);
    expect(sent).not.toContain("1234");
    expect(sent).not.toContain("secret-token-value");
    expect(JSON.parse(sent).status).toBe(500);
  });

  it("stores a crash reported inside a transaction once it settles, even when it rolls back", async () => {
    const failing = transaction(async (tx) => {
      await tx.execute("INSERT INTO stores (id, name) VALUES ('s1', 'Main')");
      await logCrash(new Error("stock allocation failed"), false, { area: "pos" });
      throw new Error("sale rolled back");
    });
    await expect(failing).rejects.toThrow("sale rolled back");
    await awaitSettledTransactions();
    await vi.waitFor(async () => expect(await crashRows()).toHaveLength(1));
    expect(await query("SELECT * FROM stores")).toHaveLength(0);
  });

  it("drops telemetry for a sixth distinct error within a minute", async () => {
    for (let i = 0; i < 6; i++) await logCrash(new Error(`distinct failure ${i}`));
    expect(fetchMock).toHaveBeenCalledTimes(5);
    expect(await crashRows()).toHaveLength(6);
  });
});

describe("crashes while the database is down", () => {
  it("queues the record and writes it after the next start, once", async () => {
    vi.spyOn(test.env, "loadBrowserEngine").mockRejectedValue(new Error("engine missing"));
    await logCrash(new Error("disk full"));
    const pending = () => JSON.parse(localStorage.getItem(STORAGE_KEYS.pendingCrashes) ?? "[]");
    await vi.waitFor(() => expect(pending()).toHaveLength(1));
    const queued = pending();

    test.reopen();
    vi.mocked(test.env.loadBrowserEngine).mockRestore();
    test.reopen();
    await flushPendingCrashes();
    await flushPendingCrashes();
    const rows = await crashRows();
    expect(rows).toHaveLength(1);
    expect(String(rows[0].content)).toMatch(/^\[QUEUED CRASH\] \[WEB\] disk full\nStack:\n/);
    expect(rows[0].created_at).toBe(queued[0].timestamp);
    expect(localStorage.getItem(STORAGE_KEYS.pendingCrashes)).toBeNull();
  });
});

describe("sanitizePayload", () => {
  it.each([
    [{ user: { pin: "1234", name: "Ada" } }, { user: { pin: "********", name: "Ada" } }],
    [{ shipping: "express", total: 5 }, { shipping: "********", total: 5 }],
    ['{"token":"abc","ok":true}', { token: "********", ok: true }],
    ["not json", "not json"],
    [Array.from({ length: 12 }, (_, i) => ({ i })), ["Array(12)", { i: 0 }, { i: 1 }, { i: 2 }, "...truncated"]],
    [null, null],
  ])("masks %j", (input, expected) => {
    expect(sanitizePayload(input)).toEqual(expected);
  });
});

describe("truncation", () => {
  it.each([
    [truncateForLog("abcdef", 3), "abc…[truncated]"],
    [truncateForLog("abc", 3), "abc"],
    [truncateToLimit("a".repeat(50), 20), `${"a".repeat(8)}…[truncated]`],
    [truncateForLog({ a: 1 }), '{"a":1}'],
  ])("gives %j", (actual, expected) => {
    expect(actual).toBe(expected);
  });
});
