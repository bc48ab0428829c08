/**
 * Count rows as the shared session holds them, and the merge of a session's items back into the
 * rows of this till. A counted item carries the stock its count was measured against, so a count
 * taken over on another till keeps that baseline.
 */
import { isAuditItemCounted, type AuditCountRow } from "./audit-rows";
import type { AuditSessionItem } from "./audit-session-api";

const orNull = (value: number | undefined): number | null => (typeof value === "number" && Number.isFinite(value) ? value : null);

export function toAuditSessionItem(row: AuditCountRow): AuditSessionItem {
  const counted = row.counted === true;
  return {
    product_id: row.id,
    system_quantity: counted ? (row.baselineQty ?? row.systemQty) : row.systemQty,
    counted_quantity: orNull(row.countedQty),
    cost_price: orNull(row.costPrice),
    counted_cost_price: orNull(row.countedCostPrice),
    selling_price: orNull(row.sellingPrice),
    counted_selling_price: orNull(row.countedSellingPrice),
    counted,
    notes: row.reason ?? null,
    counted_at: row.countedAt ?? null,
  };
}

const timeOf = (value: string | null | undefined): number => {
  const time = value ? Date.parse(value) : NaN;
  return Number.isNaN(time) ? -Infinity : time;
};

/** Whether the session's count of the product replaces this till's row. */
function itemWins(row: AuditCountRow, item: AuditSessionItem): boolean {
  if (item.counted !== true || typeof item.counted_quantity !== "number") return false;
  if (!isAuditItemCounted(row)) return true;
  return timeOf(item.counted_at) > timeOf(row.countedAt);
}

export function mergeAuditSessionItems(rows: readonly AuditCountRow[], items: readonly AuditSessionItem[] | null | undefined): AuditCountRow[] {
  if (!items || items.length === 0) return [...rows];
  const byProduct = new Map(items.map((item) => [item.product_id, item]));
  return rows.map((row) => {
    const item = byProduct.get(row.id);
    if (!item || !itemWins(row, item)) return row;
    const merged: AuditCountRow = { ...row, counted: true, countedQty: item.counted_quantity as number, countedAt: item.counted_at ?? row.countedAt };
    if (typeof item.system_quantity === "number" && Number.isFinite(item.system_quantity)) {
      merged.systemQty = item.system_quantity;
      merged.baselineQty = item.system_quantity;
    }
    if (typeof item.counted_cost_price === "number") merged.countedCostPrice = item.counted_cost_price;
    if (typeof item.counted_selling_price === "number") merged.countedSellingPrice = item.counted_selling_price;
    if (item.notes) merged.reason = item.notes;
    return merged;
  });
}
