import { describe, expect, it } from "vitest";
import { pullDistanceFor } from "./pull-to-refresh";
import { isMoreActive, layoutVariant, moreDrawerItems, sidebarItems, swipeOutcome, tourNavId } from "./navigation-items";
import { exitConfirmation } from "./exit-confirmation";
import { workInProgressPrompt } from "./store-switch-prompt";

const names = (items: { name: string }[]) => items.map((item) => item.name);
const CASHIER = { isAdmin: false, canManageStockBatch: false };
const MANAGER = { isAdmin: false, canManageStockBatch: true };

describe("navigation items", () => {
  it.each([
    ["pharmacy cashier", { storeType: "pharmacy", ...CASHIER }, ["Dashboard", "Inventory", "Point of Sale", "Prescriptions", "Customers", "Expenses", "Daily Close"], ["Prescriptions", "Expenses"]],
    ["retail cashier", { storeType: "retail", ...CASHIER }, ["Dashboard", "Inventory", "Point of Sale", "Customers", "Expenses", "Daily Close"], ["Expenses"]],
    [
      "retail stock manager",
      { storeType: "retail", ...MANAGER },
      ["Dashboard", "Inventory", "Point of Sale", "Customers", "Procurement", "Expenses", "Reports", "Activity Log", "Settings"],
      ["Procurement", "Expenses", "Reports", "Activity Log", "Settings"],
    ],
  ])("%s", (_label, access, sidebar, drawer) => {
    expect(names(sidebarItems(access))).toEqual(sidebar);
    expect(names(moreDrawerItems(access))).toEqual(drawer);
  });

  it("names each link for the tour and picks the layout by path", () => {
    expect(tourNavId("/reports?tab=daily_close")).toBe("tour-nav-reports?tab=daily_close");
    expect(tourNavId("/activity-log")).toBe("tour-nav-activity-log");
    expect(["/pos/x", "/settings/cloud", "/procurement/new", "/procurement", "/"].map(layoutVariant)).toEqual(["pos", "settings", "createPO", "default", "default"]);
    expect(["/dashboard", "/customers/9", "/expenses"].map(isMoreActive)).toEqual([false, false, true]);
  });
});

describe("swipe between the four places", () => {
  it.each([
    ["/dashboard", -51, 0, { kind: "navigate", href: "/inventory", from: "right" }],
    ["/dashboard", -50, 0, null],
    ["/dashboard", 80, 0, null],
    ["/inventory/ledger", 51, 10, { kind: "navigate", href: "/dashboard", from: "left" }],
    ["/customers", -60, 5, { kind: "openMore" }],
    ["/pos", -60, 60, null],
    ["/expenses", -200, 0, null],
  ])("%s by (%d, %d)", (path, dx, dy, outcome) => {
    expect(swipeOutcome(path, dx, dy)).toEqual(outcome);
  });
});

describe("pull distance", () => {
  it.each([
    [11, 0],
    [12, 0],
    [140, 64],
    [138, 63],
    [400, 96],
  ])("a finger moved %d px draws %d px", (down, drawn) => {
    expect(pullDistanceFor(down)).toBe(drawn);
  });
});

describe("work in progress before a store switch", () => {
  it("names the unfinished work and the store", () => {
    expect(workInProgressPrompt("Ikeja", { audit: false, adjustment: false })).toBeNull();
    expect(workInProgressPrompt("Ikeja", { audit: true, adjustment: true })?.title).toBe("Work in Progress");
    expect(workInProgressPrompt("Ikeja", { audit: false, adjustment: true })).toEqual({
      title: "Stock Adjustment in Progress",
      description:
        "You have an unfinished stock adjustment in progress for Ikeja. Your in-progress items stay saved locally on this device and will be waiting when you return.",
    });
    expect(workInProgressPrompt(null, { audit: true, adjustment: false })).toEqual({
      title: "Stock Audit in Progress",
      description: "You have an active stock count in progress for this store. Your counted rows stay saved locally on this device and will be waiting when you return.",
    });
  });
});

describe("leaving the session with work behind", () => {
  it.each([
    ["switch", 3, false, null],
    ["signOut", 0, false, null],
    ["signOut", 1, false, { title: "Unsynced Changes Detected", confirmLabel: "Sign Out Anyway", destructive: true, last: "You have 1 offline transaction pending sync." }],
    ["signOut", 3, true, { title: "Unsynced Changes Detected", confirmLabel: "Sign Out Anyway", destructive: true, last: "You have 3 offline transactions pending sync." }],
    ["signOut", 0, true, { title: "Cycle count in progress", confirmLabel: "Sign out", destructive: false, last: "A cycle count is in progress." }],
    ["switch", 0, true, { title: "Cycle count in progress", confirmLabel: "Switch account", destructive: false, last: "A cycle count is in progress." }],
  ] as const)("%s with %d queued rows, count open %s", (kind, pendingRows, countInProgress, expected) => {
    const asked = exitConfirmation(kind, { pendingRows, countInProgress });
    if (!expected) return expect(asked).toBeNull();
    expect(asked).toMatchObject({ title: expected.title, confirmLabel: expected.confirmLabel, destructive: expected.destructive });
    expect(asked?.paragraphs.at(-1)?.startsWith(expected.last)).toBe(true);
    expect(asked?.paragraphs).toHaveLength(countInProgress && pendingRows > 0 ? 2 : 1);
  });
});
