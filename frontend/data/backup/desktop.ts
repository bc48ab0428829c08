/**
 * Backup and restore inside the desktop program. A backup is written by SQLite itself (VACUUM
 * INTO, consistent while the program runs); a restore replaces the database file on disk after a
 * safety copy of the current one and opens it again; the page then reloads.
 */
import { invokeHost } from "@/foundation/host/bridge";
import { execute, getDatabase, initDatabase, swapDatabase } from "../db";
import type { HostInvoke } from "../engines/host-sql";
import { logDataError } from "../log";
import {
  BACKUP_FILTER_NAME,
  BACKUP_OPEN_EXTENSIONS,
  BACKUP_SAVE_EXTENSIONS,
  backupFileName,
  hasSqliteHeader,
  NOT_SQLITE_MESSAGE,
  SQLITE_HEADER_LENGTH,
} from "./backup-file";

export const DATABASE_FILE_NAME = "kelvora.db";
export const PRE_RESTORE_SUFFIX = ".pre-restore-backup";
/** The picked file's copy beside the database while it is checked. */
export const RESTORE_STAGING_SUFFIX = ".restore-incoming";
export const CLOSE_BEFORE_RESTORE_FAILED =
  "Could not safely close the current database before restoring. Please restart the app and try again.";

export interface BackupResult {
  success: boolean;
  path?: string;
}

/** Writes the live database to a file the user names; {success: false} when the dialog is cancelled. */
export async function writeBackupFile(invoke: HostInvoke = invokeHost, now: Date = new Date()): Promise<BackupResult> {
  await initDatabase();
  if (!getDatabase()) throw new Error("Database not initialized");
  const path = (await invoke("plugin:dialog|save", {
    defaultPath: backupFileName(now),
    filters: [{ name: BACKUP_FILTER_NAME, extensions: BACKUP_SAVE_EXTENSIONS }],
  })) as string | null;
  if (typeof path !== "string") return { success: false };
  // Bound, not spliced into the statement: the path comes from outside the program.
  await execute("VACUUM INTO ?", [path]);
  return { success: true, path };
}

/** Reads the first bytes of a file through the host, without bringing the rest across. */
async function readFileStart(invoke: HostInvoke, path: string, length: number): Promise<Uint8Array> {
  const rid = await invoke("plugin:fs|open", { path, options: { read: true } });
  try {
    return Uint8Array.from((await invoke("plugin:fs|read", { rid, len: length })) as number[]);
  } finally {
    await invoke("plugin:resources|close", { rid });
  }
}

async function removeQuietly(invoke: HostInvoke, path: string): Promise<void> {
  try {
    await invoke("plugin:fs|remove", { path });
  } catch (error) {
    logDataError("[DB] Failed to remove the staged restore file:", error);
  }
}

/**
 * Replaces the database file with one the user picks. The host copies the file beside the
 * database first and only that copy is checked and put in place, so the bytes that passed the
 * check are the ones restored, and a database of any size never crosses the bridge. The current
 * database is checkpointed and closed first, so the safety copy beside it holds every committed
 * change; the restored file is open again when this answers. The caller reloads the page
 * afterwards.
 */
export async function restoreFromFile(invoke: HostInvoke = invokeHost): Promise<{ success: boolean }> {
  const picked = await invoke("plugin:dialog|open", {
    multiple: false,
    filters: [{ name: BACKUP_FILTER_NAME, extensions: BACKUP_OPEN_EXTENSIONS }],
  });
  if (typeof picked !== "string") return { success: false };

  const target = (await invoke("plugin:path|resolve_directory", {
    directory: "appConfig",
    path: DATABASE_FILE_NAME,
  })) as string;
  const staged = target + RESTORE_STAGING_SUFFIX;
  await invoke("plugin:fs|copy_file", { fromPath: picked, toPath: staged });
  if (!hasSqliteHeader(await readFileStart(invoke, staged, SQLITE_HEADER_LENGTH))) {
    await removeQuietly(invoke, staged);
    throw new Error(NOT_SQLITE_MESSAGE);
  }

  // From the checkpoint until the restored file is open again, every statement and open waits, so
  // nothing can reopen the file in the middle of the swap; they then run on the restored file.
  return swapDatabase(async (swap) => {
    const open = swap.current();
    if (open?.engine === "host") {
      try {
        await open.database.execute("PRAGMA wal_checkpoint(TRUNCATE);");
      } catch (error) {
        logDataError("[DB] Failed to checkpoint WAL before restore snapshot:", error);
      }
      try {
        await open.database.close();
      } catch (error) {
        logDataError("[DB] Failed to close the database before restore:", error);
        await removeQuietly(invoke, staged);
        throw new Error(CLOSE_BEFORE_RESTORE_FAILED);
      }
      swap.replace(null);
    }

    if ((await invoke("plugin:fs|exists", { path: target })) === true) {
      await invoke("plugin:fs|copy_file", { fromPath: target, toPath: target + PRE_RESTORE_SUFFIX });
    }
    await invoke("plugin:fs|rename", { oldPath: staged, newPath: target });
    try {
      await swap.reopen();
    } catch (error) {
      // The file is in place; the next open fails the same way and the page shows why.
      logDataError("[DB] Failed to open the restored database:", error);
    }
    return { success: true };
  });
}
