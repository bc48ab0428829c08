/**
 * The two stock statuses of the catalog screens. (The till's wording of stock is `stockLevel` and
 * `describeStock` of the cart.)
 */
import { lowStockThreshold } from "@/pos/stock-wording";

export type CatalogStatus = "expired" | "out_of_stock" | "low_stock" | "active";

/**
 * The status of a catalog row: the reorder level counts as stored (0 stays 0); a next expiry
 * before `now` makes the product expired whatever it holds.
 */
export function catalogStatus(quantity: number, reorderLevel: number | null | undefined, nextExpiry: string | null | undefined, now: Date = new Date()): CatalogStatus {
  const expiry = nextExpiry ? Date.parse(nextExpiry) : NaN;
  if (!Number.isNaN(expiry) && expiry < now.getTime()) return "expired";
  if (quantity <= 0) return "out_of_stock";
  if (quantity <= Number(reorderLevel ?? 0)) return "low_stock";
  return "active";
}

export type AttentionStatus = "critical" | "low" | "overstock" | "healthy";

/** The status of the overview's attention panel: the reorder level counts as 10 when 0 or missing. */
export function attentionStatus(quantity: number, reorderLevel: number | null | undefined): AttentionStatus {
  const level = lowStockThreshold(reorderLevel);
  if (quantity === 0 || quantity <= 0.5 * level) return "critical";
  if (quantity <= level) return "low";
  if (quantity > 3 * level) return "overstock";
  return "healthy";
}
