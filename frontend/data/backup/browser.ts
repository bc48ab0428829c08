/**
 * Whole-database operations of the browser build: the image as a download, restoring an image
 * (with the outgoing one kept for an undo), and discarding a saved image that cannot be opened.
 */
import { keyvalDelete, keyvalGet, keyvalSet } from "@/foundation/storage/keyval";
import { applyWriteGuard, getDatabase, loadPageBrowserEngine, saveBrowserImage, swapDatabase, usesHostEngine } from "../db";
import { DATABASE_IMAGE_KEY, UNREADABLE_IMAGE_BACKUP_KEY } from "../engines/browser-persistence";
import type { BrowserDatabase } from "../engines/sqljs";
import { logDataError } from "../log";
import { makeBrowserAdapter } from "../migrations/adapters";
import { runSchemaMigrations } from "../migrations/run-schema-migrations";
import { SCHEMA_SQL } from "../schema";

export const PRE_RESTORE_IMAGE_KEY = "kelvora_db_pre_restore_backup";

/** Without these a file is not a backup of this program, however well-formed. */
const REQUIRED_TABLES = ["users", "stores", "products", "sales"] as const;

export function missingTablesMessage(missing: readonly string[]): string {
  return `This file doesn't look like a Kelvora backup (missing table${missing.length > 1 ? "s" : ""}: ${missing.join(", ")}).`;
}

/** The bytes of the current browser database; null inside the desktop program or before the open. */
export function currentDatabaseBytes(): Uint8Array | null {
  const handle = getDatabase();
  return handle?.engine === "browser" ? handle.database.export() : null;
}

function closeQuietly(database: BrowserDatabase): void {
  try {
    database.close();
  } catch {
    // dropped either way
  }
}

/**
 * Makes `bytes` the page's database. The outgoing database is stored under the pre-restore key
 * first; `snapshotSucceeded` is false when that copy could not be stored.
 */
export async function restoreImage(bytes: Uint8Array): Promise<{ snapshotSucceeded: boolean }> {
  applyWriteGuard();
  const engine = await loadPageBrowserEngine();
  const incoming = new engine.Database(bytes);
  let tables: Set<string>;
  try {
    const [result] = incoming.exec("SELECT name FROM sqlite_master WHERE type = 'table'");
    tables = new Set((result?.values ?? []).map(([name]) => String(name)));
  } catch (error) {
    closeQuietly(incoming);
    throw error;
  }
  const missing = REQUIRED_TABLES.filter((table) => !tables.has(table));
  if (missing.length > 0) {
    closeQuietly(incoming);
    throw new Error(missingTablesMessage(missing));
  }

  // Statements issued meanwhile wait, then run on the restored database.
  return swapDatabase(async (swap) => {
    // Brought to the current layout before anything is swapped: a failure leaves the page as it was.
    try {
      incoming.exec(SCHEMA_SQL);
      await runSchemaMigrations(makeBrowserAdapter(incoming));
    } catch (error) {
      closeQuietly(incoming);
      throw error;
    }
    let snapshotSucceeded = true;
    const outgoing = swap.current();
    if (outgoing?.engine === "browser") {
      try {
        await keyvalSet(PRE_RESTORE_IMAGE_KEY, outgoing.database.export());
      } catch (error) {
        logDataError("[DB] Failed to snapshot outgoing database before restore", error);
        snapshotSucceeded = false;
      }
      closeQuietly(outgoing.database);
    }
    swap.replace({ engine: "browser", database: incoming });
    await saveBrowserImage(incoming);
    return { snapshotSucceeded };
  });
}

/** Restores the copy kept by the last restore; false when there is none. */
export async function restorePreviousImage(): Promise<boolean> {
  const previous = await keyvalGet<Uint8Array>(PRE_RESTORE_IMAGE_KEY);
  if (!previous) return false;
  await restoreImage(previous);
  return true;
}

/** Deletes the saved image, keeping a copy under the pre-reset key first. */
export async function discardSavedImage(): Promise<{ backedUp: boolean }> {
  if (usesHostEngine()) return { backedUp: false };
  let backedUp = false;
  const image = await keyvalGet<Uint8Array>(DATABASE_IMAGE_KEY).catch((error: unknown) => {
    logDataError("[DB] Failed to snapshot the local database before reset", error);
    return undefined;
  });
  if (image) {
    try {
      await keyvalSet(UNREADABLE_IMAGE_BACKUP_KEY, image);
      backedUp = true;
    } catch (error) {
      logDataError("[DB] Failed to snapshot the local database before reset", error);
    }
  }
  await keyvalDelete(DATABASE_IMAGE_KEY);
  return { backedUp };
}
