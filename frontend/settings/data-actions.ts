/**
 * The Data & Sync panel's actions that other screens offer too (the daily close's end-of-day
 * backup and sync): one implementation, reached through `useSettings` or imported directly.
 */
import { toast } from "sonner";
import { downloadBlob } from "@/catalog/downloads";
import { usesHostEngine } from "@/data/db";
import { backupDatabaseToFile, backupFileName, getDatabaseBinary } from "@/data/backup";
import { failUnlessSucceeded, sync } from "@/sync/sync-run";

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

/**
 * A manual sync with its progress toast. An unlinked device is asked to link first, unless
 * `force` says the link has just been made.
 */
export async function handleSync({ isCloudLinked, refreshStore, askToLink }: ManualSyncContext, force = false): Promise<void> {
  if (!isCloudLinked && !force) {
    askToLink();
    return;
  }
  await refreshStore().catch(() => undefined);
  const running = failUnlessSucceeded(sync(true));
  toast.promise(running, {
    loading: "Synchronizing data with cloud...",
    success: (result) => {
      void refreshStore().catch(() => undefined);
      return `Sync complete! Pushed ${result.pushed}, Pulled ${result.pulled}`;
    },
    error: (error: unknown) => (error instanceof Error && error.message ? error.message : "Sync failed. Please check your connection."),
  });
  await running.catch(() => undefined);
}
