// @vitest-environment jsdom
// A new business from the first-run setup against the stand-in: the rows this device gets for the
// cloud's store and owner, and a registration that survives a dropped connection.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { getActiveStoreId, query } from "../frontend/data/db";
import { createTestDatabase, type TestDatabase } from "../frontend/data/testing/test-database";
import { createCloudBusiness, writeNewAccountRows, type NewBusinessDetails } from "../frontend/identity/setup/new-business";
import { pointClientAt, useDevCloud } from "./testing";

const served = useDevCloud();
let businesses = 0;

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
  });
});
