/**
 * The staff-account reads and writes of the roster. Every write goes through the record writes, so
 * it is audited and queued for the cloud; a deleted account keeps its rows and can be recovered.
 */
import { generateId, getActiveStoreId, queueTableInvalidation, query, withTransaction, type Tx } from "@/data/db";
import { addToSyncQueue } from "@/data/change-queue";
import { assertWritable, insert, logAction, softDelete, update } from "@/data/writes";
import { hashPin } from "../pin-hash";

export type StaffRow = {
  id: string;
  first_name: string | null;
  last_name: string | null;
  username: string | null;
  email: string | null;
  role: string | null;
  store_id: string | null;
  is_active: number | null;
  created_at: string | null;
  permission_group_id: string | null;
  has_pin: number;
  permission_group_name: string | null;
};

export type DeletedStaffRow = StaffRow & {
  _deleted: number;
  updated_at: string | null;
};

export interface StaffFields {
  id?: string;
  first_name: string;
  last_name: string;
  username: string;
  email?: string | null;
  pin?: string | null;
  role: string;
  store_id?: string | null;
  permission_group_id?: string | null;
}

export type StaffPatch = Partial<Omit<StaffFields, "id">> & { is_active?: number };

const LISTED = `u.id, u.first_name, u.last_name, u.username, u.email, u.role, u.store_id, u.is_active, u.created_at,
  u.permission_group_id, CASE WHEN u.pin IS NULL OR u.pin = '' THEN 0 ELSE 1 END AS has_pin, pg.name AS permission_group_name`;
const GROUP_JOIN = "LEFT JOIN permission_groups pg ON pg.id = u.permission_group_id AND (pg._deleted = 0 OR pg._deleted IS NULL)";
const LIVE = "(u._deleted = 0 OR u._deleted IS NULL)";

/**
 * The live staff of a store (`undefined` means the active one): its own accounts, the store-less
 * ones and the owners. `null`, or no active store, lists every live account.
 */
export function getUsers(storeId?: string | null): Promise<StaffRow[]> {
  const store = storeId === undefined ? getActiveStoreId() : storeId;
  const where = store ? `${LIVE} AND (u.store_id = ? OR u.store_id IS NULL OR u.role = 'store_owner')` : LIVE;
  return query<StaffRow>(`SELECT ${LISTED} FROM users u ${GROUP_JOIN} WHERE ${where} ORDER BY u.first_name`, store ? [store] : []);
}

/** Deleted accounts other than owners, of the store (as for `getUsers`) and store-less ones, newest first. */
export function getDeletedUsers(storeId?: string | null): Promise<DeletedStaffRow[]> {
  const store = storeId === undefined ? getActiveStoreId() : storeId;
  const where = `u._deleted = 1 AND COALESCE(u.role, '') != 'store_owner'${store ? " AND (u.store_id = ? OR u.store_id IS NULL)" : ""}`;
  return query<DeletedStaffRow>(
    `SELECT ${LISTED}, u._deleted, u.updated_at FROM users u ${GROUP_JOIN} WHERE ${where} ORDER BY u.updated_at DESC, u.first_name`,
    store ? [store] : [],
  );
}

export async function createUser(data: StaffFields, options: { tx?: Tx } = {}): Promise<string> {
  const { pin, ...fields } = data;
  return insert(
    "users",
    { ...fields, id: data.id || generateId(), pin: pin ? await hashPin(pin) : undefined, is_active: 1, created_at: new Date().toISOString() },
    options,
  );
}

/** Updates an account; a PIN in the patch is stored as its hash. */
export async function updateUser(id: string, patch: StaffPatch, options: { tx?: Tx } = {}): Promise<boolean> {
  const { pin, ...fields } = patch;
  return update("users", id, { ...fields, pin: pin ? await hashPin(pin) : undefined }, options);
}

/** Soft-deletes an account; its username and e-mail get a "_del_<ms>" suffix so both can be used again. */
export function deleteUser(id: string, options: { tx?: Tx } = {}): Promise<void> {
  return softDelete("users", id, options);
}

const DELETED_SUFFIX = /_del_\d+$/;

export function withoutDeletedSuffix(value: string): string;
export function withoutDeletedSuffix(value: string | null): string | null;
export function withoutDeletedSuffix(value: string | null): string | null {
  return value === null ? null : value.replace(DELETED_SUFFIX, "");
}

export const USER_NOT_FOUND_MESSAGE = "User not found";
export const duplicateUsernameMessage = (username: string) =>
  `A staff member with username "${username}" already exists. Please resolve the duplicate username first.`;
export const duplicateEmailMessage = (email: string) =>
  `A staff member with email "${email}" already exists. Please resolve the duplicate email first.`;

type RestoreRow = { id: string; username: string | null; email: string | null; store_id: string | null; _deleted: number | null; _version: number | null };

/**
 * Brings a deleted account back, inactive and under its old username and e-mail. Refused, with
 * nothing written, when a live account now holds that username in the same store or that e-mail.
 */
export async function restoreUser(id: string, options: { tx?: Tx } = {}): Promise<void> {
  assertWritable();
  const written = await withTransaction(options.tx, async (tx) => {
    const [row] = await tx.query<RestoreRow>("SELECT id, username, email, store_id, _deleted, _version FROM users WHERE id = ?", [id]);
    if (!row) throw new Error(USER_NOT_FOUND_MESSAGE);
    if (Number(row._deleted ?? 0) !== 1) return false;
    const username = withoutDeletedSuffix(row.username);
    const email = withoutDeletedSuffix(row.email);
    if (username) {
      const [clash] = await tx.query(
        `SELECT 1 FROM users WHERE id != ? AND LOWER(username) = LOWER(?) AND (store_id = ? OR (store_id IS NULL AND ? IS NULL))
           AND (_deleted = 0 OR _deleted IS NULL) LIMIT 1`,
        [id, username, row.store_id, row.store_id],
      );
      if (clash) throw new Error(duplicateUsernameMessage(username));
    }
    // The e-mail column is unique across the device: a clash would otherwise surface as the raw constraint text.
    if (email) {
      const [clash] = await tx.query("SELECT 1 FROM users WHERE id != ? AND LOWER(email) = LOWER(?) AND (_deleted = 0 OR _deleted IS NULL) LIMIT 1", [id, email]);
      if (clash) throw new Error(duplicateEmailMessage(email));
    }
    const now = new Date().toISOString();
    await tx.execute("UPDATE users SET _deleted = 0, is_active = 0, username = ?, email = ?, updated_at = ?, _synced = 0 WHERE id = ?", [
      username,
      email,
      now,
      id,
    ]);
    await addToSyncQueue("users", id, "UPDATE", { id, _deleted: 0, is_active: 0, username, email, _version: Number(row._version ?? 0), updated_at: now }, tx);
    await logAction("RESTORE", "users", id, { id }, row.store_id, null, null, tx);
    return true;
  });
  if (written) queueTableInvalidation("users", options.tx);
}
