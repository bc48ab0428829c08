/** The staff-account reads and writes of sign-in: lookups across the device's stores and the PIN column. */
import { query } from "@/data/db";
import { logDataError } from "@/data/log";
import { insert, update } from "@/data/writes";
import { hashPin } from "./pin-hash";

export type UserRow = {
  id: string;
  first_name: string | null;
  last_name: string | null;
  username: string | null;
  email: string | null;
  pin: string | null;
  role: string | null;
  store_id: string | null;
  is_active: number | null;
  auto_lock_duration: number | null;
  permission_group_id: string | null;
};

const LIVE = "(_deleted = 0 OR _deleted IS NULL)";

/** Active accounts whose e-mail (identifier with "@") or username equals the identifier, case ignored, in every store. */
export function getUsersByUsernameOrEmail(identifier: string): Promise<UserRow[]> {
  const column = identifier.includes("@") ? "email" : "username";
  return query<UserRow>(`SELECT * FROM users WHERE LOWER(${column}) = LOWER(?) AND is_active = 1 AND ${LIVE}`, [identifier]);
}

export interface NewUser {
  id: string;
  first_name: string;
  last_name: string;
  username: string;
  pin: string;
  role: string;
}

export async function createDefaultAdmin(user: NewUser): Promise<void> {
  await insert(
    "users",
    {
      id: user.id,
      first_name: user.first_name,
      last_name: user.last_name,
      username: user.username,
      pin: await hashPin(user.pin),
      role: user.role,
      is_active: 1,
    },
    { action: "CREATE_DEFAULT_ADMIN" },
  );
}

export async function getUserPin(userId: string): Promise<string | null> {
  const [row] = await query<{ pin: string | null }>("SELECT pin FROM users WHERE id = ?", [userId]);
  return row?.pin ?? null;
}

export async function updateUserPin(userId: string, pin: string): Promise<void> {
  await update("users", userId, { pin: await hashPin(pin) });
}

/** Re-stores a plain PIN as its hash; false (logged) when the write fails. */
export async function migrateLegacyPinToHash(userId: string, pin: string): Promise<boolean> {
  try {
    await updateUserPin(userId, pin);
    return true;
  } catch (error) {
    logDataError("Failed to upgrade stored PIN to a hash", error);
    return false;
  }
}

export async function getUserAutoLockDuration(userId: string): Promise<number | null> {
  const [row] = await query<{ auto_lock_duration: number | null }>("SELECT auto_lock_duration FROM users WHERE id = ?", [userId]);
  if (row?.auto_lock_duration === null || row?.auto_lock_duration === undefined) return null;
  const minutes = Number(row.auto_lock_duration);
  return Number.isFinite(minutes) ? minutes : null;
}

export async function updateUserAutoLockDuration(userId: string, minutes: number): Promise<void> {
  await update("users", userId, { auto_lock_duration: minutes });
}

async function count(sql: string): Promise<number> {
  const [row] = await query<{ n: number }>(sql);
  return Number(row?.n ?? 0);
}

/** Staff on the device, not counting the bootstrap admin and owners. */
export function getStaffCount(): Promise<number> {
  return count(
    "SELECT COUNT(*) AS n FROM users WHERE _deleted = 0 AND is_active = 1 AND id != 'default-admin' AND role != 'store_owner'",
  );
}

/** Every account not deleted; a row whose deletion mark is unset counts as live, as everywhere else. */
export function getTotalUserCount(): Promise<number> {
  return count(`SELECT COUNT(*) AS n FROM users WHERE ${LIVE}`);
}
