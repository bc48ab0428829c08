import { afterEach, describe, expect, it, vi } from "vitest";
import { pushBatchesFailedError, SYNC_IN_PROGRESS_ERROR, SYNC_READ_ONLY_TAB_MESSAGE, type SyncResult } from "@/sync/sync-run";
import { PRESYNC_TIMEOUT_ERROR, PUSH_PENDING_NOTICE, runCountPresync, type PresyncDeps } from "./count-presync";

const result = (fields: Partial<SyncResult> = {}): SyncResult => ({ success: false, pushed: 0, pulled: 0, ...fields });

function deps(answers: SyncResult[], fields: Partial<PresyncDeps> = {}) {
  const calls = { sync: 0, refresh: 0 };
  const given: PresyncDeps = {
    isOnline: () => true,
    hasToken: () => true,
    isSyncing: () => false,
    sync: async () => answers[Math.min(calls.sync++, answers.length - 1)],
    refreshCatalog: async () => void calls.refresh++,
    wait: async () => undefined,
    ...fields,
  };
  return { given, calls };
}

afterEach(() => vi.useRealTimers());

describe("the sync a count starts with", () => {
  it.each([
    ["a good sync", [result({ success: true })], { status: "ready" }, 1],
    ["failed push batches", [result({ error: pushBatchesFailedError(2) })], { status: "ready", notice: PUSH_PENDING_NOTICE }, 1],
    ["a read-only tab", [result({ error: SYNC_READ_ONLY_TAB_MESSAGE })], { status: "stale" }, 0],
    ["a failed pull", [result({ error: "Pull is down" })], { status: "failed", error: "Pull is down" }, 0],
    ["a running sync, then a good one", [result({ error: SYNC_IN_PROGRESS_ERROR }), result({ success: true })], { status: "ready" }, 1],
    ["a sync running through three tries", [result({ error: SYNC_IN_PROGRESS_ERROR })], { status: "failed", error: SYNC_IN_PROGRESS_ERROR }, 0],
  ] as const)("%s", async (_case, answers, verdict, refreshes) => {
    const { given, calls } = deps([...answers]);
    expect(await runCountPresync(given)).toEqual(verdict);
    expect(calls.refresh).toBe(refreshes);
    expect(calls.sync).toBeLessThanOrEqual(3);
  });

  it("counts against the last sync offline, and without a cloud token goes straight to ready", async () => {
    const offline = deps([result({ success: true })], { isOnline: () => false });
    expect(await runCountPresync(offline.given)).toEqual({ status: "stale" });
    const unlinked = deps([result({ success: true })], { hasToken: () => false });
    expect(await runCountPresync(unlinked.given)).toEqual({ status: "ready" });
    expect([offline.calls.sync, unlinked.calls.sync]).toEqual([0, 0]);
  });

  it("gives up after 25 s", async () => {
    vi.useFakeTimers();
    const { given } = deps([], { sync: () => new Promise<SyncResult>(() => {}) });
    const verdict = runCountPresync(given);
    await vi.advanceTimersByTimeAsync(25_000);
    expect(await verdict).toEqual({ status: "failed", error: PRESYNC_TIMEOUT_ERROR });
  });
});
