/**
 * The movement history as screens list it: a ledger row per movement, and the day groups of the
 * narrow layouts ("TODAY", "YESTERDAY", "3 DAYS AGO", "MAR 2, 2025").
 */
import { differenceInCalendarDays, format } from "date-fns";
import { toIsoInstant } from "../adjustment-groups";
import { resolveMovementDisplayType } from "../movement-display";
import type { MovementListRow } from "../movement-lists";
import { STOCK_TRANSFER_NEEDS_REVIEW_STATUS, STOCK_TRANSFER_REVIEWED_STATUS } from "../transfers";

export interface LedgerRow {
  id: string;
  /** A UTC instant, or null when the movement carries no readable date. */
  date: string | null;
  product: string;
  type: string;
  quantity: number;
  reason: string;
  reference: string;
  user: string;
  supplier: string | null;
  batchNumber: string | null;
  needsReview: boolean;
  reviewed: boolean;
  productId: string;
  referenceType: string | null;
}

export function toLedgerRow(movement: MovementListRow): LedgerRow {
  const text = (value: unknown) => (typeof value === "string" ? value : "");
  return {
    id: movement.id,
    date: toIsoInstant(text(movement.created_at) || text(movement.movement_date)),
    product: movement.product_name || "Unknown",
    type: resolveMovementDisplayType({ movement_type: text(movement.movement_type), reference_type: text(movement.reference_type), reason: text(movement.reason) }),
    quantity: Number(movement.quantity) || 0,
    reason: text(movement.reason),
    reference: text(movement.reference_id),
    user: movement.performed_by_name?.trim() || "System",
    supplier: movement.supplier_name,
    batchNumber: movement.batch_number,
    needsReview: movement.status === STOCK_TRANSFER_NEEDS_REVIEW_STATUS,
    reviewed: movement.status === STOCK_TRANSFER_REVIEWED_STATUS,
    productId: text(movement.product_id),
    referenceType: text(movement.reference_type) || null,
  };
}

/** The day heading of an instant in local time. */
export function dayGroupLabel(date: string | null, now: Date = new Date(), undated = "UNDATED"): string {
  if (!date) return undated;
  const day = new Date(date);
  const days = differenceInCalendarDays(now, day);
  if (days === 0) return "TODAY";
  if (days === 1) return "YESTERDAY";
  if (days >= 2 && days <= 7) return `${days} DAYS AGO`;
  return format(day, "MMM d, yyyy").toUpperCase();
}

/** Consecutive items under their day headings, in the order given. */
export function groupByDay<T>(items: readonly T[], dateOf: (item: T) => string | null, now: Date = new Date()): { label: string; items: T[] }[] {
  const groups: { label: string; items: T[] }[] = [];
  for (const item of items) {
    const label = dayGroupLabel(dateOf(item), now);
    const last = groups.at(-1);
    if (last && last.label === label) last.items.push(item);
    else groups.push({ label, items: [item] });
  }
  return groups;
}
