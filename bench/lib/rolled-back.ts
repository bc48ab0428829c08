// Timing work that leaves no trace (in Node and in a page of the desktop program alike).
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
