/**
 * Where stock control plugs into the record writes. Inserting a live stock movement, or
 * soft-deleting one, asks the registered resolver what its batch should now hold; when the answer
 * differs from the stored quantity the batch is updated through the record writes, in the same
 * transaction as the movement.
 */
import { logDataError } from "../log";

/** How one movement changes its batch's log: the signed sum and the inbound (positive) sum. */
export interface BatchChange {
  delta: number;
  inbound: number;
}

/** The batch's stored quantity and the quantity it should hold after the change. */
export interface ResolvedBatchQuantity {
  stored: number;
  quantity: number;
}

/** Reads only; answers null when no batch has that id. */
export type BatchQuantityResolver = (batchId: string, change: BatchChange) => Promise<ResolvedBatchQuantity | null>;

/** The change of a movement of `quantity` being added to (or, with `added` false, withdrawn from) its batch. */
export function movementChange(quantity: number, added = true): BatchChange {
  const sign = added ? 1 : -1;
  return { delta: sign * quantity, inbound: sign * Math.max(0, quantity) };
}

let resolver: BatchQuantityResolver | null = null;
let warnedMissing = false;

/** Stock control registers its batch resolver here (one slot; a later call replaces it). */
export function registerBatchQuantityResolver(next: BatchQuantityResolver | null): void {
  resolver = next;
  warnedMissing = false;
}

export async function resolveBatchAfterMovement(batchId: string, change: BatchChange): Promise<ResolvedBatchQuantity | null> {
  if (!resolver) {
    if (!warnedMissing) logDataError("[DB] No batch quantity resolver registered; batch quantities are not recomputed");
    warnedMissing = true;
    return null;
  }
  return resolver(batchId, change);
}
