import { describe, expect, it } from "vitest";
import { DEFAULT_GROUP_PERMISSIONS } from "../permissions/catalog";
import { buildGrantScope } from "../permissions/has-permission";
import type { PermissionGroup } from "../permissions/groups";
import { ACCOUNT_OUT_OF_SCOPE_TITLE, grantableGroups, GROUP_OUT_OF_SCOPE_MESSAGE, staffWriteRefusal } from "./staff-grants";

const group = (id: string, role: keyof typeof DEFAULT_GROUP_PERMISSIONS): PermissionGroup => ({
  id,
  name: id,
  based_on_role: role,
  is_default: 1,
  permissions: [...DEFAULT_GROUP_PERMISSIONS[role]],
});
const GROUPS = [group("g-admin", "admin"), group("g-manager", "manager"), group("g-sales", "sales_staff")];
const manager = buildGrantScope("manager", DEFAULT_GROUP_PERMISSIONS.manager);
const cashier = { role: "sales_staff", permission_group_id: "g-sales" };
const admin = { role: "admin", permission_group_id: "g-admin" };
const groupless = { role: "admin", permission_group_id: null };

describe("staff writes under a manager's grant scope", () => {
  it("offers only groups holding no key the manager lacks", () => {
    expect(grantableGroups(manager, GROUPS).map((entry) => entry.id)).toEqual(["g-manager", "g-sales"]);
  });

  it.each([
    ["a new cashier", null, { role: "sales_staff", permission_group_id: "g-sales" }, null],
    ["a new account in the Admin group", null, { role: "admin", permission_group_id: "g-admin" }, GROUP_OUT_OF_SCOPE_MESSAGE],
    ["a new account with an unknown group", null, { role: "sales_staff", permission_group_id: "g-gone" }, GROUP_OUT_OF_SCOPE_MESSAGE],
    ["a cashier's PIN", cashier, { pin: "9999" }, null],
    ["a cashier moved to Admin (themself, say)", cashier, { role: "admin", permission_group_id: "g-admin" }, GROUP_OUT_OF_SCOPE_MESSAGE],
    ["an admin's PIN", admin, { pin: "9999" }, ACCOUNT_OUT_OF_SCOPE_TITLE],
    ["an admin moved down to Sales", admin, { role: "sales_staff", permission_group_id: "g-sales" }, ACCOUNT_OUT_OF_SCOPE_TITLE],
    ["an admin without a group, by role defaults", groupless, { pin: "9999" }, ACCOUNT_OUT_OF_SCOPE_TITLE],
    ["an admin's name only", admin, { role: "admin", permission_group_id: "g-admin" }, null],
  ])("%s", (_name, account, change, refusal) => {
    expect(staffWriteRefusal(manager, GROUPS, account, change)).toBe(refusal);
  });

  it("lets an owner change anything", () => {
    expect(staffWriteRefusal(buildGrantScope("store_owner", []), GROUPS, admin, { pin: "1", permission_group_id: "g-sales" })).toBeNull();
  });
});
