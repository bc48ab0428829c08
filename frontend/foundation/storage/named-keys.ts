// Typed helpers for the keys that many modules read. Owners of other keys use the raw calls.
import { readJson, readRaw, removeKey, writeJson, writeRaw } from "./browser-storage";
import { STORAGE_KEYS } from "./keys";

export function getAuthToken(): string | null {
  return readRaw(STORAGE_KEYS.authToken);
}
export function setAuthToken(token: string): void {
  writeRaw(STORAGE_KEYS.authToken, token);
}
export function clearAuthToken(): void {
  removeKey(STORAGE_KEYS.authToken);
}

/** Milliseconds since the epoch when the token was stored, or null. */
export function getAuthTokenIssuedAt(): number | null {
  const text = readRaw(STORAGE_KEYS.authTokenIssuedAt);
  if (text === null) return null;
  const value = Number(text);
  return Number.isFinite(value) ? value : null;
}
export function setAuthTokenIssuedAt(epochMs: number): void {
  writeRaw(STORAGE_KEYS.authTokenIssuedAt, String(epochMs));
}
export function clearAuthTokenIssuedAt(): void {
  removeKey(STORAGE_KEYS.authTokenIssuedAt);
}

/** The last sync time, or null when absent or not a valid date. */
export function getLastSyncTime(): Date | null {
  const text = readRaw(STORAGE_KEYS.lastSyncTime);
  if (text === null) return null;
  const date = new Date(text);
  return Number.isNaN(date.getTime()) ? null : date;
}
export function setLastSyncTime(time: Date | string): void {
  writeRaw(STORAGE_KEYS.lastSyncTime, typeof time === "string" ? time : time.toISOString());
}
export function clearLastSyncTime(): void {
  removeKey(STORAGE_KEYS.lastSyncTime);
}
/** True when any text is stored, valid date or not. */
export function hasStoredLastSyncTime(): boolean {
  return readRaw(STORAGE_KEYS.lastSyncTime) !== null;
}

export function getRecentUsers<T = unknown>(): T[] {
  const value = readJson<unknown>(STORAGE_KEYS.recentUsers, []);
  return Array.isArray(value) ? (value as T[]) : [];
}
export function setRecentUsers<T>(users: readonly T[]): void {
  writeJson(STORAGE_KEYS.recentUsers, users);
}
export function clearRecentUsers(): void {
  removeKey(STORAGE_KEYS.recentUsers);
}

export function getStoredActiveStoreId(): string | null {
  return readRaw(STORAGE_KEYS.activeStoreId);
}
export function setStoredActiveStoreId(storeId: string): void {
  writeRaw(STORAGE_KEYS.activeStoreId, storeId);
}

export function getStoredUser<T = unknown>(): T | null {
  return readJson<T | null>(STORAGE_KEYS.user, null);
}
export function setStoredUser<T>(user: T): void {
  writeJson(STORAGE_KEYS.user, user);
}
export function clearStoredUser(): void {
  removeKey(STORAGE_KEYS.user);
}
