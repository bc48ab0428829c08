/**
 * The three steps that follow a successful open: queued crash reports into the database, legacy
 * draft orders to pending, and the one-time queueing of unsynced rows that lost their queue row.
 * Each is loaded when it runs; none is awaited by the page, and a failure only reaches the console.
 */
import { STORE_SCOPED_TABLES } from "../store-scoped-tables";

const STEPS: readonly [name: string, run: () => Promise<unknown>][] = [
  ["flushPendingCrashes", async () => (await import("@/foundation/crash-log")).flushPendingCrashes()],
  [
    "promoteDraftPurchaseOrdersToPending",
    async () => (await import("@/procurement/purchase-order-states")).promoteDraftPurchaseOrdersToPending(),
  ],
  [
    "requeueOrphanedRowsOnce",
    async () => (await import("../change-queue/requeue")).requeueOrphanedRowsOnce(STORE_SCOPED_TABLES),
  ],
];

/** Starts the steps; answers a promise that settles when all have, for callers that want to wait. */
export function startBackgroundSteps(): Promise<void> {
  const running = STEPS.map(([name, run]) =>
    run().catch((error: unknown) => console.error(`[DB] Background step ${name} failed:`, error)),
  );
  return Promise.all(running).then(() => undefined);
}
