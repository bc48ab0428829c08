import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { execute, query, setActiveStoreId, setCurrentUser } from "@/data/db";
import { createTestDatabase, ENGINES, type TestDatabase } from "@/data/testing/test-database";
import { createUser, deleteUser, getDeletedUsers, getUsers, restoreUser, updateUser } from "./staff-records";

const STAFF = { first_name: "Tayo", last_name: "Bello", role: "sales_staff", store_id: "store-1" };

describe.each(ENGINES)("staff records on the %s engine", (engine) => {
  let test: TestDatabase;
  beforeEach(async () => {
    test = createTestDatabase(engine);
    await execute("INSERT INTO stores (id, name) VALUES ('store-1', 'Main'), ('store-2', 'Annex')");
    setActiveStoreId("store-1");
    setCurrentUser({ id: "admin-1" });
  });
  afterEach(() => {
    test.cleanup();
    setActiveStoreId(null);
    setCurrentUser(null);
  });

  it("lists a store's staff with the store-less accounts and owners, and every account without a store", async () => {
    await createUser({ ...STAFF, first_name: "Zainab", username: "zainab", pin: "4321" });
    await createUser({ ...STAFF, first_name: "Bola", username: "bola", store_id: null });
    await createUser({ ...STAFF, first_name: "Owner", username: "owner", role: "store_owner", store_id: "store-2" });
    await createUser({ ...STAFF, first_name: "Annex", username: "annex", store_id: "store-2" });
    const gone = await createUser({ ...STAFF, first_name: "Gone", username: "gone" });
    await deleteUser(gone);
    await execute("INSERT INTO permission_groups (id, store_id, name, based_on_role, permissions) VALUES ('g1', 'store-1', 'Tills', 'sales_staff', '[]')");
    await execute("UPDATE users SET permission_group_id = 'g1' WHERE username = 'zainab'");

    const rows = await getUsers();
    expect(rows.map((row) => [row.username, row.has_pin, row.permission_group_name])).toEqual([
      ["bola", 0, null],
      ["owner", 0, null],
      ["zainab", 1, "Tills"],
    ]);
    expect((await getUsers(null)).map((row) => row.username)).toEqual(["annex", "bola", "owner", "zainab"]);
    const [zainab] = await query<{ pin: string; is_active: number; _version: number }>("SELECT pin, is_active, _version FROM users WHERE username = 'zainab'");
    expect(zainab).toEqual({ pin: expect.stringMatching(/^\$2b\$10\$/), is_active: 1, _version: 1 });
  });

  it("hashes a PIN given to an update and leaves the PIN alone without one", async () => {
    const id = await createUser({ ...STAFF, username: "tayo", pin: "1111" });
    const [{ pin: first }] = await query<{ pin: string }>("SELECT pin FROM users WHERE id = ?", [id]);
    await updateUser(id, { first_name: "Tayo2" });
    await expect(query("SELECT pin FROM users WHERE id = ?", [id])).resolves.toEqual([{ pin: first }]);
    await updateUser(id, { pin: "2222" });
    const [{ pin: second }] = await query<{ pin: string }>("SELECT pin FROM users WHERE id = ?", [id]);
    expect(second).not.toBe(first);
    expect(second).toMatch(/^\$2b\$10\$/);
  });

  it("refuses to recover an account whose username a new account took", async () => {
    const old = await createUser({ ...STAFF, username: "till2" });
    await deleteUser(old);
    await createUser({ ...STAFF, username: "till2" });
    await expect(restoreUser(old)).rejects.toThrow('A staff member with username "till2" already exists. Please resolve the duplicate username first.');
    await expect(query("SELECT _deleted FROM users WHERE id = ?", [old])).resolves.toEqual([{ _deleted: 1 }]);
  });

  it("recovers a deleted account as inactive under its old names, queued and audited", async () => {
    const id = await createUser({ ...STAFF, username: "ada", email: "ada@shop.test" });
    await deleteUser(id);
    const [deleted] = await getDeletedUsers();
    expect(deleted.username).toMatch(/^ada_del_\d+$/);
    await execute("DELETE FROM _sync_queue");
    await execute("DELETE FROM audit_logs");

    await restoreUser(id);
    const [row] = await query<Record<string, unknown>>("SELECT _deleted, is_active, username, email, _version, updated_at FROM users WHERE id = ?", [id]);
    expect(row).toMatchObject({ _deleted: 0, is_active: 0, username: "ada", email: "ada@shop.test" });
    const queued = await query<{ operation: string; payload: string }>("SELECT operation, payload FROM _sync_queue WHERE table_name = 'users'");
    expect(queued.map((entry) => [entry.operation, JSON.parse(entry.payload)])).toEqual([
      ["UPDATE", { id, _deleted: 0, is_active: 0, username: "ada", email: "ada@shop.test", _version: row._version, updated_at: row.updated_at }],
    ]);
    await expect(query("SELECT action, table_name, record_id, details, store_id FROM audit_logs")).resolves.toEqual([
      { action: "RESTORE", table_name: "users", record_id: id, details: JSON.stringify({ id }), store_id: "store-1" },
    ]);
    await expect(getDeletedUsers()).resolves.toEqual([]);
  });

  it("refuses to recover an account whose e-mail a live account holds, and changes nothing", async () => {
    const id = await createUser({ ...STAFF, username: "ada", email: "ada@shop.test" });
    await deleteUser(id);
    await createUser({ ...STAFF, username: "adaeze", email: "ADA@shop.test", store_id: "store-2" });
    const before = await query("SELECT * FROM users ORDER BY id");
    const queued = await query("SELECT * FROM _sync_queue");
    await expect(restoreUser(id)).rejects.toThrow('A staff member with email "ada@shop.test" already exists. Please resolve the duplicate email first.');
    await expect(query("SELECT * FROM users ORDER BY id")).resolves.toEqual(before);
    await expect(query("SELECT * FROM _sync_queue")).resolves.toEqual(queued);
  });

  it("lists deleted accounts of the store and store-less ones, newest first, never an owner", async () => {
    const mine = await createUser({ ...STAFF, username: "mine" });
    const other = await createUser({ ...STAFF, username: "other", store_id: "store-2" });
    const owner = await createUser({ ...STAFF, username: "boss", role: "store_owner" });
    for (const id of [mine, other, owner]) await deleteUser(id);
    await execute("UPDATE users SET updated_at = '2026-01-01T00:00:00Z' WHERE id = ?", [mine]);
    const loose = await createUser({ ...STAFF, username: "loose", store_id: null });
    await deleteUser(loose);
    expect((await getDeletedUsers()).map((row) => row.id)).toEqual([loose, mine]);
    expect((await getDeletedUsers(null)).map((row) => row.id)).toEqual([loose, other, mine]);
    await expect(restoreUser("nobody")).rejects.toThrow("User not found");
  });
});
