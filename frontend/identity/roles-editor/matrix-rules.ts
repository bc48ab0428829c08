/**
 * Which cells of the permission matrix an editor may change: a group holding a key the editor
 * lacks is locked whole, a key the editor lacks cannot be handed out, and nobody removes their own
 * group's access to this editor.
 */
import { canGrantPermission, isGroupEditable, type GrantScope } from "../permissions/has-permission";
import type { PermissionGroup } from "../permissions/groups";

export type CellLock = "group" | "grant" | "self";

export const LOCK_TITLES: Readonly<Record<CellLock, string>> = {
  group: "This group already has permissions you don't hold yourself, so you can't change it - ask the store owner to make this change.",
  grant: "You can't grant a permission you don't hold yourself - ask the store owner to change this.",
  self: "You can't remove your own access to Roles & Permissions - ask the store owner or another admin to change this.",
};

export const ROLES_KEY = "manage_roles_permissions";

export function keyLock(scope: GrantScope, group: PermissionGroup, key: string, ownGroupId: string | null): CellLock | null {
  if (!isGroupEditable(scope, group.permissions)) return "group";
  if (!canGrantPermission(scope, key)) return "grant";
  if (key === ROLES_KEY && group.id === ownGroupId && group.permissions.includes(ROLES_KEY)) return "self";
  return null;
}

export interface CategoryCell {
  checked: boolean | "indeterminate";
  /** The keys a click changes: the category's keys that are not locked. */
  changeable: string[];
  /** Set when nothing may change: the reason of the first locked key. */
  lock: CellLock | null;
  /** What a click turns the changeable keys to. */
  turnOn: boolean;
}

export function categoryCell(scope: GrantScope, group: PermissionGroup, keys: readonly string[], ownGroupId: string | null): CategoryCell {
  const held = keys.filter((key) => group.permissions.includes(key)).length;
  const locks = keys.map((key) => keyLock(scope, group, key, ownGroupId));
  const changeable = keys.filter((_key, index) => locks[index] === null);
  const all = held === keys.length;
  return {
    checked: all ? true : held === 0 ? false : "indeterminate",
    changeable,
    lock: changeable.length === 0 ? (locks.find((lock) => lock !== null) ?? null) : null,
    turnOn: !all,
  };
}

/** Groups lacking `view_stock_quantities` still see quantities on the screens these keys open. */
const QUANTITY_SCREEN_KEYS = ["perform_stock_audit", "adjust_stock_counts", "receive_purchase_orders", "view_stock_adjustment_history", "view_reports"];

export function stockQuantityWarning(group: PermissionGroup): string | null {
  if (group.permissions.includes("view_stock_quantities")) return null;
  if (!QUANTITY_SCREEN_KEYS.some((key) => group.permissions.includes(key))) return null;
  return `${group.name} still sees stock quantities on the count, adjust, receiving, stock history or report screens it can open.`;
}
