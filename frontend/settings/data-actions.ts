/**
 * The Data & Sync panel's actions: sync, full resync, backup, restore and undo. Other screens offer
 * some of them too (the daily close's end-of-day backup and sync): one implementation, reached
 * through `useSettings` or imported directly. Every action reports through toasts and never throws.
 */
import { toast } from "sonner";
import { downloadBlob } from "@/catalog/downloads";
import { usesHostEngine } from "@/data/db";
import {
  backupDatabaseToFile,
  backupFileName,
  getDatabaseBinary,
  hasSqliteHeader,
  NOT_SQLITE_MESSAGE,
  restoreDatabase,
  restoreDatabaseFromFile,
  restorePreRestoreSnapshot,
} from "@/data/backup";
import { reloadDocument } from "@/foundation/frame/navigation";
import { markRestoredForCloudLinkNotice } from "@/identity/lock-screen";
import { failUnlessSucceeded, forceFullResync, sync, type SyncResult } from "@/sync/sync-run";

/** How long a restore's message stays before the page reloads onto the restored data. */
export const RELOAD_AFTER_RESTORE_MS = 1500;
const RESTORE_FAILED = "Failed to restore database. Invalid file?";

const messageOf = (error: unknown, fallback: string) => (error instanceof Error && error.message ? error.message : fallback);

function reloadSoon(): void {
  setTimeout(reloadDocument, RELOAD_AFTER_RESTORE_MS);
}

const EXPORT_FAILED = "Failed to export database";

/** Saves a full copy of the device's data: through the save dialog on the desktop, as a download in the browser. */
export async function handleDownloadBackup(): Promise<void> {
  if (usesHostEngine()) {
    try {
      const saved = await backupDatabaseToFile();
      if (saved.success && saved.path) toast.success(`Backup saved to ${saved.path}`);
    } catch (error) {
      console.error("Backup failed", error);
      toast.error(EXPORT_FAILED);
    }
    return;
  }
  const bytes = getDatabaseBinary();
  if (!bytes) {
    toast.error(EXPORT_FAILED);
    return;
  }
  downloadBlob(new Blob([bytes as BlobPart], { type: "application/x-sqlite3" }), backupFileName(new Date()));
  toast.success("Backup downloaded successfully");
}

export interface ManualSyncContext {
  isCloudLinked: boolean;
  /** Re-reads the store profile. */
  refreshStore(): Promise<unknown>;
  /** Opens the cloud-link dialog, whose success is to call the sync again with `force`. */
  askToLink(): void;
}

interface SyncTexts {
  loading: string;
  success: string;
  failure: string;
}

/** Runs a sync with its progress toast; the store profile is read again before and after. */
async function runWithToast(run: () => Promise<SyncResult>, refreshStore: () => Promise<unknown>, texts: SyncTexts): Promise<void> {
  await refreshStore().catch(() => undefined);
  const running = failUnlessSucceeded(run());
  toast.promise(running, {
    loading: texts.loading,
    success: (result) => {
      void refreshStore().catch(() => undefined);
      return `${texts.success} Pushed ${result.pushed}, Pulled ${result.pulled}`;
    },
    error: (error: unknown) => messageOf(error, texts.failure),
  });
  await running.catch(() => undefined);
}

/**
 * A manual sync with its progress toast. An unlinked device is asked to link first, unless
 * `force` says the link has just been made.
 */
export async function handleSync({ isCloudLinked, refreshStore, askToLink }: ManualSyncContext, force = false): Promise<void> {
  if (!isCloudLinked && !force) {
    askToLink();
    return;
  }
  await runWithToast(() => sync(true), refreshStore, {
    loading: "Synchronizing data with cloud...",
    success: "Sync complete!",
    failure: "Sync failed. Please check your connection.",
  });
}

/** Forgets the pull windows and downloads everything again (the device's own changes go first). */
export async function handleForceFullResync({ isCloudLinked, refreshStore }: Omit<ManualSyncContext, "askToLink">): Promise<void> {
  if (!isCloudLinked) return;
  await runWithToast(forceFullResync, refreshStore, {
    loading: "Re-downloading all data from the cloud...",
    success: "Resync complete!",
    failure: "Resync failed. Please check your connection.",
  });
}

/** The desktop restore: the host's open dialog picks the file; the page reloads onto it. */
export async function handleRestoreBackupDesktop(): Promise<void> {
  try {
    const restored = await restoreDatabaseFromFile();
    if (!restored.success) return;
    toast.success("Database restored successfully. Restarting app...");
    markRestoredForCloudLinkNotice();
    reloadSoon();
  } catch (error) {
    console.error("Restore failed", error);
    toast.error(RESTORE_FAILED);
  }
}

function readFileBytes(file: File): Promise<Uint8Array> {
  return file.arrayBuffer().then((buffer) => new Uint8Array(buffer));
}

/** The browser restore of the chosen file; the page reloads onto it. */
export async function handleRestoreBackup(file: File | null | undefined): Promise<void> {
  if (!file) return;
  let bytes: Uint8Array;
  try {
    bytes = await readFileBytes(file);
  } catch {
    toast.error("Failed to read the selected file. Please try again.");
    return;
  }
  try {
    if (!hasSqliteHeader(bytes)) throw new Error(NOT_SQLITE_MESSAGE);
    const { snapshotSucceeded } = await restoreDatabase(bytes);
    if (!snapshotSucceeded) toast.warning(`Restored, but couldn't save a pre-restore backup - "Undo Last Restore" won't be available for this one.`);
    toast.success("Database restored successfully. Page will reload.");
    markRestoredForCloudLinkNotice();
    reloadSoon();
  } catch (error) {
    toast.error(messageOf(error, RESTORE_FAILED));
  }
}

/** Puts back the data as it stood before this session's last browser restore. */
export async function handleUndoLastRestore(): Promise<void> {
  try {
    if (!(await restorePreRestoreSnapshot())) {
      toast.info("No previous restore to undo.");
      return;
    }
    toast.success("Restore undone. Page will reload.");
    reloadSoon();
  } catch (error) {
    toast.error(messageOf(error, "Failed to undo the last restore."));
  }
}
