/**
 * The reasons a stock adjustment is made for, and how a reason and its quantity become the stored
 * reason text and the signed delta that is posted.
 */
import { ADJUSTMENT_REASON_NOTE_SEPARATOR, AUDIT_REFERENCE_TYPE, OVERSELL_REFERENCE_TYPE } from "./constants";

export type AdjustmentDirection = "increase" | "decrease" | "either";

export interface AdjustmentReason {
  value: string;
  label: string;
  direction: AdjustmentDirection;
  hint: string;
}

export const ADJUSTMENT_REASONS: readonly AdjustmentReason[] = [
  { value: "receive_items", label: "Receive items", direction: "increase", hint: "Adds stock" },
  { value: "damage", label: "Damage", direction: "decrease", hint: "Removes stock" },
  { value: "inventory_count", label: "Inventory count", direction: "either", hint: "Sets stock to the counted quantity" },
  { value: "loss", label: "Loss", direction: "decrease", hint: "Removes stock" },
];

export type AdjustmentReasonValue = (typeof ADJUSTMENT_REASONS)[number]["value"];

/** The reason filter's value for every reason. */
export const ALL_ADJUSTMENT_REASONS = "all";
export const DEFAULT_ADJUSTMENT_REASON = "damage";

export function findAdjustmentReason(value: string | null | undefined): AdjustmentReason | undefined {
  return ADJUSTMENT_REASONS.find((reason) => reason.value === value);
}

/** A reason's label; an unknown value stands for its own label. */
export function adjustmentReasonLabel(value: string): string {
  return findAdjustmentReason(value)?.label ?? value;
}

/** "Counted" where the quantity is a count (either direction), else "Quantity". */
export function adjustmentQuantityLabel(value: string): string {
  return findAdjustmentReason(value)?.direction === "either" ? "Counted" : "Quantity";
}

/** Where an adjustment record came from, by its movements' reference type. */
export function adjustmentSourceLabel(referenceType: string | null | undefined): string {
  if (referenceType === AUDIT_REFERENCE_TYPE) return "Cycle count";
  if (referenceType === OVERSELL_REFERENCE_TYPE) return "Oversell";
  return "Quick adjustment";
}

/** The stored reason: the label, then the separator and the trimmed note when there is one. */
export function buildAdjustmentReason(value: string, note?: string | null): string {
  const label = adjustmentReasonLabel(value);
  const trimmed = (note ?? "").trim();
  return trimmed ? `${label}${ADJUSTMENT_REASON_NOTE_SEPARATOR}${trimmed}` : label;
}

export function computeStockAfter(current: number, delta: number): number {
  return Math.max(0, current + delta);
}

/** The signed delta of a quantity: removed for a decrease reason, added for an increase, a count's difference otherwise. */
export function resolveAdjustmentDelta(value: string, quantity: number, current: number): number {
  const direction = findAdjustmentReason(value)?.direction ?? "either";
  if (direction === "decrease") return -Math.abs(quantity);
  if (direction === "increase") return Math.abs(quantity);
  return Math.max(0, quantity) - current;
}
