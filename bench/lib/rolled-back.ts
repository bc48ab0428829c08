// Timing helpers: work that leaves no trace, and the median of repeated runs (in Node and in a page of the desktop program alike).
import { transaction, type Tx } from "../../frontend/data/db";

const ROLLBACK = new Error("rolled back on purpose");

/**
 * Inside one transaction: lays down what `prepare` makes, times `work` on it, then rolls
 * everything back so each round starts from the same database.
 */
export async function timedAndRolledBack<T>(
  prepare: (tx: Tx) => Promise<T>,
  work: (fixture: T, tx: Tx) => Promise<void>,
): Promise<number> {
  let ms = 0;
  try {
    await transaction(async (tx) => {
      const fixture = await prepare(tx);
      const started = performance.now();
      await work(fixture, tx);
      ms = performance.now() - started;
      throw ROLLBACK;
    });
  } catch (error) {
    if (error !== ROLLBACK) throw error;
  }
  return ms;
}

/** The median time of `runs` runs of `work`, one after another. */
export async function medianTime(work: () => Promise<unknown>, runs: number): Promise<number> {
  const times: number[] = [];
  for (let run = 0; run < runs; run++) {
    const started = performance.now();
    await work();
    times.push(performance.now() - started);
  }
  return times.sort((a, b) => a - b)[Math.floor(times.length / 2)];
}
