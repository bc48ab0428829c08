/**
 * The backup file: a whole SQLite database file, named after the UTC moment it was made.
 */
import { APP_NAME } from "@/foundation/build/constants";

export const BACKUP_FILTER_NAME = `${APP_NAME} Backup`;
export const BACKUP_SAVE_EXTENSIONS = ["klv"];
export const BACKUP_OPEN_EXTENSIONS = ["klv", "db", "sqlite", "sqlite3"];

export const NOT_SQLITE_MESSAGE = "This file doesn't look like a valid SQLite database.";

/** "SQLite format 3" and a NUL: the first 16 bytes of every SQLite database file. */
const SQLITE_HEADER = [..."SQLite format 3"].map((c) => c.charCodeAt(0)).concat(0);
export const SQLITE_HEADER_LENGTH = SQLITE_HEADER.length;

export function hasSqliteHeader(bytes: Uint8Array): boolean {
  return bytes.length >= SQLITE_HEADER.length && SQLITE_HEADER.every((byte, i) => bytes[i] === byte);
}

const pad = (n: number) => String(n).padStart(2, "0");

/** `kelvora_backup_YYYY-MM-DD_HH-MM-SS.klv`, in UTC whatever the machine's zone. */
export function backupFileName(now: Date): string {
  const date = `${now.getUTCFullYear()}-${pad(now.getUTCMonth() + 1)}-${pad(now.getUTCDate())}`;
  const time = `${pad(now.getUTCHours())}-${pad(now.getUTCMinutes())}-${pad(now.getUTCSeconds())}`;
  return `${APP_NAME.toLowerCase()}_backup_${date}_${time}.klv`;
}
