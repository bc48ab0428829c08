/**
 * The automatic sync schedule of the active store: every `auto_sync_interval` minutes, or 2 s after
 * the last local change when the interval is 0. The signed-in layout arms one per window.
 */
import { useEffect, useRef } from "react";
import { hasPendingNonCrashFeedback } from "@/data/change-queue";
import { addSyncQueueChangeListener } from "@/data/db";
import { isSyncing } from "@/sync/sync-run";
import { runSync, type RunSyncContext } from "./sync-status-store";

/** The interval a store without one syncs at, in minutes. */
export const DEFAULT_SYNC_INTERVAL_MINUTES = 15;
export const INSTANT_SYNC_DELAY_MS = 2000;

export interface SyncScheduleSettings {
  /** The store's `auto_sync_enabled`; only 1 arms the schedule. */
  autoSyncEnabled: unknown;
  /** The store's `auto_sync_interval` in minutes; 0 syncs on change, none means 15. */
  autoSyncInterval: unknown;
  linked: boolean;
  isImpersonating: boolean;
  isReadOnlyTab: boolean;
}

/** The interval in minutes the schedule runs at, or null when it is not armed. */
export function scheduleInterval(settings: SyncScheduleSettings): number | null {
  if (Number(settings.autoSyncEnabled) !== 1 || !settings.linked || settings.isImpersonating || settings.isReadOnlyTab) return null;
  const raw = settings.autoSyncInterval;
  if (raw === null || raw === undefined || raw === "") return DEFAULT_SYNC_INTERVAL_MINUTES;
  const minutes = Number(raw);
  return Number.isFinite(minutes) && minutes >= 0 ? minutes : DEFAULT_SYNC_INTERVAL_MINUTES;
}

const AUDIT_TABLE = "audit_logs";
const FEEDBACK_TABLE = "feedback";

/** Whether a change of these tables is one the instant schedule syncs for. */
export async function changeCallsForSync(tables: readonly string[]): Promise<boolean> {
  const named = tables.filter((table) => table !== AUDIT_TABLE);
  if (named.length === 0) return false;
  // A crash report alone waits for the next sync of real work; a user's feedback row does not.
  if (named.every((table) => table === FEEDBACK_TABLE)) return hasPendingNonCrashFeedback();
  return true;
}

const mayStart = () => !(typeof navigator !== "undefined" && navigator.onLine === false) && !isSyncing();

/** Arms the schedule for `settings`; `context` is read when a run starts, so it need not be stable. */
export function useSyncSchedule(settings: SyncScheduleSettings, context: RunSyncContext): void {
  const contextRef = useRef(context);
  contextRef.current = context;
  const interval = scheduleInterval(settings);

  useEffect(() => {
    if (interval === null) return;
    if (interval === 0) {
      let timer: ReturnType<typeof setTimeout> | null = null;
      let disposed = false;
      const stop = addSyncQueueChangeListener((tables) => {
        void changeCallsForSync(tables).then(
          (calls) => {
            if (!calls || disposed) return;
            if (timer) clearTimeout(timer);
            timer = setTimeout(() => {
              timer = null;
              if (!mayStart()) return;
              console.log("Auto-sync triggered (instant, on change)");
              void runSync(false, contextRef.current);
            }, INSTANT_SYNC_DELAY_MS);
          },
          (error) => console.warn("Could not read the pending feedback:", error),
        );
      });
      return () => {
        disposed = true;
        stop();
        if (timer) clearTimeout(timer);
      };
    }
    const every = setInterval(() => {
      if (!mayStart()) return;
      console.log(`Auto-sync triggered (${interval} min interval)`);
      void runSync(false, contextRef.current);
    }, interval * 60_000);
    return () => clearInterval(every);
  }, [interval]);
}
