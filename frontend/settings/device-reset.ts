/**
 * The factory reset of this device: its business data goes, its stores and staff stay, and it is
 * no longer linked to the cloud. A linked device first tries to deliver what it still holds: when
 * the sync fails or changes remain, the user is told how many would be lost and asked again.
 */
import { toast } from "sonner";
import { resetDatabase } from "@/data/backup";
import { logAction } from "@/data/writes";
import { AUDIT_ACTIONS } from "@/foundation/audit/audit-actions";
import { getSyncQueueCount } from "@/identity";
import { clearLocalDrafts } from "@/stock/local-drafts";
import { clearToken } from "@/sync/token-store";
import { sync } from "@/sync/sync-run";

export interface UnsyncedWarning {
  pending: number;
  syncError: string | null;
}

export function unsyncedWarningText(pending: number): string {
  return `${pending} change(s) on this device have not reached the cloud yet. Resetting now deletes them for good.`;
}

export interface DeviceResetOptions {
  isCloudLinked: boolean;
  activeStoreId: string | null;
  /** Asked when a linked device still holds changes the cloud lacks; true resets anyway. */
  confirmUnsynced(warning: UnsyncedWarning): Promise<boolean>;
}

/** A manual sync, then the queued changes that are not crash reports. */
async function undeliveredChanges(): Promise<UnsyncedWarning> {
  const result = await sync(true);
  const pending = await getSyncQueueCount();
  return { pending, syncError: result.success ? null : (result.error ?? "Sync failed. Please check your connection.") };
}

async function recordReset(isCloudLinked: boolean, activeStoreId: string | null): Promise<void> {
  try {
    await logAction(AUDIT_ACTIONS.FACTORY_RESET, "stores", activeStoreId ?? "unknown", { cloud_linked: isCloudLinked });
    if (isCloudLinked) {
      // So the audit row reaches the cloud before the data goes.
      const delivered = await sync(true);
      if (!delivered.success) console.error("Failed to record factory reset audit log:", delivered.error);
    }
  } catch (error) {
    console.error("Failed to record factory reset audit log:", error);
  }
}

/**
 * Resets this device. Answers false when the user kept the data after the warning; otherwise the
 * database is cleared and the page reloads.
 */
export async function handleResetDatabase({ isCloudLinked, activeStoreId, confirmUnsynced }: DeviceResetOptions): Promise<boolean> {
  if (isCloudLinked) {
    const warning = await undeliveredChanges();
    if ((warning.pending > 0 || warning.syncError !== null) && !(await confirmUnsynced(warning))) return false;
  }
  await recordReset(isCloudLinked, activeStoreId);
  clearToken();
  try {
    await clearLocalDrafts();
  } catch (error) {
    console.error("Failed to clear local drafts before reset", error);
  }
  await resetDatabase();
  toast.success("Database reset successfully.");
  return true;
}
