"use client";

/** The feeds as the frame mounts them: the banner above the page, the bell in the header. */
import { useEffect, useState } from "react";
import { useAuth, useStore } from "@/identity";
import { BroadcastBanner } from "./broadcast-banner";
import { broadcastEntries, getReadBroadcastIds, useBroadcasts } from "./broadcasts";
import { NotificationBell } from "./notification-bell";
import { useNotifications } from "./notifications";

/** Broadcasts are asked for while a user is signed in on a linked device, like notifications. */
function useFeedScope() {
  const { user, isCloudLinked } = useAuth();
  const { activeStoreId } = useStore();
  return { storeId: activeStoreId, enabled: user !== null && isCloudLinked };
}

export function CloudBroadcastBanner() {
  const { storeId, enabled } = useFeedScope();
  return <BroadcastBanner broadcasts={useBroadcasts(storeId, enabled)} />;
}

export function HeaderNotificationBell() {
  const { storeId, enabled } = useFeedScope();
  const broadcasts = useBroadcasts(storeId, enabled);
  const notifications = useNotifications(storeId, enabled);
  const [readIds, setReadIds] = useState<string[]>([]);
  // Read once the page is live: the list is browser storage.
  useEffect(() => setReadIds(getReadBroadcastIds(storeId)), [storeId]);
  const entries = [...broadcastEntries(broadcasts, readIds), ...notifications];
  return <NotificationBell storeId={storeId} entries={entries} onBroadcastRead={setReadIds} />;
}
