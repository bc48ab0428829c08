/** Broadcasts from the service to the store: the urgent ones for the banner, the others as bell entries, and the read list per store. */
import { useQuery } from "@tanstack/react-query";
import { queryKeys } from "@/foundation/query/query-keys";
import { apiClient } from "@/sync/api-client";

export interface Broadcast {
  id: string;
  type: string;
  title: string;
  message: string;
}

/** One entry of the bell: a notification from the cloud or a non-urgent broadcast. */
export interface BellEntry {
  id: string;
  title: string;
  description: string;
  time: string;
  type: string;
  isRead: boolean;
  link?: string;
  category?: "broadcast";
}

export const BROADCAST_POLL_MS = 120_000;
export const BROADCAST_ENTRY_PREFIX = "broadcast-";

const text = (value: unknown) => (typeof value === "string" ? value : value === null || value === undefined ? "" : String(value));

/** The answer's broadcasts; an answer of any other shape counts as none. */
export function readBroadcasts(answer: unknown): Broadcast[] {
  if (!answer || typeof answer !== "object") return [];
  const { success, data } = answer as { success?: unknown; data?: unknown };
  if (!success || !Array.isArray(data)) return [];
  return data
    .filter((item): item is Record<string, unknown> => !!item && typeof item === "object" && (item as { id?: unknown }).id !== undefined)
    .map((item) => ({ id: text(item.id), type: text(item.type), title: text(item.title), message: text(item.message) }));
}

export const isUrgentBroadcast = (broadcast: Broadcast) => broadcast.type === "danger" || broadcast.type === "warning";

export function broadcastEntries(broadcasts: readonly Broadcast[], readIds: readonly string[]): BellEntry[] {
  return broadcasts
    .filter((broadcast) => !isUrgentBroadcast(broadcast))
    .map((broadcast) => {
      const id = `${BROADCAST_ENTRY_PREFIX}${broadcast.id}`;
      return { id, title: broadcast.title, description: broadcast.message, time: "System Broadcast", type: broadcast.type, isRead: readIds.includes(id), category: "broadcast" };
    });
}

export const readBroadcastsKey = (storeId: string) => `kelvora.readBroadcastIds.${storeId}`;

/** The store's read broadcast entries; an unreadable value counts as none. */
export function getReadBroadcastIds(storeId: string | null): string[] {
  if (!storeId) return [];
  try {
    const parsed: unknown = JSON.parse(localStorage.getItem(readBroadcastsKey(storeId)) ?? "[]");
    return Array.isArray(parsed) ? parsed.filter((id): id is string => typeof id === "string") : [];
  } catch {
    return [];
  }
}

/** Adds an entry to the store's read list; answers the new list. Throws when storage refuses. */
export function addReadBroadcastId(storeId: string, id: string): string[] {
  const ids = getReadBroadcastIds(storeId);
  const next = ids.includes(id) ? ids : [...ids, id];
  localStorage.setItem(readBroadcastsKey(storeId), JSON.stringify(next));
  return next;
}

export function useBroadcasts(storeId: string | null, enabled: boolean): Broadcast[] {
  const { data } = useQuery({
    ...queryKeys.broadcasts.all(storeId),
    queryFn: async () => readBroadcasts(await apiClient.getBroadcasts(storeId)),
    enabled: enabled && storeId !== null,
    refetchInterval: BROADCAST_POLL_MS,
    retry: false,
  });
  return data ?? [];
}
