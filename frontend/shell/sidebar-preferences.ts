"use client";

/**
 * The device's sidebar preferences. Before hydration both count as on; "false" is the only value
 * that expands the sidebar or turns hover-peek off.
 */
import { useCallback, useEffect, useState } from "react";
import { useHydrated } from "@/foundation/frame/use-hydrated";
import { readRaw, writeRaw } from "@/foundation/storage/browser-storage";
import { STORAGE_KEYS } from "@/foundation/storage/keys";

function useStoredFlag(key: string): [boolean, (flag: boolean) => void] {
  const hydrated = useHydrated();
  const [flag, setFlag] = useState(true);
  useEffect(() => {
    if (hydrated) setFlag(readRaw(key) !== "false");
  }, [hydrated, key]);
  const store = useCallback(
    (next: boolean) => {
      setFlag(next);
      writeRaw(key, String(next));
    },
    [key],
  );
  return [flag, store];
}

export function useSidebarCollapsedPreference(): { collapsed: boolean; setCollapsed(flag: boolean): void } {
  const [collapsed, setCollapsed] = useStoredFlag(STORAGE_KEYS.sidebarCollapsed);
  return { collapsed, setCollapsed };
}

export function useSidebarPeekPreference(): { peekEnabled: boolean; setPeekEnabled(flag: boolean): void } {
  const [peekEnabled, setPeekEnabled] = useStoredFlag(STORAGE_KEYS.sidebarPeekEnabled);
  return { peekEnabled, setPeekEnabled };
}
