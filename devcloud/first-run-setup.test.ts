// @vitest-environment jsdom
// The first-run setup against the stand-in: the rows this device gets for a new business's store
// and owner, a registration that survives a dropped connection, and the setup sync's two ends.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { getActiveStoreId, initDatabase, query, setActiveStoreId } from "../frontend/data/db";
import { createTestDatabase, type TestDatabase } from "../frontend/data/testing/test-database";
import { getSessionUser, resetSessionStore } from "../frontend/identity/session/session-store";
import { createCloudBusiness, writeNewAccountRows, type NewBusinessDetails } from "../frontend/identity/setup/new-business";
import { runSetupSync } from "../frontend/identity/setup/setup-sync";
import { isSyncing } from "../frontend/sync/sync-run";
import { pointClientAt, signedInOwner, useDevCloud } from "./testing";

const served = useDevCloud();
let businesses = 0;

/** A refused call is reported in the background; waiting for the report keeps it inside its test. */
const reported = (path: string) =>
  vi.waitFor(() => expect(served.cloud.test.clientErrors().some((record) => String(record.body.url).includes(path))).toBe(true), { timeout: 10_000 });

function details(): NewBusinessDetails {
  businesses += 1;
  return {
    storeName: `Corner Shop ${businesses}`,
    storeType: "pharmacy",
    email: `corner${businesses}@shop.test`,
    phone: "08030000000",
    password: "correct horse",
    firstName: "Ngozi",
    lastName: "Eze",
    username: `ngozi${businesses}`,
    pin: "4321",
  };
}

describe("new business setup", () => {
  let db: TestDatabase;
  beforeEach(() => {
    pointClientAt(served.cloud);
    db = createTestDatabase("browser");
    for (const level of ["warn", "error"] as const) vi.spyOn(console, level).mockImplementation(() => {});
  });
  afterEach(() => {
    vi.restoreAllMocks();
    db.cleanup();
  });

  it("writes the cloud's store and owner as synced rows, with no queue or audit rows", async () => {
    const pending = await createCloudBusiness(details());
    await writeNewAccountRows(pending, "2026-03-02T10:00:00.000Z");

    const stores = await query("SELECT id, name, store_type, is_initialized, _synced, auto_sync_enabled, auto_sync_interval, created_at FROM stores");
    expect(stores).toEqual([
      { id: pending.store.id, name: pending.storeName, store_type: "pharmacy", is_initialized: 1, _synced: 1, auto_sync_enabled: 1, auto_sync_interval: 30, created_at: "2026-03-02T10:00:00.000Z" },
    ]);
    const [user] = await query<{ pin: string }>("SELECT id, username, pin, role, store_id, _synced FROM users");
    expect(user).toEqual({ id: pending.userId, username: pending.username, pin: expect.stringMatching(/^\$2b\$10\$/), role: "admin", store_id: pending.store.id, _synced: 1 });
    expect(user.pin).not.toContain("4321");
    await expect(query("SELECT table_name FROM _sync_queue")).resolves.toEqual([]);
    await expect(query("SELECT action FROM audit_logs")).resolves.toEqual([]);
    expect(getActiveStoreId()).toBe(pending.store.id);
  });

  it("registers again after a dropped connection, but not after the server refused", async () => {
    served.cloud.test.addFault({ kind: "refuse", path: "/register", count: 1 });
    const first = details();
    await expect(createCloudBusiness(first)).resolves.toMatchObject({ username: first.username });
    expect(served.cloud.test.requests({ path: "/register" }).map((entry) => entry.status)).toEqual(["dropped", 200]);

    served.cloud.test.clearRequests();
    await expect(createCloudBusiness({ ...details(), email: first.email, password: "not the password" })).rejects.toThrow(
      "The provided credentials are incorrect.",
    );
    const calls = served.cloud.test.requests().filter((entry) => entry.path === "/register" || entry.path === "/login");
    expect(calls.map((entry) => `${entry.path} ${entry.status}`)).toEqual(["/register 422", "/login 422"]);
    await reported("/login");
  });
});

describe("setup sync", () => {
  let db: TestDatabase;
  beforeEach(async () => {
    pointClientAt(served.cloud);
    resetSessionStore();
    db = createTestDatabase("browser");
    await initDatabase();
    for (const level of ["log", "info", "warn", "error", "debug"] as const) vi.spyOn(console, level).mockImplementation(() => {});
  });
  afterEach(async () => {
    await vi.waitFor(() => expect(isSyncing()).toBe(false), { timeout: 15_000 });
    setActiveStoreId(null);
    vi.restoreAllMocks();
    db.cleanup();
  });

  const view = () => ({ progress: vi.fn(), noAccounts: vi.fn(), leave: vi.fn(), failed: vi.fn(), refreshDevice: vi.fn(async () => {}) });

  it("signs in the e-mail's account as soon as the staff are in", async () => {
    const owner = signedInOwner(served.cloud);
    setActiveStoreId(owner.store.id);
    const seen = view();
    await runSetupSync(owner.email, seen);
    expect(seen.leave.mock.calls).toEqual([["/dashboard"]]);
    expect(getSessionUser()).toMatchObject({ id: owner.user.id, email: owner.email });
    expect(seen.progress.mock.calls.map(([percent]) => percent)).toEqual([0, 10, 30, 80, 100]);
    expect(seen.failed).not.toHaveBeenCalled();
  });

  it("goes back to the cloud sign-in when the sync fails before the staff arrive", async () => {
    const owner = signedInOwner(served.cloud);
    setActiveStoreId(owner.store.id);
    served.cloud.test.addFault({ kind: "status", status: 503, path: "/app/sync/pull", body: { message: "Maintenance" } });
    const seen = view();
    await runSetupSync(owner.email, seen);
    expect(seen.failed).toHaveBeenCalledOnce();
    expect(seen.progress).toHaveBeenLastCalledWith(30, "Synchronization failed");
    expect(seen.leave).not.toHaveBeenCalled();
    expect(getSessionUser()).toBeNull();
    await reported("/app/sync/pull");
  });
});
