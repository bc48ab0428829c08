"use client";

import { useEffect, useState } from "react";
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

/** The active accounts on this device and its recent users, read once on mount. */
export function useDeviceStatus(): DeviceStatus & { setRecentUsers(users: RecentUser[]): void } {
  const [status, setStatus] = useState<DeviceStatus>({ loading: true, userCount: 0, recentUsers: [] });
  useEffect(() => {
    let live = true;
    void readUserCount().then((userCount) => {
      if (live) setStatus({ loading: false, userCount, recentUsers: readRecentUsers() });
    });
    return () => {
      live = false;
    };
  }, []);
  return { ...status, setRecentUsers: (recentUsers) => setStatus((current) => ({ ...current, recentUsers })) };
}
