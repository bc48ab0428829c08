/**
 * Ledger arithmetic: how a batch quantity follows from its movements. Pure functions; the database
 * side is in batch-quantities.ts.
 */

/** How one movement changes its batch's log: the signed sum and the inbound (positive) sum. */
export interface BatchChange {
  delta: number;
  inbound: number;
}

/** The change of a movement of `quantity` being added to (or, with `added` false, withdrawn from) its batch. */
export function movementChange(quantity: number, added = true): BatchChange {
  const sign = added ? 1 : -1;
  return { delta: sign * quantity, inbound: sign * Math.max(0, quantity) };
}

/** On-hand units a log of quantities stands for: its sum, never below 0. */
export function onHandFromLog(quantities: readonly number[]): number {
  return Math.max(0, quantities.reduce((sum, quantity) => sum + quantity, 0));
}

export interface ResolvedBatchQuantity {
  stored: number;
  carveOut: boolean;
  quantity: number;
}

/**
 * Decides a batch's quantity after a change was written, from its stored quantity and its live log
 * (which already includes the change). When the batch holds more than every other inbound movement
 * can explain, this device lacks part of its history (a pulled batch, say); then the batch moves by
 * exactly the change instead of snapping to a log sum that would lose the unexplained units.
 */
export function resolveQuantity(stored: number, logTotal: number, logInbound: number, change: BatchChange): ResolvedBatchQuantity {
  const carveOut = stored > logInbound - change.inbound;
  const quantity = Math.max(0, carveOut ? stored + change.delta : logTotal);
  return { stored, carveOut, quantity };
}

/** Reads a number column that SQLite may hand back as text, NULL or a float. */
export function toNumber(value: unknown): number {
  if (typeof value === "number") return Number.isFinite(value) ? value : 0;
  if (typeof value === "string" && value.trim() !== "") {
    const parsed = Number(value);
    return Number.isFinite(parsed) ? parsed : 0;
  }
  return 0;
}

/** Owed and settled amounts are kept to six decimals. */
export function roundUnits(value: number): number {
  return Math.round(value * 1e6) / 1e6;
}

export const UNIT_TOLERANCE = 0.000001;
