// @vitest-environment jsdom
// The automatic sync schedule against the stand-in: on change (interval 0) it pushes once, 2 s
// after the last queued row, and never for audit rows or crash reports alone; with no interval it
// runs every 15 minutes.
import { cleanup, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { addSyncQueueChangeListener, query, setCurrentUser } from "../frontend/data/db";
import type { TestDatabase } from "../frontend/data/testing/test-database";
import { insert, logAction } from "../frontend/data/writes";
import { logCrash } from "../frontend/foundation/crash-log";
import { submitFeedback } from "../frontend/shell/feedback";
import { changeCallsForSync, scheduleInterval, useSyncSchedule, type SyncScheduleSettings } from "../frontend/shell/sync-status/sync-schedule";
import { useSyncStatusStore } from "../frontend/shell/sync-status/sync-status-store";
import { getDeviceId } from "../frontend/sync";
import { pushPacing } from "../frontend/sync/push";
import { isSyncing } from "../frontend/sync/sync-run";
import { closeOwnerTill, openOwnerTill } from "./sync-testing";
import { type signedInOwner, useDevCloud } from "./testing";

const served = useDevCloud();
let db: TestDatabase;
let owner: ReturnType<typeof signedInOwner>;
const LONG_WAIT = { timeout: 15_000, interval: 20 };
const myPushes = () => served.cloud.test.pushes().filter((push) => push.deviceId === getDeviceId());
const context = { isImpersonating: false, isReadOnlyTab: false, userStoreId: null, switchStore: () => {} };
const armed = (interval: unknown): SyncScheduleSettings => ({ autoSyncEnabled: 1, autoSyncInterval: interval, linked: true, isImpersonating: false, isReadOnlyTab: false });

beforeEach(async () => {
  ({ db, owner } = await openOwnerTill(served.cloud, "browser"));
  setCurrentUser({ id: owner.user.id });
  pushPacing.sleep = async () => {};
  useSyncStatusStore.setState({ running: false, network: "online", errorMessage: null });
});

afterEach(async () => {
  cleanup();
  vi.useRealTimers();
  await vi.waitFor(() => expect(isSyncing()).toBe(false), LONG_WAIT);
  closeOwnerTill(db);
  setCurrentUser(null);
});

const sale = (id: string) => insert("sales", { id, store_id: owner.store.id, transaction_number: `TXN-${id}`, subtotal: 100, total_amount: 100, amount_paid: 100, payment_method: "cash", payment_status: "completed" });

describe("the schedule on change", () => {
  it("syncs only for changes that carry real work", async () => {
    const seen: string[][] = [];
    const stop = addSyncQueueChangeListener((tables) => void seen.push(tables));
    // What the writes announced, once each has committed.
    const callsFor = async (write: () => Promise<unknown>) => {
      seen.length = 0;
      await write();
      return (await Promise.all(seen.map(changeCallsForSync))).some(Boolean);
    };
    expect(await callsFor(() => logAction("LOGIN", "users", owner.user.id))).toBe(false);
    const crashStored = async () => {
      await logCrash(new Error("boom"));
      await vi.waitFor(async () => expect(await query("SELECT id FROM feedback WHERE type = 'bug'")).toHaveLength(1), LONG_WAIT);
    };
    expect(await callsFor(crashStored)).toBe(false);
    expect(await callsFor(() => submitFeedback({ userId: owner.user.id, type: "feature", content: "Dark receipts" }))).toBe(true);
    expect(await callsFor(() => sale("s-0"))).toBe(true);
    stop();
  });

  it("pushes a sale once, 2 s after its last queued row", async () => {
    renderHook(() => useSyncSchedule(armed(0), context));
    await sale("s-1");
    await new Promise((resolve) => setTimeout(resolve, 1000));
    await sale("s-2");
    const lastWrite = Date.now();
    await vi.waitFor(() => expect(myPushes()).toHaveLength(1), LONG_WAIT);
    expect(Date.now() - lastWrite).toBeGreaterThanOrEqual(2000);
    expect(console.log).toHaveBeenCalledWith("Auto-sync triggered (instant, on change)");
    await vi.waitFor(() => expect(isSyncing()).toBe(false), LONG_WAIT);
    const body = myPushes()[0].body as { changes: { record_id: string }[] };
    expect(body.changes.map((item) => item.record_id)).toEqual(expect.arrayContaining(["s-1", "s-2"]));
  });

  it.each([
    ["on change", armed(0), 0],
    ["without an interval", armed(null), 15],
    ["every 30 minutes", armed(30), 30],
    ["switched off", { ...armed(0), autoSyncEnabled: 0 }, null],
    ["unlinked", { ...armed(0), linked: false }, null],
    ["in a support session", { ...armed(0), isImpersonating: true }, null],
    ["in a read-only tab", { ...armed(0), isReadOnlyTab: true }, null],
  ])("is armed %s", (_name, settings, minutes) => {
    expect(scheduleInterval(settings)).toBe(minutes);
  });
});

describe("the schedule on an interval", () => {
  it("runs every 15 minutes when the store has no interval", async () => {
    vi.useFakeTimers({ toFake: ["setInterval", "clearInterval"] });
    await sale("s-3");
    renderHook(() => useSyncSchedule(armed(null), context));
    vi.advanceTimersByTime(14 * 60_000);
    expect(console.log).not.toHaveBeenCalledWith("Auto-sync triggered (15 min interval)");
    vi.advanceTimersByTime(60_000);
    expect(console.log).toHaveBeenCalledWith("Auto-sync triggered (15 min interval)");
    await vi.waitFor(() => expect(myPushes()).toHaveLength(1), LONG_WAIT);
  });
});
