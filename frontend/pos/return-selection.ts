/**
 * What the cashier has chosen to return, line by line: ticked or not, how many, and for products how
 * many of them are discarded and why. Pure: each change gives the new choice of one line, clamped
 * to what the line has left.
 */
import { DISCARD_REASONS } from "./sale-return";

export interface LineChoice {
  selected: boolean;
  quantity: number;
  discard: number;
  reason: string;
}

export const DEFAULT_DISCARD_REASON: string = DISCARD_REASONS[0];

/** A line as it starts: unticked, showing what is left of it, nothing discarded. */
export const initialChoice = (remaining: number): LineChoice => ({ selected: false, quantity: remaining, discard: 0, reason: DEFAULT_DISCARD_REASON });

/** Ticking selects the line at its shown quantity with nothing discarded; a line with nothing left stays unticked. */
export function tickLine(choice: LineChoice, remaining: number, selected: boolean): LineChoice {
  if (remaining <= 0) return { ...choice, selected: false };
  if (!selected) return { ...choice, selected: false };
  return { selected: true, quantity: Math.min(Math.max(1, choice.quantity), remaining), discard: 0, reason: DEFAULT_DISCARD_REASON };
}

const whole = (value: number, fallback: number) => (Number.isFinite(value) ? Math.trunc(value) : fallback);

/** A new quantity selects the line, within 1 and what is left; the discards never exceed it. */
export function changeQuantity(choice: LineChoice, remaining: number, value: number): LineChoice {
  if (remaining <= 0) return choice;
  const quantity = Math.min(Math.max(1, whole(value, 1)), remaining);
  return { ...choice, selected: true, quantity, discard: Math.min(choice.discard, quantity) };
}

/** A new discard count selects the line, within 0 and its quantity. */
export function changeDiscard(choice: LineChoice, remaining: number, value: number): LineChoice {
  if (remaining <= 0) return choice;
  return { ...choice, selected: true, discard: Math.min(Math.max(0, whole(value, 0)), choice.quantity) };
}

/** The discard reason changes only on a ticked line that discards something. */
export function changeReason(choice: LineChoice, reason: string): LineChoice {
  return choice.selected && choice.discard > 0 ? { ...choice, reason } : choice;
}
