// The indicator's words: the state that wins, its label and tooltip in singular and plural, the
// "Last synced" line, and the advice a refused store gets.
import { describe, expect, it } from "vitest";
import type { StoreRefusal } from "@/sync/store-refusal";
import { refusalAdvice } from "./refusal-advice";
import { displayedSyncState, isSyncOverdue, lastSyncedLine, syncStateLabel, syncStateTone, syncStateTooltip, type SyncIndicatorFacts } from "./sync-status-texts";

const NOW = Date.parse("2026-03-05T12:00:00Z");
const facts = (overrides: Partial<SyncIndicatorFacts> = {}): SyncIndicatorFacts => ({
  isImpersonating: false,
  inProgress: false,
  network: "online",
  pendingCount: 0,
  linked: true,
  lastSync: null,
  now: NOW,
  errorMessage: null,
  ...overrides,
});

describe("the displayed sync state", () => {
  it.each([
    [{ isImpersonating: true, inProgress: true, network: "error" as const }, "impersonating", "Sync Disabled"],
    [{ inProgress: true, network: "offline" as const }, "syncing", "Syncing..."],
    [{ network: "offline" as const, pendingCount: 3 }, "offline", "Offline"],
    [{ network: "error" as const, pendingCount: 3 }, "error", "Sync Error"],
    [{ pendingCount: 1 }, "pending", "Pending Sync"],
    [{ pendingCount: 1, linked: false }, "pending", "Not Backed Up"],
    [{}, "active", "Cloud Active"],
    [{ linked: false }, "unlinked", "Not Linked"],
  ])("%o shows %s as %s", (overrides, state, label) => {
    const f = facts(overrides);
    expect(displayedSyncState(f)).toBe(state);
    expect(syncStateLabel(displayedSyncState(f), f.linked)).toBe(label);
  });

  it("words the pending tooltips by count and by link", () => {
    const lastSync = new Date(Date.now() - 5 * 60_000);
    expect(syncStateTooltip("pending", facts({ pendingCount: 1 }))).toBe("1 local change pending sync since a while.");
    expect(syncStateTooltip("pending", facts({ pendingCount: 2, lastSync }))).toBe("2 local changes pending sync since 5 minutes ago.");
    expect(syncStateTooltip("pending", facts({ pendingCount: 1, linked: false }))).toMatch(/^This till is not linked to the cloud, so 1 local change is not backed up\. Re-link it/);
    expect(syncStateTooltip("pending", facts({ pendingCount: 3, linked: false }))).toMatch(/so 3 local changes are not backed up\./);
    expect(syncStateTooltip("error", facts())).toBe("Sync failed. Please try again.");
    expect(syncStateTooltip("error", facts({ errorMessage: "No route" }))).toBe("No route");
  });

  it("turns a pending state red after 30 minutes without a sync", () => {
    expect(isSyncOverdue(new Date(NOW - 31 * 60_000), NOW)).toBe(true);
    expect(isSyncOverdue(new Date(NOW - 29 * 60_000), NOW)).toBe(false);
    expect(isSyncOverdue(null, NOW)).toBe(false);
    expect(syncStateTone("pending", true)).toBe("overdue");
    expect(syncStateTone("pending", false)).toBe("amber");
  });

  it("shortens the last-synced line", () => {
    expect(lastSyncedLine(new Date(Date.now() - 10_000))).toBe("Last synced 1 min ago");
    expect(lastSyncedLine(new Date(Date.now() - 70 * 60_000))).toBe("Last synced 1 hour ago");
    expect(lastSyncedLine(new Date(Date.now() - 5 * 60_000))).toBe("Last synced 5 minutes ago");
    expect(lastSyncedLine(null)).toBe("Last synced never");
  });
});

describe("the refused store's advice", () => {
  const main = { id: "s-main", name: "Main" };
  const refusal = (overrides: Partial<StoreRefusal>): StoreRefusal => ({ storeId: "s-gone", accessibleStores: [main], storeDeleted: false, reassignedStore: null, ...overrides });

  it.each([
    ["no store left", refusal({ accessibleStores: [] }), null, "Ask the store owner to restore your access to keep syncing.", null],
    ["a one-store user moved", refusal({ reassignedStore: main }), "s-gone", "Sign out and sign in again to move this till to Main.", null],
    ["a one-store user moved to a store without a name", refusal({ reassignedStore: { id: "x", name: "" } }), "s-gone", "Sign out and sign in again to move this till to your new store.", null],
    ["a one-store user not moved", refusal({}), "s-gone", "Ask the store owner which store this till should use.", null],
    ["a deleted store", refusal({ storeDeleted: true }), null, "This store was deleted. Check the store menu for the store this device now uses.", null],
    ["several stores", refusal({ accessibleStores: [main, { id: "s-2", name: "Two" }] }), null, "Pick another store from the store menu to keep syncing.", null],
    ["one other store", refusal({}), null, "Switch to Main to keep syncing.", main],
    ["one other store without a name", refusal({ accessibleStores: [{ id: "s-3", name: "" }] }), null, "Switch to your other store to keep syncing.", { id: "s-3", name: "" }],
  ])("%s", (_name, given, userStore, advice, offer) => {
    expect(refusalAdvice(given, userStore)).toEqual({ advice, offer });
  });
});
