/**
 * The sign-in lockout per identifier (trimmed, lower-cased): from the 5th failure on the identifier
 * is locked for 30 s, doubling with each further failure up to 30 minutes. Only a success clears it.
 * The map lives in local storage, shared by every tab (last writer wins).
 */
import { readJson, writeJson } from "@/foundation/storage/browser-storage";
import { STORAGE_KEYS } from "@/foundation/storage/keys";

interface LockoutEntry {
  failedAttempts: number;
  lockedUntil: number | null;
}

type LockoutMap = Record<string, LockoutEntry>;

const FIRST_LOCK_FAILURE = 5;
const BASE_LOCK_MS = 30_000;
const MAX_LOCK_MS = 1_800_000;

function lockoutKey(identifier: string): string {
  return identifier.trim().toLowerCase();
}

function readMap(): LockoutMap {
  const value = readJson<unknown>(STORAGE_KEYS.loginLockout, {});
  return value && typeof value === "object" && !Array.isArray(value) ? (value as LockoutMap) : {};
}

export function checkLoginLockout(identifier: string): { locked: boolean; remainingMs: number } {
  const lockedUntil = Number(readMap()[lockoutKey(identifier)]?.lockedUntil ?? NaN);
  const remainingMs = lockedUntil - Date.now();
  return Number.isFinite(remainingMs) && remainingMs > 0 ? { locked: true, remainingMs } : { locked: false, remainingMs: 0 };
}

export function recordLoginFailure(identifier: string): void {
  const map = readMap();
  const key = lockoutKey(identifier);
  const failedAttempts = (Number(map[key]?.failedAttempts) || 0) + 1;
  const lockedUntil =
    failedAttempts >= FIRST_LOCK_FAILURE
      ? Date.now() + Math.min(BASE_LOCK_MS * 2 ** (failedAttempts - FIRST_LOCK_FAILURE), MAX_LOCK_MS)
      : (map[key]?.lockedUntil ?? null);
  map[key] = { failedAttempts, lockedUntil };
  writeJson(STORAGE_KEYS.loginLockout, map);
}

export function recordLoginSuccess(identifier: string): void {
  const map = readMap();
  const key = lockoutKey(identifier);
  if (!(key in map)) return;
  delete map[key];
  writeJson(STORAGE_KEYS.loginLockout, map);
}

/** "<s>s" under a minute, else whole minutes rounded up ("2m" for 61 s). */
export function formatLockoutRemaining(ms: number): string {
  const seconds = Math.max(1, Math.ceil(ms / 1000));
  return seconds < 60 ? `${seconds}s` : `${Math.ceil(seconds / 60)}m`;
}
