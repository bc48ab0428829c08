"use client";

import { useCallback, useEffect, useRef, useState } from "react";
import { getRecentUsers, type RecentUser } from "../session-storage";
import { checkIfTableExists, getActiveUserCount } from "../store/store-reads";

export interface DeviceStatus {
  loading: boolean;
  userCount: number;
  recentUsers: RecentUser[];
}

async function readUserCount(): Promise<number> {
  try {
    return (await checkIfTableExists("users")) ? await getActiveUserCount() : 0;
  } catch (error) {
    console.error("Device auth status check failed", error);
    return 0;
  }
}

function readRecentUsers(): RecentUser[] {
  try {
    return getRecentUsers();
  } catch (error) {
    console.error("Failed to parse recent users", error);
    return [];
  }
}

/** The active accounts on this device and its recent users, read on mount and again on `refresh`. */
export function useDeviceStatus(): DeviceStatus & { setRecentUsers(users: RecentUser[]): void; refresh(): Promise<void> } {
  const [status, setStatus] = useState<DeviceStatus>({ loading: true, userCount: 0, recentUsers: [] });
  const live = useRef(true);
  const refresh = useCallback(async () => {
    const userCount = await readUserCount();
    if (live.current) setStatus({ loading: false, userCount, recentUsers: readRecentUsers() });
  }, []);
  useEffect(() => {
    live.current = true;
    void refresh();
    return () => {
      live.current = false;
    };
  }, [refresh]);
  const setRecentUsers = useCallback((recentUsers: RecentUser[]) => setStatus((current) => ({ ...current, recentUsers })), []);
  return { ...status, setRecentUsers, refresh };
}
