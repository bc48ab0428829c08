"use client";

/** The window's sync status, once per signed-in layout: network events, the expired dialog and, where armed, the schedule. */
import { useAuth, useStore } from "@/identity";
import { ConnectionExpiredDialog } from "./connection-expired-dialog";
import { useSyncSchedule } from "./sync-schedule";
import { useNetworkStatusEvents, useRunSyncContext } from "./use-sync-indicator";

function SyncSchedule() {
  const context = useRunSyncContext();
  const { isCloudLinked } = useAuth();
  const { storeProfile } = useStore();
  useSyncSchedule(
    {
      autoSyncEnabled: storeProfile?.auto_sync_enabled,
      autoSyncInterval: storeProfile?.auto_sync_interval,
      linked: isCloudLinked,
      isImpersonating: context.isImpersonating,
      isReadOnlyTab: context.isReadOnlyTab,
    },
    context,
  );
  return null;
}

/** `schedule` is false where restores and resets run outside the write chain (the settings pages). */
export function SyncStatusHost({ schedule }: { schedule: boolean }) {
  useNetworkStatusEvents();
  return (
    <>
      {schedule && <SyncSchedule />}
      <ConnectionExpiredDialog />
    </>
  );
}
