/**
 * The steps that follow a successful open: queued crash reports into the database, the steps the
 * frame adds for the subsystems (legacy draft orders to pending), and the one-time queueing of
 * unsynced rows that lost their queue row. Each is loaded when it runs; none is awaited by the page,
 * and a failure only reaches the console.
 */
import { STORE_SCOPED_TABLES } from "../store-scoped-tables";

export type BackgroundStep = readonly [name: string, run: () => Promise<unknown>];

const FIRST_STEPS: readonly BackgroundStep[] = [
  ["flushPendingCrashes", async () => (await import("@/foundation/crash-log")).flushPendingCrashes()],
];

const LAST_STEPS: readonly BackgroundStep[] = [
  [
    "requeueOrphanedRowsOnce",
    async () => (await import("../change-queue/requeue")).requeueOrphanedRowsOnce(STORE_SCOPED_TABLES),
  ],
];

/** Starts the steps; answers a promise that settles when all have, for callers that want to wait. */
export function startBackgroundSteps(added: readonly BackgroundStep[] = []): Promise<void> {
  const running = [...FIRST_STEPS, ...added, ...LAST_STEPS].map(([name, run]) =>
    run().catch((error: unknown) => console.error(`[DB] Background step ${name} failed:`, error)),
  );
  return Promise.all(running).then(() => undefined);
}
