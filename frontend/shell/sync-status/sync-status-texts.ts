/** What the sync indicator shows: its state, label, tooltip, colour and the "Last synced" line. */
import { formatDistanceSafe } from "@/foundation/format/dates";

export type NetworkStatus = "online" | "offline" | "syncing" | "error";

export type SyncDisplayState = "impersonating" | "syncing" | "offline" | "error" | "pending" | "active" | "unlinked";

/** A pending state this long after the last sync is overdue. */
export const SYNC_OVERDUE_MS = 1_800_000;

export interface SyncIndicatorFacts {
  isImpersonating: boolean;
  /** This window's run, or any run of the sync engine. */
  inProgress: boolean;
  network: NetworkStatus;
  pendingCount: number;
  linked: boolean;
  lastSync: Date | null;
  now: number;
  errorMessage: string | null;
}

/** The first state that applies, in the indicator's order. */
export function displayedSyncState(facts: SyncIndicatorFacts): SyncDisplayState {
  if (facts.isImpersonating) return "impersonating";
  if (facts.inProgress || facts.network === "syncing") return "syncing";
  if (facts.network === "offline") return "offline";
  if (facts.network === "error") return "error";
  if (facts.pendingCount > 0) return "pending";
  return facts.linked ? "active" : "unlinked";
}

export function isSyncOverdue(lastSync: Date | null, now: number): boolean {
  return lastSync !== null && now - lastSync.getTime() > SYNC_OVERDUE_MS;
}

const LABELS: Record<SyncDisplayState, string> = {
  impersonating: "Sync Disabled",
  syncing: "Syncing...",
  offline: "Offline",
  error: "Sync Error",
  pending: "Pending Sync",
  active: "Cloud Active",
  unlinked: "Not Linked",
};

export function syncStateLabel(state: SyncDisplayState, linked: boolean): string {
  return state === "pending" && !linked ? "Not Backed Up" : LABELS[state];
}

export function syncStateTooltip(state: SyncDisplayState, facts: SyncIndicatorFacts): string {
  switch (state) {
    case "impersonating":
      return "Sync is disabled during an impersonated session. Support access is read-only; nothing is pushed to or pulled from this store's cloud data.";
    case "syncing":
      return "Syncing your changes to the cloud...";
    case "offline":
      return "Offline mode. Changes are saved locally.";
    case "error":
      return facts.errorMessage || "Sync failed. Please try again.";
    case "pending": {
      const n = facts.pendingCount;
      if (!facts.linked) {
        return `This till is not linked to the cloud, so ${n} local ${n > 1 ? "changes are" : "change is"} not backed up. Re-link it in Settings > Data with the owner's login or a re-link code from the owner (Settings > Security > Sessions & Devices).`;
      }
      const since = facts.lastSync ? `${formatDistanceSafe(facts.lastSync)} ago` : "a while";
      return `${n} local ${n > 1 ? "changes" : "change"} pending sync since ${since}.`;
    }
    case "active":
      return "Your data is securely backed up to the Kelvora cloud.";
    case "unlinked":
      return "Connect your cloud account to enable backups.";
  }
}

export type SyncTone = "blue" | "red" | "amber" | "overdue" | "green" | "muted";

export function syncStateTone(state: SyncDisplayState, overdue: boolean): SyncTone {
  if (state === "syncing") return "blue";
  if (state === "error") return "red";
  if (state === "pending") return overdue ? "overdue" : "amber";
  if (state === "active") return "green";
  return "muted";
}

/** The distance of the last sync in the sidebar's short words: "5 mins", "1 min", "2 hours". */
export function shortSyncDistance(lastSync: Date): string {
  const words = formatDistanceSafe(lastSync).replace(/^about /, "");
  return words === "less than a minute" ? "1 min" : words;
}

export function lastSyncedLine(lastSync: Date | null): string {
  return lastSync ? `Last synced ${shortSyncDistance(lastSync)} ago` : "Last synced never";
}
