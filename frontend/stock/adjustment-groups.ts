/**
 * Adjustment records as the history lists them: the adjustment movements of one reference id
 * grouped into one record, and the history's search, reason and date filters over them.
 */
import { toUtcInstant } from "@/foundation/format/dates";
import { adjustmentReasonLabel, ALL_ADJUSTMENT_REASONS } from "./adjustment-reasons";
import {
  AUDIT_REFERENCE_TYPE,
  BACKORDER_REFERENCE_TYPE,
  BACKORDER_SETTLEMENT_REFERENCE_TYPE,
  LEGACY_PRODUCT_IMPORT_REASON,
  MOVEMENT_TYPES,
  PRODUCT_IMPORT_REFERENCE_TYPE,
} from "./constants";
import { parseAdjustmentReason } from "./movement-display";
import type { MovementListRow } from "./movement-lists";

export type AdjustmentMovement = Pick<MovementListRow, "id" | "product_name" | "performed_by_name"> & {
  product_id?: string | null;
  movement_type?: string | null;
  reference_id?: string | null;
  reference_type?: string | null;
  reason?: string | null;
  quantity?: unknown;
  movement_date?: string | null;
  created_at?: string | null;
};

export interface AdjustmentGroup {
  referenceId: string;
  /** The latest instant of the group (= `endDate`). */
  date: string | null;
  startDate: string | null;
  endDate: string | null;
  reason: string;
  note: string;
  source: string | null;
  itemCount: number;
  netQuantity: number;
  products: string[];
  performedBy: string;
  movements: AdjustmentMovement[];
}

const NOT_ADJUSTMENTS = new Set([PRODUCT_IMPORT_REFERENCE_TYPE, BACKORDER_REFERENCE_TYPE, BACKORDER_SETTLEMENT_REFERENCE_TYPE]);

function isAdjustment(movement: AdjustmentMovement): boolean {
  if (movement.movement_type !== MOVEMENT_TYPES.adjustment) return false;
  if (NOT_ADJUSTMENTS.has(movement.reference_type ?? "")) return false;
  return !(movement.reference_type === AUDIT_REFERENCE_TYPE && parseAdjustmentReason(movement.reason).reason === LEGACY_PRODUCT_IMPORT_REASON);
}

/** A stored date (ISO text, or SQLite's own UTC stamp) as an ISO UTC instant; null when missing or unreadable. */
export function toIsoInstant(text: string | null | undefined): string | null {
  if (!text) return null;
  const time = Date.parse(toUtcInstant(text));
  return Number.isNaN(time) ? null : new Date(time).toISOString();
}

const instantOf = (movement: AdjustmentMovement) => toIsoInstant(movement.movement_date || movement.created_at);

function buildGroup(referenceId: string, movements: AdjustmentMovement[]): AdjustmentGroup {
  const [first] = movements;
  const instants = movements.map(instantOf).filter((instant): instant is string => instant !== null).sort();
  const { reason, note } = parseAdjustmentReason(first.reason);
  const endDate = instants.at(-1) ?? null;
  return {
    referenceId,
    date: endDate,
    startDate: instants[0] ?? null,
    endDate,
    reason,
    note,
    source: first.reference_type ?? null,
    itemCount: new Set(movements.map((movement) => movement.product_id ?? movement.product_name ?? movement.id)).size,
    netQuantity: movements.reduce((sum, movement) => sum + (Number(movement.quantity) || 0), 0),
    products: [...new Set(movements.map((movement) => movement.product_name).filter((name): name is string => !!name))].sort(),
    performedBy: first.performed_by_name?.trim() || "System",
    movements,
  };
}

/** The adjustment movements grouped by reference id, newest record first. */
export function groupAdjustmentMovements(movements: readonly AdjustmentMovement[]): AdjustmentGroup[] {
  const groups = new Map<string, AdjustmentMovement[]>();
  for (const movement of movements) {
    if (!isAdjustment(movement)) continue;
    const key = movement.reference_id || `movement:${movement.id}`;
    const group = groups.get(key);
    if (group) group.push(movement);
    else groups.set(key, [movement]);
  }
  return [...groups]
    .map(([key, group]) => buildGroup(key, group))
    .sort((a, b) => (b.date ?? "").localeCompare(a.date ?? ""));
}

export interface AdjustmentFilter {
  search?: string;
  /** A reason value or label, or "all". */
  reason?: string;
  /** YYYY-MM-DD, inclusive. */
  from?: string | null;
  to?: string | null;
}

/** Records whose reference or a product matches the search, of the reason, whose span overlaps the range. */
export function filterAdjustmentGroups(groups: readonly AdjustmentGroup[], filter: AdjustmentFilter): AdjustmentGroup[] {
  const search = (filter.search ?? "").trim().toLowerCase();
  const reason = filter.reason && filter.reason !== ALL_ADJUSTMENT_REASONS ? adjustmentReasonLabel(filter.reason).toLowerCase() : null;
  return groups.filter((group) => {
    if (search && !group.referenceId.toLowerCase().includes(search) && !group.products.some((name) => name.toLowerCase().includes(search))) return false;
    if (reason !== null && group.reason.toLowerCase() !== reason) return false;
    if (filter.from || filter.to) {
      const start = (group.startDate ?? group.date ?? "").slice(0, 10);
      const end = (group.endDate ?? group.date ?? "").slice(0, 10);
      if (!start || !end) return false;
      if (filter.from && end < filter.from) return false;
      if (filter.to && start > filter.to) return false;
    }
    return true;
  });
}
