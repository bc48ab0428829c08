/**
 * The overview's "Needs attention" entries: expiring batches first, then the products with the
 * least stock that are critical or low.
 */
import { formatDateToDDMMYYYY } from "@/foundation/format";
import type { ExpiringBatch, StockOverviewRow } from "@/stock";
import { attentionStatus } from "../stock-status";

export const DAY_MS = 86_400_000;
/** How many entries the overview lists. */
export const ATTENTION_SHOWN = 5;

export interface AttentionEntry {
  key: string;
  name: string;
  text: string;
  action: { label: "View batch" | "Reorder"; href: string };
}

/** "Tablets", "Tablet", "units": the base unit (or "unit") with "s" unless the number is 1. */
export function unitWord(unit: string | null | undefined, count: number): string {
  return `${unit || "unit"}${count === 1 ? "" : "s"}`;
}

/** Whole days from now to the expiry, rounded up: 0 is today, below 0 already past. */
export function daysLeft(expiry: string, now: Date): number {
  return Math.ceil((Date.parse(expiry) - now.getTime()) / DAY_MS);
}

function expiryText(expiry: string, now: Date): string {
  const days = daysLeft(expiry, now);
  if (days < 0) return `Expired on ${formatDateToDDMMYYYY(expiry)}`;
  if (days === 0) return "Expires today";
  return `Expires in ${days} days`;
}

export function attentionEntries(expiring: readonly ExpiringBatch[], lowest: readonly StockOverviewRow[], canSeeQuantities: boolean, now: Date = new Date()): AttentionEntry[] {
  const batches: AttentionEntry[] = expiring.map((batch) => {
    const quantity = Number(batch.stock_quantity) || 0;
    const amount = canSeeQuantities ? ` · ${quantity} ${unitWord(batch.base_unit, quantity)}` : "";
    return {
      key: `batch-${batch.id}`,
      name: batch.name,
      text: `Batch ${batch.batch_number ?? ""} · ${expiryText(batch.expiry_date, now)}${amount}`,
      action: { label: "View batch", href: "/inventory/catalog" },
    };
  });
  const products: AttentionEntry[] = lowest
    .filter((row) => {
      const status = attentionStatus(Number(row.quantity) || 0, row.reorder_level);
      return status === "critical" || status === "low";
    })
    .map((row) => {
      const quantity = Number(row.quantity) || 0;
      const reorder = Number(row.reorder_level) || 0;
      const left = canSeeQuantities ? `${quantity} ${unitWord(row.base_unit, quantity)} left` : "Low stock";
      return {
        key: `product-${row.id}`,
        name: row.product_name,
        text: quantity === 0 ? "Out of stock · Missing out on sales" : `${left} · Reorder at ${reorder} ${unitWord(row.base_unit, reorder)}`,
        action: { label: "Reorder", href: "/procurement" },
      };
    });
  return [...batches, ...products];
}
