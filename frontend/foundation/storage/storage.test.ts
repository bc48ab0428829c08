// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { readJson, readRaw, removeKey, writeJson, writeRaw } from "./browser-storage";
import { STORAGE_KEYS } from "./keys";
import * as named from "./named-keys";

function breakStorage() {
  for (const method of ["getItem", "setItem", "removeItem", "clear", "key"] as const) {
    vi.spyOn(Storage.prototype, method).mockImplementation(() => {
      throw new DOMException("denied", "SecurityError");
    });
  }
}

describe("storage keys", () => {
  it("registers every key under a name of its own", () => {
    const keys = Object.values(STORAGE_KEYS);
    expect(keys.length).toBeGreaterThan(0);
    for (const key of keys) expect(key).toMatch(/\S/);
    expect(new Set(keys).size).toBe(keys.length);
  });
});

describe("storage helpers", () => {
  beforeEach(() => {
    localStorage.clear();
    sessionStorage.clear();
  });
  afterEach(() => vi.restoreAllMocks());

  it("return their defaults and never throw when storage refuses every call", () => {
    localStorage.setItem(STORAGE_KEYS.user, '{"id":"u1"}');
    const logged = vi.spyOn(console, "error").mockImplementation(() => {});
    breakStorage();

    expect(readRaw("anything")).toBeNull();
    expect(readJson("anything", { fallback: true })).toEqual({ fallback: true });
    expect(() => writeRaw("anything", "x")).not.toThrow();
    expect(() => writeJson("anything", { a: 1 })).not.toThrow();
    expect(() => removeKey("anything")).not.toThrow();

    expect(named.getAuthToken()).toBeNull();
    expect(named.getAuthTokenIssuedAt()).toBeNull();
    expect(named.getLastSyncTime()).toBeNull();
    expect(named.hasStoredLastSyncTime()).toBe(false);
    expect(named.getRecentUsers()).toEqual([]);
    expect(named.getStoredActiveStoreId()).toBeNull();
    expect(named.getStoredUser()).toBeNull();
    expect(() => {
      named.setAuthToken("t");
      named.setAuthTokenIssuedAt(1);
      named.setLastSyncTime(new Date());
      named.setRecentUsers([{ username: "ada" }]);
      named.setStoredActiveStoreId("s1");
      named.setStoredUser({ id: "u1" });
      named.clearAuthToken();
      named.clearAuthTokenIssuedAt();
      named.clearLastSyncTime();
      named.clearRecentUsers();
      named.clearStoredUser();
    }).not.toThrow();
    expect(logged).toHaveBeenCalledWith(`Failed to persist ${STORAGE_KEYS.authToken}`, expect.any(DOMException));
  });

  it("never throw when there is no window at all", async () => {
    vi.stubGlobal("window", undefined);
    try {
      expect(readRaw(STORAGE_KEYS.user)).toBeNull();
      expect(() => writeRaw(STORAGE_KEYS.user, "x")).not.toThrow();
      expect(named.getStoredUser()).toBeNull();
    } finally {
      vi.unstubAllGlobals();
    }
  });

  it("read a stored user that is not JSON as null, logging once per read", () => {
    const logged = vi.spyOn(console, "error").mockImplementation(() => {});
    localStorage.setItem(STORAGE_KEYS.user, "{not json");
    expect(named.getStoredUser()).toBeNull();
    expect(logged).toHaveBeenCalledTimes(1);
    expect(logged).toHaveBeenCalledWith("Failed to parse kelvo_user from storage", expect.any(SyntaxError));
    named.getStoredUser();
    expect(logged).toHaveBeenCalledTimes(2);
  });

  it("tell an unreadable last sync time from a missing one", () => {
    expect(named.hasStoredLastSyncTime()).toBe(false);
    localStorage.setItem(STORAGE_KEYS.lastSyncTime, "yesterday-ish");
    expect(named.getLastSyncTime()).toBeNull();
    expect(named.hasStoredLastSyncTime()).toBe(true);
    named.setLastSyncTime(new Date("2026-03-01T10:00:00Z"));
    expect(named.getLastSyncTime()?.toISOString()).toBe("2026-03-01T10:00:00.000Z");
  });

  it("round-trip values through their own storage area", () => {
    named.setAuthTokenIssuedAt(1_760_000_000_123);
    expect(localStorage.getItem(STORAGE_KEYS.authTokenIssuedAt)).toBe("1760000000123");
    expect(named.getAuthTokenIssuedAt()).toBe(1_760_000_000_123);

    named.setRecentUsers([{ username: "ada" }]);
    expect(named.getRecentUsers()).toEqual([{ username: "ada" }]);
    localStorage.setItem(STORAGE_KEYS.recentUsers, '{"not":"a list"}');
    expect(named.getRecentUsers()).toEqual([]);

    writeJson(STORAGE_KEYS.tillInspection, { code: 1 });
    expect(sessionStorage.getItem(STORAGE_KEYS.tillInspection)).toBe('{"code":1}');
    expect(localStorage.getItem(STORAGE_KEYS.tillInspection)).toBeNull();
    expect(readJson(STORAGE_KEYS.tillInspection, null)).toEqual({ code: 1 });
  });
});
