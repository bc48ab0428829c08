import { isInTransaction, transaction } from "@/data/db";

/**
 * Runs `work` in the caller's transaction, or in one of its own when none is open; opening a
 * second one inside a transaction would wait on the write chain forever.
 */
export function withinTransaction<T>(work: () => Promise<T>): Promise<T> {
  return isInTransaction() ? work() : transaction(work);
}
