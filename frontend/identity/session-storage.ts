/**
 * What the session keeps in browser storage: the signed-in user, the per-browser-session flag, the
 * recent-user tiles and the support hand-over keys. Unreadable values count as absent.
 */
import { readRaw, removeKey, writeJson, writeRaw } from "@/foundation/storage/browser-storage";
import { STORAGE_KEYS } from "@/foundation/storage/keys";
import { getRecentUsers as readRecentUsers, setRecentUsers } from "@/foundation/storage/named-keys";

export interface SessionUser {
  id: string;
  first_name: string;
  last_name: string;
  username: string;
  email?: string;
  role: string;
  store_id?: string;
}

export interface RecentUser {
  id: string;
  first_name: string;
  last_name: string;
  username: string;
  role: string;
  last_login: string;
}

export const SESSION_AUTHENTICATED_KEY = "kelvo_session_authenticated";
export const IMPERSONATED_USER_STORAGE_KEY = STORAGE_KEYS.impersonatedUser;
export const IMPERSONATOR_RETURN_CODE_KEY = STORAGE_KEYS.impersonatorReturnCode;
const MAX_RECENT_USERS = 5;

function isSessionUser(value: unknown): value is SessionUser {
  if (!value || typeof value !== "object") return false;
  const user = value as Record<string, unknown>;
  return typeof user.id === "string" && user.id !== "" && typeof user.role === "string";
}

/** A stored user record, or null; a record that cannot be read is removed with the given note. */
function readUserRecord(key: string, corruptNote: string): SessionUser | null {
  const text = readRaw(key);
  if (text === null) return null;
  try {
    const value: unknown = JSON.parse(text);
    if (isSessionUser(value)) return value;
  } catch {
    // falls through to the clean-up
  }
  console.warn(corruptNote);
  removeKey(key);
  return null;
}

export function readImpersonatedUser(): SessionUser | null {
  return readUserRecord(IMPERSONATED_USER_STORAGE_KEY, "Failed to parse saved impersonated user, clearing corrupted session");
}

export function readSavedUser(): SessionUser | null {
  return readUserRecord(STORAGE_KEYS.user, "Clearing a corrupted saved user session");
}

export function markSessionAuthenticated(): void {
  writeRaw(SESSION_AUTHENTICATED_KEY, "1", "session");
}

export function clearSessionAuthenticated(): void {
  removeKey(SESSION_AUTHENTICATED_KEY, "session");
}

export function isSessionAuthenticated(): boolean {
  return readRaw(SESSION_AUTHENTICATED_KEY, "session") !== null;
}

export function getRecentUsers(): RecentUser[] {
  return readRecentUsers<RecentUser>().filter((user) => user && typeof user.username === "string");
}

/** Puts the user first, drops an older tile of the same username (case ignored), keeps five. */
export function rememberRecentUser(user: SessionUser, at: Date = new Date()): RecentUser[] {
  const tile: RecentUser = {
    id: user.id,
    first_name: user.first_name,
    last_name: user.last_name,
    username: user.username,
    role: user.role,
    last_login: at.toISOString(),
  };
  const name = user.username.toLowerCase();
  const next = [tile, ...getRecentUsers().filter((other) => other.username.toLowerCase() !== name)].slice(0, MAX_RECENT_USERS);
  setRecentUsers(next);
  return next;
}

export function removeRecentUser(id: string): RecentUser[] {
  const next = getRecentUsers().filter((user) => user.id !== id);
  setRecentUsers(next);
  return next;
}

/** True while either support hand-over key is stored. */
export function isImpersonatedSession(): boolean {
  return readRaw(IMPERSONATED_USER_STORAGE_KEY) !== null || readRaw(IMPERSONATOR_RETURN_CODE_KEY) !== null;
}

export function clearImpersonatedSession(): void {
  removeKey(IMPERSONATED_USER_STORAGE_KEY);
  removeKey(IMPERSONATOR_RETURN_CODE_KEY);
}

export function storeImpersonatedUser(user: SessionUser): void {
  writeJson(IMPERSONATED_USER_STORAGE_KEY, user);
}
