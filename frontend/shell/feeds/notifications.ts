/** The account's notifications from the cloud, and marking one read. */
import { useQuery } from "@tanstack/react-query";
import { queryClient } from "@/foundation/query/query-client";
import { queryKeys } from "@/foundation/query/query-keys";
import { apiClient } from "@/sync/api-client";
import type { BellEntry } from "./broadcasts";

export const NOTIFICATION_POLL_MS = 60_000;

const text = (value: unknown) => (typeof value === "string" ? value : value === null || value === undefined ? "" : String(value));

/** The answer's notifications; anything but a list counts as none. */
export function readNotifications(answer: unknown): BellEntry[] {
  if (!Array.isArray(answer)) return [];
  return answer
    .filter((item): item is Record<string, unknown> => !!item && typeof item === "object" && (item as { id?: unknown }).id !== undefined)
    .map((item) => ({
      id: text(item.id),
      title: text(item.title),
      description: text(item.description),
      time: text(item.time),
      type: text(item.type),
      isRead: item.isRead === true,
      ...(typeof item.link === "string" && item.link !== "" ? { link: item.link } : {}),
    }));
}

export function useNotifications(storeId: string | null, enabled: boolean): BellEntry[] {
  const { data } = useQuery({
    ...queryKeys.notifications.all(storeId),
    queryFn: async () => readNotifications(await apiClient.getNotifications()),
    enabled,
    refetchInterval: NOTIFICATION_POLL_MS,
    retry: false,
  });
  return data ?? [];
}

/** Marks the notification read in the cloud, then in the cached list; failures are only logged. */
export async function markNotificationRead(storeId: string | null, id: string): Promise<void> {
  try {
    await apiClient.markNotificationRead(id);
    queryClient.setQueryData<BellEntry[]>(queryKeys.notifications.all(storeId).queryKey, (entries) =>
      entries?.map((entry) => (entry.id === id ? { ...entry, isRead: true } : entry)),
    );
  } catch (error) {
    console.error("Failed to mark notification read", error);
  }
}
