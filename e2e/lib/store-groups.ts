// The five default permission groups of the device's store, for tests of the staff and roles screens.
import type Database from "better-sqlite3";
import { DEFAULT_GROUP_NAMES, DEFAULT_GROUP_PERMISSIONS, DEFAULT_GROUP_ROLES } from "../../frontend/identity/permissions/catalog";
import { DEVICE_STORE_ID } from "./signed-in-device";

/** The store's default groups as `g-<role>`, each account in its role's group, and the bootstrap account `default-admin`. */
export function seedDefaultGroups(db: Database.Database): void {
  const group = db.prepare("INSERT INTO permission_groups (id, store_id, name, based_on_role, is_default, permissions) VALUES (?, ?, ?, ?, 1, ?)");
  for (const role of DEFAULT_GROUP_ROLES) group.run(`g-${role}`, DEVICE_STORE_ID, DEFAULT_GROUP_NAMES[role], role, JSON.stringify(DEFAULT_GROUP_PERMISSIONS[role]));
  db.exec("UPDATE users SET permission_group_id = 'g-' || role");
  db.exec("INSERT INTO users (id, first_name, last_name, username, role, is_active, created_at) VALUES ('default-admin', 'Default', 'Admin', 'admin', 'admin', 1, '2026-01-01T00:00:00Z')");
}
