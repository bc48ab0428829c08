// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { execute, query } from "@/data/db";
import { createTestDatabase, type TestDatabase } from "@/data/testing/test-database";
import { writeLocalAdministrator } from "./local-admin";

const NOW = "2026-03-02T10:00:00.000Z";
const ADMIN = { storeName: "Abuja Branch", firstName: "Bola", lastName: "Ade", username: "bola", email: "chain@shop.test", pin: "2468" };

describe("local administrator of a linked device", () => {
  let db: TestDatabase;
  beforeEach(async () => {
    db = createTestDatabase("browser");
    await execute("INSERT INTO stores (id, name, _synced) VALUES ('s-pulled', 'Abuja', 1)");
  });
  afterEach(() => db.cleanup());

  const queue = () => query<{ table_name: string; operation: string; payload: string }>("SELECT table_name, record_id, operation, payload FROM _sync_queue ORDER BY id");

  it("renames a store already on the device and queues both rows for the cloud, with no audit rows", async () => {
    const { storeId, userId } = await writeLocalAdministrator({ ...ADMIN, existingStoreId: "s-pulled" }, NOW);
    expect(storeId).toBe("s-pulled");
    await expect(query("SELECT name, is_initialized, updated_at FROM stores")).resolves.toEqual([{ name: "Abuja Branch", is_initialized: 1, updated_at: NOW }]);
    const [user] = await query<{ pin: string }>("SELECT id, role, store_id, is_active, _synced, pin FROM users");
    expect(user).toEqual({ id: userId, role: "admin", store_id: "s-pulled", is_active: 1, _synced: 0, pin: expect.stringMatching(/^\$2b\$10\$/) });
    const rows = await queue();
    expect(rows.map((row) => [row.table_name, row.operation, JSON.parse(row.payload)])).toEqual([
      ["stores", "UPDATE", { id: "s-pulled", name: "Abuja Branch", is_initialized: 1, updated_at: NOW }],
      [
        "users",
        "INSERT",
        { id: userId, first_name: "Bola", last_name: "Ade", username: "bola", email: "chain@shop.test", pin: user.pin, role: "admin", store_id: "s-pulled", is_active: 1, created_at: NOW, updated_at: NOW },
      ],
    ]);
    await expect(query("SELECT action FROM audit_logs")).resolves.toEqual([]);
  });

  it("makes a new store as an unsynced row queued as an insert", async () => {
    const { storeId } = await writeLocalAdministrator({ ...ADMIN, existingStoreId: null }, NOW);
    await expect(query("SELECT name, is_initialized, _synced, auto_sync_enabled, auto_sync_interval FROM stores WHERE id = ?", [storeId])).resolves.toEqual([
      { name: "Abuja Branch", is_initialized: 1, _synced: 0, auto_sync_enabled: 1, auto_sync_interval: 30 },
    ]);
    const [store] = await queue();
    expect([store.table_name, store.operation, JSON.parse(store.payload)]).toEqual([
      "stores",
      "INSERT",
      { id: storeId, name: "Abuja Branch", is_initialized: 1, created_at: NOW, updated_at: NOW, auto_sync_enabled: 1, auto_sync_interval: 30 },
    ]);
  });
});
