/** The facts one mounted indicator shows, read from the window's status, the clock and the queue. */
import { useQuery } from "@tanstack/react-query";
import { useEffect, useState } from "react";
import { addSyncQueueChangeListener } from "@/data/db";
import { useDatabase } from "@/data/provider/database-provider";
import { invalidatePendingSyncCount } from "@/foundation/query/query-client";
import { queryKeys } from "@/foundation/query/query-keys";
import { getLastSyncTime } from "@/foundation/storage/named-keys";
import { getSyncQueueCount, useAuth, useStore } from "@/identity";
import { isSyncing } from "@/sync/sync-run";
import { runSync, useSyncStatusStore, type RunSyncContext } from "./sync-status-store";
import {
  displayedSyncState,
  isSyncOverdue,
  syncStateLabel,
  syncStateTone,
  syncStateTooltip,
  type SyncDisplayState,
  type SyncIndicatorFacts,
  type SyncTone,
} from "./sync-status-texts";

export const SYNC_POLL_MS = 2000;
export const PENDING_COUNT_POLL_MS = 30_000;

/** The run step's view of this session and tab, for presses and the schedule alike. */
export function useRunSyncContext(): RunSyncContext {
  const { user, isImpersonating } = useAuth();
  const { isReadOnlyTab } = useDatabase();
  const { switchStore } = useStore();
  return { isImpersonating, isReadOnlyTab, userStoreId: user?.store_id ?? null, switchStore };
}

/** Follows the browser's online and offline events into the window's status. */
export function useNetworkStatusEvents(): void {
  useEffect(() => {
    const setNetwork = useSyncStatusStore.getState().setNetwork;
    const online = () => setNetwork("online");
    const offline = () => setNetwork("offline");
    window.addEventListener("online", online);
    window.addEventListener("offline", offline);
    return () => {
      window.removeEventListener("online", online);
      window.removeEventListener("offline", offline);
    };
  }, []);
}

function usePendingCount(): number {
  const { data } = useQuery({ ...queryKeys.sync.queueCount(), queryFn: getSyncQueueCount, refetchInterval: PENDING_COUNT_POLL_MS });
  useEffect(() => addSyncQueueChangeListener(() => void invalidatePendingSyncCount()), []);
  return data ?? 0;
}

interface Poll {
  now: number;
  lastSync: Date | null;
  engineSyncing: boolean;
}

function readPoll(): Poll {
  return { now: Date.now(), lastSync: getLastSyncTime(), engineSyncing: isSyncing() };
}

/** The clock, the last sync and the engine's run flag, read again every 2 s and after each own run. */
function useSyncPoll(ownRunning: boolean): Poll {
  const [poll, setPoll] = useState<Poll>(() => ({ now: 0, lastSync: null, engineSyncing: false }));
  useEffect(() => {
    setPoll(readPoll());
    const every = setInterval(() => setPoll(readPoll()), SYNC_POLL_MS);
    return () => clearInterval(every);
  }, [ownRunning]);
  return poll;
}

export interface SyncIndicatorView {
  state: SyncDisplayState;
  label: string;
  tooltip: string;
  tone: SyncTone;
  lastSync: Date | null;
  isImpersonating: boolean;
  busy: boolean;
  press(): void;
}

export function useSyncIndicator(): SyncIndicatorView {
  const context = useRunSyncContext();
  const { isCloudLinked } = useAuth();
  const status = useSyncStatusStore();
  const poll = useSyncPoll(status.running);
  const pendingCount = usePendingCount();
  const facts: SyncIndicatorFacts = {
    isImpersonating: context.isImpersonating,
    inProgress: status.running || poll.engineSyncing,
    network: status.network,
    pendingCount,
    linked: isCloudLinked,
    lastSync: poll.lastSync,
    now: poll.now,
    errorMessage: status.errorMessage,
  };
  const state = displayedSyncState(facts);
  return {
    state,
    label: syncStateLabel(state, isCloudLinked),
    tooltip: syncStateTooltip(state, facts),
    tone: syncStateTone(state, isSyncOverdue(poll.lastSync, poll.now)),
    lastSync: poll.lastSync,
    isImpersonating: context.isImpersonating,
    busy: facts.inProgress,
    press: () => void runSync(true, context),
  };
}
