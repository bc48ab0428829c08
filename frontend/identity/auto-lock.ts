"use client";

/**
 * The auto-lock state and the hooks the signed-in layout mounts: idle timer, the account's idle
 * minutes, the Ctrl+L shortcut and the lock on a fresh browser session. The state is shared by
 * every tab through storage events, so a lock or unlock in one reaches the others.
 */
import { useEffect, useRef } from "react";
import { create } from "zustand";
import { createJSONStorage, persist } from "zustand/middleware";
import { readRaw, removeKey, writeRaw } from "@/foundation/storage/browser-storage";
import { getStoredUser } from "@/foundation/storage/named-keys";
import { getRecentUsers, isSessionAuthenticated } from "./session-storage";
import { getUserAutoLockDuration } from "./users";

export const AUTO_LOCK_STORAGE_KEY = "kelvo_autolock";
const ACTIVITY_WRITE_GAP_MS = 5_000;
const IDLE_CHECK_MS = 10_000;
const ACTIVITY_EVENTS = ["mousemove", "keydown", "touchstart", "scroll"] as const;

interface AutoLockState {
  duration: number;
  isLocked: boolean;
  lastActivity: number;
  forceAccountSelection: boolean;
  setDuration(minutes: number): void;
  lock(): void;
  lockForSwitch(): void;
  unlock(): void;
  updateActivity(): void;
}

const neverThrowingStorage = {
  getItem: (key: string) => readRaw(key),
  setItem: (key: string, value: string) => writeRaw(key, value),
  removeItem: (key: string) => removeKey(key),
};

export const useAutoLockStore = create<AutoLockState>()(
  persist(
    (set, get) => ({
      duration: 5,
      isLocked: false,
      lastActivity: Date.now(),
      forceAccountSelection: false,
      setDuration: (minutes) => set({ duration: minutes }),
      lock: () => set({ isLocked: true }),
      lockForSwitch: () => set({ isLocked: true, forceAccountSelection: true }),
      unlock: () => set({ isLocked: false, forceAccountSelection: false, lastActivity: Date.now() }),
      updateActivity: () => {
        const now = Date.now();
        if (now - get().lastActivity >= ACTIVITY_WRITE_GAP_MS) set({ lastActivity: now });
      },
    }),
    {
      name: AUTO_LOCK_STORAGE_KEY,
      storage: createJSONStorage(() => neverThrowingStorage),
      partialize: ({ duration, isLocked, lastActivity }) => ({ duration, isLocked, lastActivity }),
    },
  ),
);

if (typeof window !== "undefined") {
  window.addEventListener("storage", (event) => {
    if (event.key === AUTO_LOCK_STORAGE_KEY) void useAutoLockStore.persist.rehydrate();
  });
}

export function useAutoLockTimer(): void {
  const duration = useAutoLockStore((state) => state.duration);
  useEffect(() => {
    if (duration <= 0) return;
    const { updateActivity } = useAutoLockStore.getState();
    for (const name of ACTIVITY_EVENTS) window.addEventListener(name, updateActivity, { passive: true });
    const timer = window.setInterval(() => {
      const state = useAutoLockStore.getState();
      if (!state.isLocked && state.duration > 0 && Date.now() - state.lastActivity > state.duration * 60_000) state.lock();
    }, IDLE_CHECK_MS);
    return () => {
      for (const name of ACTIVITY_EVENTS) window.removeEventListener(name, updateActivity);
      window.clearInterval(timer);
    };
  }, [duration]);
}

export function useSyncAutoLockDurationWithAccount(userId: string | null | undefined): void {
  const loadedFor = useRef<string | null>(null);
  useEffect(() => {
    if (!userId || loadedFor.current === userId) return;
    loadedFor.current = userId;
    getUserAutoLockDuration(userId).then(
      (minutes) => {
        if (minutes !== null) useAutoLockStore.getState().setDuration(minutes);
      },
      (error) => console.error("Failed to load account auto-lock duration", error),
    );
  }, [userId]);
}

export function useLockShortcut(): void {
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if ((event.ctrlKey || event.metaKey) && event.key?.toLowerCase() === "l") {
        event.preventDefault();
        event.stopPropagation();
        useAutoLockStore.getState().lock();
      }
    };
    window.addEventListener("keydown", onKeyDown, { capture: true });
    return () => window.removeEventListener("keydown", onKeyDown, { capture: true });
  }, []);
}

export function useLockOnFreshLoad(): void {
  useEffect(() => {
    if (getStoredUser() === null || isSessionAuthenticated()) return;
    const state = useAutoLockStore.getState();
    if (getRecentUsers().length > 1) state.lockForSwitch();
    else state.lock();
  }, []);
}
