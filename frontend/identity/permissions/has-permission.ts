/** The one permission test of the application, and the limits on what a group editor may grant. */
import { normalizeRole, OWNER_ROLES } from "../roles";
import { DEFAULT_GROUP_PERMISSIONS, isStaffRole } from "./catalog";

export interface PermissionUser {
  id?: string | null;
  role?: string | null;
}

/** A user's group as the session holds it. */
export interface UserPermissionGroup {
  userId?: string | null;
  id: string;
  permissions: readonly string[];
}

export type PermissionMode = "any" | "all";

/** The role defaults: owners hold the admin set, unknown roles (such as `staff`) nothing. */
export function roleDefaultPermissions(role: string | null | undefined): readonly string[] {
  const normalized = normalizeRole(role);
  if (OWNER_ROLES.has(normalized)) return DEFAULT_GROUP_PERMISSIONS.admin;
  return isStaffRole(normalized) ? DEFAULT_GROUP_PERMISSIONS[normalized] : [];
}

/** A group belongs to the user unless both ids are known and differ. */
function groupBelongsTo(group: UserPermissionGroup, user: PermissionUser): boolean {
  return !(group.userId && user.id && group.userId !== user.id);
}

export function hasPermission(
  user: PermissionUser | null | undefined,
  group: UserPermissionGroup | null | undefined,
  keys: string | readonly string[],
  mode: PermissionMode = "any",
): boolean {
  if (!user || !user.role) return false;
  if (OWNER_ROLES.has(normalizeRole(user.role))) return true;
  const held = new Set(group && groupBelongsTo(group, user) ? group.permissions : roleDefaultPermissions(user.role));
  const wanted = typeof keys === "string" ? [keys] : keys;
  return mode === "all" ? wanted.every((key) => held.has(key)) : wanted.some((key) => held.has(key));
}

export interface GrantScope {
  unrestricted: boolean;
  ownPermissions: readonly string[];
}

/**
 * Only the two owner roles may grant anything; every other editor, an `admin` included, may hand
 * out only the keys they hold themselves (the default Admin group holds every key).
 */
export function buildGrantScope(role: string | null | undefined, ownPermissions?: readonly string[] | null): GrantScope {
  return { unrestricted: OWNER_ROLES.has(normalizeRole(role)), ownPermissions: ownPermissions ?? [] };
}

export function canGrantPermission(scope: GrantScope, key: string): boolean {
  return scope.unrestricted || scope.ownPermissions.includes(key);
}

/** An editor may change a group only when it holds no key the editor lacks. */
export function isGroupEditable(scope: GrantScope, groupPermissions: readonly string[]): boolean {
  return scope.unrestricted || groupPermissions.every((key) => scope.ownPermissions.includes(key));
}
