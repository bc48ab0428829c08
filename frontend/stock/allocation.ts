/**
 * Splitting one sale line over batches, in memory. The caller reads the candidate batches once per
 * line (in first-expiry-first-out order) and writes what this returns; nothing here touches the
 * database.
 */

export interface AllocationBatch {
  id: string;
  /** Stored quantity when the line started. */
  quantity: number;
}

export interface BatchTake {
  batchId: string;
  taken: number;
  /** Units taken beyond what the batch held; they are owed or compensated, or leave a deficit. */
  oversold: number;
}

export interface Allocation {
  takes: BatchTake[];
  anyOversold: boolean;
}

/**
 * Takes `units` from `candidates` in order. Units still wanted after the walk all go to
 * `remainderBatch` (usually exhausted already, so they are oversold there). A batch with nothing
 * left absorbs the whole remainder, so a line never needs more than its candidates plus one batch.
 */
export function allocateLine(units: number, candidates: readonly AllocationBatch[], remainderBatch?: AllocationBatch | null): Allocation {
  const available = new Map<string, number>();
  const takes = new Map<string, BatchTake>();
  let remaining = units;

  const take = (batch: AllocationBatch) => {
    const a = available.has(batch.id) ? (available.get(batch.id) as number) : batch.quantity;
    const amount = a > 0 ? Math.min(a, remaining) : remaining;
    let entry = takes.get(batch.id);
    if (!entry) {
      entry = { batchId: batch.id, taken: 0, oversold: 0 };
      takes.set(batch.id, entry);
    }
    entry.taken += amount;
    if (amount > a) entry.oversold += amount - Math.max(0, a);
    available.set(batch.id, Math.max(0, a - amount));
    remaining -= amount;
  };

  for (const batch of candidates) {
    if (remaining <= 0) break;
    take(batch);
  }
  if (remaining > 0 && remainderBatch) take(remainderBatch);

  const list = [...takes.values()].filter((entry) => entry.taken > 0);
  return { takes: list, anyOversold: list.some((entry) => entry.oversold > 0) };
}
