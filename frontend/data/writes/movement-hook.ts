/**
 * Where stock control plugs into the record writes. Inserting a live stock movement, or
 * soft-deleting one, asks the registered resolver what its batch should now hold; when the answer
 * differs from the stored quantity the batch is updated through the record writes, in the same
 * transaction as the movement. How a movement changes its batch is stock control's rule.
 */
import type { Tx } from "../db";
import { logDataError } from "../log";

/** A movement written (`added`) or withdrawn, as the resolver is told of it. */
export interface BatchMovement {
  quantity: number;
  added: boolean;
}

/**
 * Reads only, in the movement's transaction; answers the batch's stored quantity and the quantity
 * it should hold now, or null when no batch has that id.
 */
export type BatchQuantityResolver = (
  batchId: string,
  movement: BatchMovement,
  tx: Tx,
) => Promise<{ stored: number; quantity: number } | null>;

let resolver: BatchQuantityResolver | null = null;
let warnedMissing = false;

/** Stock control registers its batch resolver here (one slot; a later call replaces it). */
export function registerBatchQuantityResolver(next: BatchQuantityResolver | null): void {
  resolver = next;
  warnedMissing = false;
}

export async function resolveBatchAfterMovement(
  batchId: string,
  movement: BatchMovement,
  tx: Tx,
): Promise<{ stored: number; quantity: number } | null> {
  if (!resolver) {
    if (!warnedMissing) logDataError("[DB] No batch quantity resolver registered; batch quantities are not recomputed");
    warnedMissing = true;
    return null;
  }
  return resolver(batchId, movement, tx);
}
