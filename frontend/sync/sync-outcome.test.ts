// @vitest-environment jsdom
// The outcome record's reasons and the interval test the schedules share.
import { beforeEach, describe, expect, it } from "vitest";
import { isIntervalElapsed, readSyncOutcome, recordSyncOutcome } from "./sync-outcome";

describe("the last sync outcome", () => {
  beforeEach(() => localStorage.clear());

  it.each([
    ["Offline. Will sync automatically when back online.", "network"],
    ["Failed to fetch", "network"],
    ["Load failed", "network"],
    ["NetworkError when attempting to fetch resource.", "network"],
    ["Unauthenticated. Please link your cloud account in settings.", "unauthenticated"],
    ["2 batch(es) failed to push; will retry automatically", "batches_failed"],
    ["Sync is paused: this device's store is no longer available to your account.", "store_refused"],
    ["SQLSTATE[23000]: duplicate", "server_error"],
    ["something odd", "other"],
  ])("records %j with reason %s", (error, reason) => {
    recordSyncOutcome({ success: false, pushed: 0, pulled: 0, error }, new Date("2026-03-01T08:00:00.000Z"));
    expect(readSyncOutcome()).toEqual({ at: "2026-03-01T08:00:00.000Z", success: false, pushed: 0, pulled: 0, reason });
  });

  it.each(["Sync already in progress", "Sync disabled: impersonated session (read-only support access).", "This tab is read-only. Switch to the tab where Kelvora is active to sync."])(
    "keeps the previous outcome for %j",
    (error) => {
      recordSyncOutcome({ success: true, pushed: 1, pulled: 2 });
      const before = readSyncOutcome();
      recordSyncOutcome({ success: false, pushed: 0, pulled: 0, error });
      expect(readSyncOutcome()).toEqual(before);
      expect(before?.reason).toBeNull();
    },
  );

  it("reads a missing, unreadable or stampless record as none", () => {
    expect(readSyncOutcome()).toBeNull();
    localStorage.setItem("kelvo_last_sync_outcome", "{");
    expect(readSyncOutcome()).toBeNull();
    localStorage.setItem("kelvo_last_sync_outcome", JSON.stringify({ success: true }));
    expect(readSyncOutcome()).toBeNull();
  });
});

describe("isIntervalElapsed", () => {
  const now = Date.parse("2026-03-02T08:00:00.000Z");
  it.each([
    [null, true],
    ["soon", true],
    [now + 1, true],
    [now - 86_400_000, true],
    [String(now - 86_399_999), false],
    ["2026-03-01T09:00:00.000Z", false],
    ["2026-03-01T08:00:00.000Z", true],
  ])("last %j: %s", (last, elapsed) => expect(isIntervalElapsed(last, 86_400_000, now)).toBe(elapsed));
});
