import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { execute, query, setActiveStoreId } from "@/data/db";
import { createTestDatabase, ENGINES, type TestDatabase } from "@/data/testing/test-database";
import { DEFAULT_GROUP_PERMISSIONS, PERMISSION_CATALOG } from "./catalog";
import { defaultGroupId } from "./default-group-id";
import { deleteGroup, ensurePermissionGroupsSeeded, getStorePermissionGroups, getUserPermissionGroup, GROUP_IN_USE_MESSAGE } from "./groups";
import { buildGrantScope, canGrantPermission, hasPermission, isGroupEditable } from "./has-permission";

describe("default group ids", () => {
  it.each([
    ["admin", "e7ce1970-0b06-4b04-8dff-563b6480dfea"],
    ["sales_staff", "1bde43da-0bfd-4e86-9629-8e728d0ab2c8"],
  ])("store-1 and %s give %s", (role, id) => expect(defaultGroupId("store-1", role)).toBe(id));
});

describe("hasPermission", () => {
  const noStaff = { userId: "u-1", id: "g-1", permissions: ["process_sales"] };
  it.each([
    ["an owner passes with any group", { id: "u-1", role: "STORE_OWNER" }, noStaff, "manage_staff", true],
    ["an admin is held to their group", { id: "u-1", role: "admin" }, noStaff, "manage_staff", false],
    ["an admin without a group holds the admin set", { id: "u-1", role: "admin" }, null, "factory_reset", true],
    ["the column default staff holds nothing", { id: "u-1", role: "staff" }, null, "process_sales", false],
    ["another user's group gives the role defaults", { id: "u-2", role: "sales_staff" }, noStaff, "override_price", true],
    ["a user without a role holds nothing", { id: "u-1", role: "" }, null, "process_sales", false],
  ])("%s", (_, user, group, key, expected) => expect(hasPermission(user, group, key)).toBe(expected));

  it("tests any or all of a list", () => {
    const manager = { id: "u-1", role: "manager" };
    expect(hasPermission(manager, null, ["factory_reset", "manage_staff"])).toBe(true);
    expect(hasPermission(manager, null, ["factory_reset", "manage_staff"], "all")).toBe(false);
  });

  it("lets only the owner roles grant beyond their own keys", () => {
    const admin = buildGrantScope("admin", ["process_sales"]);
    expect(canGrantPermission(admin, "factory_reset")).toBe(false);
    expect(isGroupEditable(admin, ["process_sales"])).toBe(true);
    expect(isGroupEditable(admin, ["process_sales", "manage_staff"])).toBe(false);
    expect(canGrantPermission(buildGrantScope("super_admin", null), "factory_reset")).toBe(true);
  });
});

describe.each(ENGINES)("permission groups (%s engine)", (engine) => {
  let db: TestDatabase;
  beforeEach(async () => {
    db = createTestDatabase(engine);
    await execute("INSERT INTO stores (id, name) VALUES ('store-1', 'Main'), ('store-2', 'Annex')");
    setActiveStoreId("store-1");
  });
  afterEach(() => db.cleanup());

  const groups = async () =>
    Object.fromEntries((await getStorePermissionGroups()).map((group) => [group.name, group.permissions]));

  it("seeds the five default groups once and points the store's staff to them", async () => {
    await execute("INSERT INTO users (id, username, role, store_id) VALUES ('u-1', 'ada', 'sales_staff', 'store-1'), ('u-2', 'obi', 'sales_staff', 'store-2')");
    await ensurePermissionGroupsSeeded();
    const seeded = await groups();
    expect(Object.fromEntries(Object.entries(seeded).map(([name, keys]) => [name, keys.length]))).toEqual({
      Admin: 48,
      Auditor: 12,
      Manager: 45,
      "Sales Staff": 11,
      Specialist: 25,
    });
    expect(PERMISSION_CATALOG).toHaveLength(48);
    const [store] = await query("SELECT permission_groups_seeded_at, permission_catalog_version FROM stores WHERE id = 'store-1'");
    expect(store.permission_catalog_version).toBe(3);
    expect(store.permission_groups_seeded_at).toEqual(expect.any(String));
    expect(await getUserPermissionGroup("u-1")).toEqual({
      userId: "u-1",
      id: defaultGroupId("store-1", "sales_staff"),
      permissions: [...DEFAULT_GROUP_PERMISSIONS.sales_staff],
    });
    expect(await getUserPermissionGroup("u-2")).toBeNull();

    // Seeded once: a default group deleted elsewhere is not brought back.
    await execute("UPDATE permission_groups SET _deleted = 1 WHERE name = 'Auditor'");
    await ensurePermissionGroupsSeeded();
    expect(Object.keys(await groups())).not.toContain("Auditor");
    const queued = await query("SELECT COUNT(*) AS n FROM _sync_queue WHERE table_name = 'permission_groups'");
    expect(queued[0].n).toBe(5);
  });

  it("upgrades groups stored under catalogue version 1", async () => {
    const salesId = defaultGroupId("store-1", "sales_staff");
    const firstSeven = DEFAULT_GROUP_PERMISSIONS.sales_staff.slice(0, 7);
    const v1 = ["process_sales", "manage_customers", "record_expenses", "view_reports"];
    await execute("UPDATE stores SET permission_groups_seeded_at = '2025-01-01T00:00:00Z', permission_catalog_version = NULL WHERE id = 'store-1'");
    await execute(
      `INSERT INTO permission_groups (id, store_id, name, based_on_role, is_default, permissions) VALUES
         (?, 'store-1', 'Sales Staff', 'sales_staff', 1, ?), ('g-custom', 'store-1', 'Night shift', 'sales_staff', 0, ?), ('g-bad', 'store-1', 'Broken', 'auditor', 0, 'not json')`,
      [salesId, JSON.stringify(firstSeven), JSON.stringify(v1)],
    );
    await ensurePermissionGroupsSeeded();
    const upgraded = await groups();
    expect(upgraded["Sales Staff"].slice(0, 7)).toEqual(firstSeven);
    expect([...upgraded["Sales Staff"]].sort()).toEqual([...DEFAULT_GROUP_PERMISSIONS.sales_staff].sort());
    expect(upgraded["Night shift"]).toEqual([...v1, "view_stock_quantities"]);
    expect(upgraded.Broken).toEqual([]);
    const [store] = await query("SELECT permission_catalog_version FROM stores WHERE id = 'store-1'");
    expect(store.permission_catalog_version).toBe(3);
  });

  it("refuses to delete a group that active staff point to", async () => {
    await execute("INSERT INTO permission_groups (id, store_id, name, based_on_role, permissions) VALUES ('g-1', 'store-1', 'Floor', 'sales_staff', '[]')");
    await execute("INSERT INTO users (id, username, role, store_id, permission_group_id, is_active) VALUES ('u-1', 'ada', 'sales_staff', 'store-1', 'g-1', 1)");
    await expect(deleteGroup("g-1")).rejects.toThrow(GROUP_IN_USE_MESSAGE);
    await execute("UPDATE users SET is_active = 0");
    await deleteGroup("g-1");
    expect(await groups()).toEqual({});
  });
});
