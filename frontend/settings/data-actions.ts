/**
 * The Data & Sync panel's whole-database actions that other screens offer too (the daily close's
 * end-of-day backup): one implementation, reached through `useSettings` or imported directly.
 */
import { toast } from "sonner";
import { downloadBlob } from "@/catalog/downloads";
import { usesHostEngine } from "@/data/db";
import { backupDatabaseToFile, backupFileName, getDatabaseBinary } from "@/data/backup";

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
