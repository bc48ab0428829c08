// @vitest-environment jsdom
// The sync run against the stand-in, on both engines: why it does not start, the push and pull
// under one run, its outcome record, the refused store, operator commands, the full resync and
// the callers that reach it (store context, PIN sign-in with cloud credentials).
import { cleanup, render } from "@testing-library/react";
import { createElement } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { execute, query, setCurrentUser } from "../frontend/data/db";
import { ENGINES, type TestDatabase } from "../frontend/data/testing/test-database";
import { APP_EVENTS, onAppEvent } from "../frontend/foundation/events/app-events";
import { QueryProvider } from "../frontend/foundation/query/query-provider";
import { getLastSyncTime, setLastSyncTime, setStoredUser } from "../frontend/foundation/storage/named-keys";
import { AuthProvider, login } from "../frontend/identity";
import { resetSessionStore } from "../frontend/identity/session/session-store";
import { IMPERSONATED_USER_STORAGE_KEY } from "../frontend/identity/session-storage";
import { StoreProvider } from "../frontend/identity/store/store-provider";
import { getDeviceId } from "../frontend/sync";
import { installOperatorCommandRunner } from "../frontend/sync/operator-commands";
import { pushPacing, registerSyncCommandRunner } from "../frontend/sync/push";
import { forceFullResync, isSyncing, readSyncOutcome, sync, SYNC_IN_PROGRESS_ERROR } from "../frontend/sync/sync-run";
import { closeOwnerTill, openOwnerTill } from "./sync-testing";
import { type signedInOwner, useDevCloud } from "./testing";

const served = useDevCloud();
const cloud = () => served.cloud;

let db: TestDatabase;
let owner: ReturnType<typeof signedInOwner>;

const queued = (table: string, recordId: string, payload: Record<string, unknown>, fields: { retry_count?: number; next_retry_at?: string } = {}) =>
  execute("INSERT INTO _sync_queue (table_name, record_id, operation, payload, created_at, retry_count, next_retry_at) VALUES (?, ?, 'INSERT', ?, ?, ?, ?)", [
    table,
    recordId,
    JSON.stringify(payload),
    new Date().toISOString(),
    fields.retry_count ?? 0,
    fields.next_retry_at ?? null,
  ]);

async function customers(count: number) {
  for (let n = 0; n < count; n++) {
    const id = `c-${n}`;
    await execute("INSERT INTO customers (id, first_name, store_id) VALUES (?, ?, ?)", [id, `Customer ${n}`, owner.store.id]);
    await queued("customers", id, { id, first_name: `Customer ${n}`, store_id: owner.store.id });
  }
}

/** Conditions a busy machine may take a while to reach. */
const LONG_WAIT = { timeout: 15_000, interval: 20 };
const requestsTo = (path: string) => cloud().test.requests({ path }).length;
const myPushes = () => cloud().test.pushes().filter((push) => push.deviceId === getDeviceId());

describe.each(ENGINES)("sync run on the %s engine", (engine) => {
  beforeEach(async () => {
    ({ db, owner } = await openOwnerTill(cloud(), engine));
    pushPacing.sleep = async () => {};
  });

  afterEach(async () => {
    cleanup();
    // A run a caller started without waiting for it ends before the next case.
    await vi.waitFor(() => expect(isSyncing()).toBe(false), LONG_WAIT);
    closeOwnerTill(db);
    setCurrentUser(null);
    registerSyncCommandRunner(null);
  });

  const refusals: [string, () => unknown, string, string | undefined][] = [
    ["offline", () => vi.spyOn(navigator, "onLine", "get").mockReturnValue(false), "Offline. Will sync automatically when back online.", "network"],
    ["without a token", () => localStorage.removeItem("auth_token"), "Unauthenticated. Please link your cloud account in settings.", "unauthenticated"],
    ["in a support session", () => localStorage.setItem(IMPERSONATED_USER_STORAGE_KEY, JSON.stringify({ id: "x", role: "admin" })), "Sync disabled: impersonated session (read-only support access).", undefined],
    ["in a tab that is not the writer", () => void (db.persistence.writer = false), "This tab is read-only. Switch to the tab where Kelvora is active to sync.", undefined],
  ];
  it.each(refusals)("does not start %s, says why and sends nothing", async (_, arrange, error, reason) => {
    if (engine === "host" && error.startsWith("This tab")) return; // the desktop program is always the writer
    await customers(1);
    arrange();
    const ready = vi.fn();
    expect(await sync(false, true, ready)).toEqual({ success: false, pushed: 0, pulled: 0, error });
    expect(ready.mock.calls).toEqual([[false]]);
    expect(cloud().test.requests()).toEqual([]);
    expect(readSyncOutcome()?.reason).toBe(reason);
    expect(await query("SELECT COUNT(*) AS n FROM _sync_queue")).toEqual([{ n: 1 }]);
  });

  it("pushes then pulls under one run, stamps the last sync and announces the tables it pulled", async () => {
    await customers(2);
    cloud().test.seedSyncRecords(owner.store.id, "products", [{ id: "p-1", name: "server product", store_id: owner.store.id }]);
    cloud().test.setSystemConfig("global_suggestions", { brands: ["Emzor"] });
    const announced: string[][] = [];
    const off = onAppEvent(APP_EVENTS.syncCompleted, ({ updatedTables }) => void announced.push(updatedTables));
    const ready = vi.fn();
    const result = await sync(false, true, ready);
    off();
    expect(result).toEqual({ success: true, pushed: 2, pulled: 5 }); // 2 customers back, the product, the store, the owner
    const [push] = myPushes();
    const pull = cloud().test.requests({ path: "/app/sync/pull" })[0];
    expect(pull.headers["x-sync-run-id"]).toBe(push.runId);
    expect(pull.query).toBe("?setup=1");
    expect(ready.mock.calls).toEqual([[true]]);
    expect(announced).toEqual([expect.arrayContaining(["customers", "products", "stores", "users"])]);
    expect(getLastSyncTime()).not.toBeNull();
    expect(JSON.parse(localStorage.getItem("kelvo_suggestions")!)).toEqual({ brands: ["Emzor"] });
    expect(readSyncOutcome()).toMatchObject({ success: true, pushed: 2, pulled: 5, reason: null });
    // A further run changes nothing.
    const again = await sync();
    expect(again).toMatchObject({ success: true, pushed: 0 });
    expect(await query("SELECT COUNT(*) AS n FROM _sync_queue")).toEqual([{ n: 0 }]);
  });

  it("reports failed push batches after a good pull, with the pulled count", async () => {
    await customers(100);
    cloud().test.seedSyncRecords(owner.store.id, "products", [{ id: "p-1", name: "server product", store_id: owner.store.id }]);
    cloud().test.addFault({ kind: "status", status: 500, path: "/app/sync/push", count: 2 });
    const result = await sync();
    expect(result).toEqual({ success: false, pushed: 0, pulled: 3, error: "2 batch(es) failed to push; will retry automatically" });
    expect(readSyncOutcome()?.reason).toBe("batches_failed");
  });

  it("records a thrown run as a failure with the error's text and never throws", async () => {
    cloud().test.addFault({ kind: "status", status: 503, path: "/app/sync/pull", body: { message: "Maintenance" } });
    const ready = vi.fn();
    const result = await sync(false, true, ready);
    expect(result).toMatchObject({ success: false, pushed: 0, pulled: 0, error: expect.stringContaining("Maintenance") });
    expect(ready.mock.calls).toEqual([[false]]);
    await vi.waitFor(async () => expect(await query("SELECT 1 FROM feedback WHERE content LIKE '%sync-run%'")).not.toHaveLength(0), LONG_WAIT);
  });

  it("pauses on a refused store, keeps the last sync time and re-points the user to the store the server names", async () => {
    const annex = cloud().test.seedStore(owner.accountId, { name: "Annex" });
    const cashier = cloud().test.seedStaff(owner.accountId, { email: `cashier-${annex.id}@example.test`, password: "pw", role: "cashier", store_id: annex.id });
    const { token } = cloud().test.issueToken(cashier.id);
    localStorage.setItem("auth_token", token);
    await execute("INSERT INTO users (id, username, role, store_id) VALUES (?, 'cashier', 'cashier', ?)", [cashier.id, owner.store.id]);
    setCurrentUser({ id: cashier.id } as never);
    setStoredUser({ id: cashier.id, role: "cashier", username: "cashier", store_id: owner.store.id });
    setLastSyncTime("2026-01-01T00:00:00.000Z");
    const announced = vi.fn();
    const off = onAppEvent(APP_EVENTS.syncCompleted, announced);
    const result = await sync();
    off();
    expect(result).toMatchObject({
      success: false,
      error: "Sync is paused: this device's store is no longer available to your account.",
      refusal: { storeId: owner.store.id, accessibleStores: [{ id: annex.id, name: "Annex" }], storeDeleted: false, reassignedStore: { id: annex.id, name: "Annex" } },
    });
    expect(getLastSyncTime()?.toISOString()).toBe("2026-01-01T00:00:00.000Z");
    expect(announced).toHaveBeenCalledTimes(1);
    expect(await query("SELECT store_id FROM users WHERE id = ?", [cashier.id])).toEqual([{ store_id: annex.id }]);
    expect(readSyncOutcome()?.reason).toBe("store_refused");
  });

  it("runs operator commands: retry clears the back-off, an unknown table or action is refused, results ride the next push", async () => {
    installOperatorCommandRunner();
    await customers(0);
    await queued("customers", "c-late", { id: "c-late", first_name: "Late", store_id: owner.store.id }, { retry_count: 4, next_retry_at: "2999-01-01T00:00:00.000Z" });
    await execute("INSERT INTO customers (id, first_name, store_id) VALUES ('c-late', 'Late', ?)", [owner.store.id]);
    const device = getDeviceId();
    cloud().test.queueSyncCommand(device, { id: "cmd-1", action: "retry", table_name: "customers", record_id: "c-late" });
    cloud().test.queueSyncCommand(device, { id: "cmd-2", action: "retry", table_name: "sqlite_master", record_id: "x" });
    cloud().test.queueSyncCommand(device, { id: "cmd-3", action: "abandon", table_name: "sales", record_id: "s-1" });
    cloud().test.queueSyncCommand(device, { id: "cmd-4", action: "reboot" });
    await sync();
    expect(await query("SELECT retry_count, next_retry_at, last_error FROM _sync_queue WHERE record_id = 'c-late'")).toEqual([{ retry_count: 0, next_retry_at: null, last_error: null }]);
    await sync();
    expect(cloud().test.syncRecords(owner.store.id, "customers").map((record) => record.record_id)).toEqual(["c-late"]);
    const delivered = myPushes().flatMap((push) => push.body.sync_command_results as unknown[]);
    expect(delivered).toEqual([
      { id: "cmd-1", status: "applied", result: "requeued 1 row(s)" },
      { id: "cmd-2", status: "refused", result: "unknown table: sqlite_master" },
      { id: "cmd-3", status: "refused", result: "sales holds business data and cannot be abandoned" },
      { id: "cmd-4", status: "refused", result: "unknown action: reboot" },
    ]);
    expect(await query("SELECT * FROM _pending_command_results")).toEqual([]);
  });

  it("refuses a full resync while a run is going, leaving the windows alone; afterwards it pulls everything again", async () => {
    cloud().test.seedSyncRecords(owner.store.id, "products", [{ id: "p-1", name: "server product", store_id: owner.store.id }]);
    await sync();
    const before = await query("SELECT * FROM _sync_state ORDER BY table_name");
    cloud().test.addFault({ kind: "delay", ms: 300, path: "/app/sync/push" });
    await queued("customers", "c-1", { id: "c-1", first_name: "A", store_id: owner.store.id });
    const running = sync();
    expect(await forceFullResync()).toEqual({ success: false, pushed: 0, pulled: 0, error: SYNC_IN_PROGRESS_ERROR });
    expect(await query("SELECT * FROM _sync_state ORDER BY table_name")).toEqual(before);
    await running;
    cloud().test.clearFaults();
    cloud().test.clearRequests();
    const full = await forceFullResync();
    expect(full).toMatchObject({ success: true });
    expect(cloud().test.requests({ path: "/app/sync/pull" })[0].body).toMatchObject({ last_synced: {}, page_cursor: {} });
  });

  it("is reached by the store context on start and on reconnect, and by a PIN sign-in with cloud credentials", async () => {
    resetSessionStore();
    render(createElement(QueryProvider, null, createElement(AuthProvider, null, createElement(StoreProvider, null, createElement("p", null, "till")))));
    await vi.waitFor(() => expect(requestsTo("/app/sync/pull")).toBe(1), LONG_WAIT);
    await vi.waitFor(() => expect(isSyncing()).toBe(false), LONG_WAIT);
    window.dispatchEvent(new Event("online"));
    await vi.waitFor(() => expect(requestsTo("/app/sync/pull")).toBe(2), LONG_WAIT);
    cleanup();
    await vi.waitFor(() => expect(isSyncing()).toBe(false), LONG_WAIT);
    expect(readSyncOutcome()?.success).toBe(true);

    localStorage.removeItem("auth_token");
    expect(await login(owner.email, "correct horse")).toBe(true);
    await vi.waitFor(() => expect(requestsTo("/app/sync/pull")).toBe(3), LONG_WAIT);
  });
});
