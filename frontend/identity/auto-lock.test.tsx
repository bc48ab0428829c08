// @vitest-environment jsdom
import { act, cleanup, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { AUTO_LOCK_STORAGE_KEY, useAutoLockStore, useAutoLockTimer, useLockOnFreshLoad, useLockShortcut } from "./auto-lock";

const START = new Date("2026-03-02T09:00:00Z");

beforeEach(() => {
  vi.useFakeTimers({ now: START });
  window.localStorage.clear();
  window.sessionStorage.clear();
  useAutoLockStore.setState({ duration: 5, isLocked: false, lastActivity: START.getTime(), forceAccountSelection: false });
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe("auto-lock", () => {
  it("locks after the idle minutes, never with duration 0, and writes activity at most every 5 s", () => {
    renderHook(() => useAutoLockTimer());
    act(() => vi.advanceTimersByTime(3_000));
    window.dispatchEvent(new Event("keydown"));
    expect(useAutoLockStore.getState().lastActivity).toBe(START.getTime());
    act(() => vi.advanceTimersByTime(2_000));
    window.dispatchEvent(new Event("mousemove"));
    expect(useAutoLockStore.getState().lastActivity).toBe(START.getTime() + 5_000);

    act(() => vi.advanceTimersByTime(5 * 60_000));
    expect(useAutoLockStore.getState().isLocked).toBe(false);
    act(() => vi.advanceTimersByTime(10_000));
    expect(useAutoLockStore.getState().isLocked).toBe(true);

    act(() => useAutoLockStore.setState({ isLocked: false, duration: 0 }));
    act(() => vi.advanceTimersByTime(60 * 60_000));
    expect(useAutoLockStore.getState().isLocked).toBe(false);
  });

  it("locks on Ctrl+L and follows a lock made in another tab", async () => {
    renderHook(() => useLockShortcut());
    const shortcut = new KeyboardEvent("keydown", { key: "L", ctrlKey: true, cancelable: true });
    window.dispatchEvent(shortcut);
    expect(shortcut.defaultPrevented).toBe(true);
    expect(useAutoLockStore.getState().isLocked).toBe(true);

    act(() => useAutoLockStore.getState().unlock());
    const saved = JSON.parse(window.localStorage.getItem(AUTO_LOCK_STORAGE_KEY)!);
    expect(saved.state).toEqual({ duration: 5, isLocked: false, lastActivity: START.getTime() });
    window.localStorage.setItem(AUTO_LOCK_STORAGE_KEY, JSON.stringify({ ...saved, state: { ...saved.state, isLocked: true } }));
    await act(async () => window.dispatchEvent(new StorageEvent("storage", { key: AUTO_LOCK_STORAGE_KEY })));
    expect(useAutoLockStore.getState().isLocked).toBe(true);
  });

  it.each([
    ["one recent user", 1, { isLocked: true, forceAccountSelection: false }],
    ["several recent users", 2, { isLocked: true, forceAccountSelection: true }],
  ])("starts a new browser session with a stored user locked (%s)", (_, tiles, expected) => {
    window.localStorage.setItem("kelvo_user", JSON.stringify({ id: "u-1", role: "admin" }));
    window.localStorage.setItem("kelvo_recent_users", JSON.stringify([{ username: "a" }, { username: "b" }].slice(0, tiles)));
    renderHook(() => useLockOnFreshLoad());
    expect(useAutoLockStore.getState()).toMatchObject(expected);
  });

  it("stays unlocked on a reload within the same browser session", () => {
    window.localStorage.setItem("kelvo_user", JSON.stringify({ id: "u-1", role: "admin" }));
    window.sessionStorage.setItem("kelvo_session_authenticated", "1");
    renderHook(() => useLockOnFreshLoad());
    expect(useAutoLockStore.getState().isLocked).toBe(false);
  });
});
