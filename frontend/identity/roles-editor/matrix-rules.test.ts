import { describe, expect, it } from "vitest";
import { DEFAULT_GROUP_PERMISSIONS } from "../permissions/catalog";
import { buildGrantScope } from "../permissions/has-permission";
import type { PermissionGroup } from "../permissions/groups";
import { categoryCell, keyLock } from "./matrix-rules";

const group = (id: string, permissions: readonly string[]): PermissionGroup => ({ id, name: id, based_on_role: "manager", is_default: 0, permissions: [...permissions] });
// A manager whose own group lacks delete_products.
const own = group("own", DEFAULT_GROUP_PERMISSIONS.manager.filter((key) => key !== "delete_products"));
const scope = buildGrantScope("manager", own.permissions);
const admin = group("admin", [...DEFAULT_GROUP_PERMISSIONS.admin]);
const other = group("other", ["manage_roles_permissions", "process_sales"]);
const editorOwn = group("own-roles", ["manage_roles_permissions", "process_sales"]);
const adminScope = buildGrantScope("admin", ["manage_roles_permissions", "process_sales", "delete_products", "adjust_stock_counts"]);

describe("permission matrix locks", () => {
  it.each([
    ["delete_products for a group that lacks it", scope, own, "delete_products", "own", "grant"],
    ["any key of a group holding delete_products", scope, admin, "process_sales", "own", "group"],
    ["a held key of an editable group", scope, own, "process_sales", "own", null],
    ["Roles & Permissions in the editor's own group", adminScope, editorOwn, "manage_roles_permissions", "own-roles", "self"],
    ["Roles & Permissions in another group", adminScope, other, "manage_roles_permissions", "own-roles", null],
    ["anything for an owner", buildGrantScope("store_owner", []), admin, "factory_reset", "x", null],
  ] as const)("%s", (_name, editor, target, key, ownGroupId, lock) => {
    expect(keyLock(editor, target, key, ownGroupId)).toBe(lock);
  });

  it("unticks only the unlocked keys of a fully held category", () => {
    const full = group("own-roles", ["manage_staff", "manage_roles_permissions"]);
    const cell = categoryCell(buildGrantScope("admin", full.permissions), full, ["manage_staff", "manage_roles_permissions"], "own-roles");
    expect(cell).toEqual({ checked: true, changeable: ["manage_staff"], lock: null, turnOn: false });
  });

  it("ticks the grantable keys of a partly held category and reports a wholly locked one", () => {
    const partial = group("p", ["adjust_stock_counts"]);
    const keys = ["adjust_stock_counts", "delete_products", "manage_products"];
    expect(categoryCell(scope, partial, keys, "own")).toEqual({ checked: "indeterminate", changeable: ["adjust_stock_counts", "manage_products"], lock: null, turnOn: true });
    expect(categoryCell(scope, group("q", []), ["delete_products"], "own")).toMatchObject({ checked: false, changeable: [], lock: "grant" });
  });
});
