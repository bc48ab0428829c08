/**
 * Permission groups: the reads of a user's and a store's groups, the seeding of the five default
 * groups with the catalogue upgrade, and the group operations of the roles editor. Every change goes
 * through the record writes, so it is audited and reaches the other devices by sync.
 */
import { generateId, getActiveStoreId, query, transaction, type Tx } from "@/data/db";
import { insert, softDelete, update } from "@/data/writes";
import {
  ALL_GROUP_PERMISSION_ADDITIONS,
  DEFAULT_GROUP_NAMES,
  DEFAULT_GROUP_PERMISSION_ADDITIONS,
  DEFAULT_GROUP_PERMISSIONS,
  DEFAULT_GROUP_ROLES,
  isStaffRole,
  PERMISSION_CATALOG_VERSION,
} from "./catalog";
import { defaultGroupId } from "./default-group-id";
import type { UserPermissionGroup } from "./has-permission";

export interface PermissionGroup {
  id: string;
  name: string;
  based_on_role: string;
  is_default: number;
  permissions: string[];
}

type GroupRow = {
  id: string;
  name: string;
  based_on_role: string;
  is_default: number | null;
  permissions: string | null;
};

const LIVE = "(_deleted = 0 OR _deleted IS NULL)";

/** The stored key list; unreadable or non-array JSON gives null. */
function parsePermissionList(text: string | null | undefined): string[] | null {
  try {
    const value: unknown = JSON.parse(text ?? "");
    return Array.isArray(value) ? value.filter((key): key is string => typeof key === "string") : null;
  } catch {
    return null;
  }
}

function toGroup(row: GroupRow): PermissionGroup {
  return {
    id: row.id,
    name: row.name,
    based_on_role: row.based_on_role,
    is_default: Number(row.is_default ?? 0),
    permissions: parsePermissionList(row.permissions) ?? [],
  };
}

export async function getUserPermissionGroup(userId: string): Promise<UserPermissionGroup | null> {
  const [row] = await query<{ id: string; permissions: string | null }>(
    `SELECT pg.id, pg.permissions FROM users u
       JOIN permission_groups pg ON pg.id = u.permission_group_id
      WHERE u.id = ? AND (pg._deleted = 0 OR pg._deleted IS NULL)
      LIMIT 1`,
    [userId],
  );
  if (!row) return null;
  return { userId, id: row.id, permissions: parsePermissionList(row.permissions) ?? [] };
}

export async function getStorePermissionGroups(): Promise<PermissionGroup[]> {
  const storeId = getActiveStoreId();
  const rows = await query<GroupRow>(
    `SELECT id, name, based_on_role, is_default, permissions FROM permission_groups
      WHERE ${LIVE}${storeId ? " AND store_id = ?" : ""}
      ORDER BY is_default DESC, name ASC`,
    storeId ? [storeId] : [],
  );
  return rows.map(toGroup);
}

async function seedDefaultGroups(tx: Tx, storeId: string): Promise<void> {
  const [store] = await tx.query<{ permission_groups_seeded_at: string | null }>(
    `SELECT permission_groups_seeded_at FROM stores WHERE id = ?`,
    [storeId],
  );
  if (!store || store.permission_groups_seeded_at) return;
  const existing = await tx.query<{ based_on_role: string }>(
    `SELECT based_on_role FROM permission_groups WHERE store_id = ? AND ${LIVE}`,
    [storeId],
  );
  const coveredRoles = new Set(existing.map((row) => row.based_on_role));
  for (const role of DEFAULT_GROUP_ROLES) {
    const id = defaultGroupId(storeId, role);
    if (!coveredRoles.has(role)) {
      await insert(
        "permission_groups",
        {
          id,
          store_id: storeId,
          name: DEFAULT_GROUP_NAMES[role],
          based_on_role: role,
          is_default: 1,
          permissions: JSON.stringify(DEFAULT_GROUP_PERMISSIONS[role]),
        },
        { storeId, tx },
      );
    }
    // Also when a group of that role already exists under another id: such users keep their role
    // defaults until an administrator assigns them a group.
    const unassigned = await tx.query<{ id: string }>(
      `SELECT id FROM users WHERE store_id = ? AND role = ? AND permission_group_id IS NULL AND ${LIVE}`,
      [storeId, role],
    );
    for (const user of unassigned) await update("users", user.id, { permission_group_id: id }, { storeId, tx });
  }
  await update(
    "stores",
    storeId,
    { permission_groups_seeded_at: new Date().toISOString(), permission_catalog_version: PERMISSION_CATALOG_VERSION },
    { storeId, tx },
  );
}

/** The keys the catalogue added since `fromVersion` for one group, in catalogue-version order. */
function additionsFor(group: GroupRow, fromVersion: number): string[] {
  const keys: string[] = [];
  for (let version = fromVersion + 1; version <= PERMISSION_CATALOG_VERSION; version++) {
    if (Number(group.is_default) === 1 && isStaffRole(group.based_on_role)) {
      keys.push(...(DEFAULT_GROUP_PERMISSION_ADDITIONS[version]?.[group.based_on_role] ?? []));
    }
    keys.push(...(ALL_GROUP_PERMISSION_ADDITIONS[version] ?? []));
  }
  return [...new Set(keys)];
}

async function upgradeCatalog(tx: Tx, storeId: string): Promise<void> {
  const [store] = await tx.query<{ permission_catalog_version: number | null }>(
    `SELECT permission_catalog_version FROM stores WHERE id = ?`,
    [storeId],
  );
  if (!store) return;
  const version = Number(store.permission_catalog_version ?? 1) || 1;
  if (version >= PERMISSION_CATALOG_VERSION) return;
  const groups = await tx.query<GroupRow>(
    `SELECT id, name, based_on_role, is_default, permissions FROM permission_groups WHERE store_id = ? AND ${LIVE}`,
    [storeId],
  );
  for (const group of groups) {
    const additions = additionsFor(group, version);
    const current = parsePermissionList(group.permissions);
    if (additions.length === 0 || !current) continue;
    const missing = additions.filter((key) => !current.includes(key));
    if (missing.length === 0) continue;
    await update("permission_groups", group.id, { permissions: JSON.stringify([...current, ...missing]) }, { storeId, tx });
  }
  await update("stores", storeId, { permission_catalog_version: PERMISSION_CATALOG_VERSION }, { storeId, tx });
}

/** Seeds the active store's default groups once, then brings stored groups up to the catalogue. */
export async function ensurePermissionGroupsSeeded(): Promise<void> {
  const storeId = getActiveStoreId();
  if (!storeId) return;
  await transaction((tx) => seedDefaultGroups(tx, storeId));
  await transaction((tx) => upgradeCatalog(tx, storeId));
}

export const GROUP_GONE_MESSAGE = "That group no longer exists.";
export const DEFAULT_GROUP_DELETE_MESSAGE = "Cannot delete a default group - default groups are permanent.";
export const GROUP_IN_USE_MESSAGE = "Cannot delete a group with staff assigned - reassign them first.";

async function liveStoreGroup(groupId: string): Promise<PermissionGroup | null> {
  return (await getStorePermissionGroups()).find((group) => group.id === groupId) ?? null;
}

async function writePermissions(groupId: string, permissions: readonly string[]): Promise<void> {
  await update("permission_groups", groupId, { permissions: JSON.stringify(permissions) });
}

export async function setGroupPermissions(groupId: string, keys: readonly string[], on: boolean): Promise<void> {
  if (keys.length === 0) return;
  const group = await liveStoreGroup(groupId);
  if (!group) throw new Error(GROUP_GONE_MESSAGE);
  const next = on
    ? [...group.permissions, ...keys.filter((key) => !group.permissions.includes(key))]
    : group.permissions.filter((key) => !keys.includes(key));
  await writePermissions(groupId, [...new Set(next)]);
}

export async function createGroup(name: string, basedOnRole: string, permissions: readonly string[] = []): Promise<string> {
  return insert("permission_groups", {
    id: generateId(),
    name,
    based_on_role: basedOnRole,
    is_default: 0,
    permissions: JSON.stringify(permissions),
  });
}

export async function copyGroup(groupId: string, name: string): Promise<string> {
  const source = await liveStoreGroup(groupId);
  if (!source) throw new Error(GROUP_GONE_MESSAGE);
  return createGroup(name, source.based_on_role, source.permissions);
}

export async function revertGroupToDefault(groupId: string): Promise<void> {
  const group = await liveStoreGroup(groupId);
  if (!group) throw new Error(GROUP_GONE_MESSAGE);
  if (group.is_default !== 1 || !isStaffRole(group.based_on_role)) return;
  await writePermissions(groupId, DEFAULT_GROUP_PERMISSIONS[group.based_on_role]);
}

export async function renameGroup(groupId: string, name: string): Promise<void> {
  const group = await liveStoreGroup(groupId);
  if (!group) throw new Error(GROUP_GONE_MESSAGE);
  if (group.is_default === 1) return;
  await update("permission_groups", groupId, { name });
}

export async function deleteGroup(groupId: string): Promise<void> {
  const group = await liveStoreGroup(groupId);
  if (!group) throw new Error(GROUP_GONE_MESSAGE);
  if (group.is_default === 1) throw new Error(DEFAULT_GROUP_DELETE_MESSAGE);
  const [assigned] = await query<{ n: number }>(
    `SELECT COUNT(*) AS n FROM users WHERE permission_group_id = ? AND (is_active = 1 OR is_active IS NULL) AND ${LIVE}`,
    [groupId],
  );
  if (Number(assigned?.n ?? 0) > 0) throw new Error(GROUP_IN_USE_MESSAGE);
  await softDelete("permission_groups", groupId);
}
