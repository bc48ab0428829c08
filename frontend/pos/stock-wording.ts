/**
 * How stock is put into words at the till and on the stock, catalog and receiving screens.
 *
 * Staff without the right to see stock quantities still learn whether an item is in, low or out of
 * stock, and that an oversold quantity becomes owed stock, but never the numbers themselves.
 */

export type StockLevel = "out" | "low" | "in";

const DEFAULT_LOW_STOCK_THRESHOLD = 10;

/** The quantity at or below which stock counts as low: the reorder level, or 10 when unset or 0. */
export function lowStockThreshold(reorderLevel?: number | null): number {
  return reorderLevel ? reorderLevel : DEFAULT_LOW_STOCK_THRESHOLD;
}

export function stockLevel(quantity: number, reorderLevel?: number | null): StockLevel {
  if (quantity <= 0) return "out";
  if (quantity <= lowStockThreshold(reorderLevel)) return "low";
  return "in";
}

const LEVEL_TEXT: Record<StockLevel, string> = {
  out: "Out of stock",
  low: "Low stock",
  in: "In stock",
};

/** "<n> left" for staff who may see quantities while there is stock; else the level in words. */
export function describeStock(quantity: number, reorderLevel: number | null | undefined, canSeeQuantities: boolean): string {
  const level = stockLevel(quantity, reorderLevel);
  if (level !== "out" && canSeeQuantities) return `${quantity} left`;
  return LEVEL_TEXT[level];
}

/** The refusal shown when a quantity would exceed the stock and overselling is not allowed. */
export function formatInsufficientStock(stock: number, canSeeQuantities: boolean): string {
  if (!canSeeQuantities) return "Not enough stock for that quantity";
  return `Insufficient stock — only ${stock} unit${stock === 1 ? "" : "s"} available`;
}

/** The warning shown when a sale goes beyond the stock and the extra will be recorded as owed. */
export function formatBackorderWarning(stock: number, quantity: number, canSeeQuantities: boolean): string {
  if (!canSeeQuantities) return "More than the recorded stock. The extra will be recorded as owed.";
  const onHand = Math.max(0, stock);
  const held = onHand === 0 ? "Nothing in stock." : `Only ${onHand} in stock.`;
  return `${held} ${quantity - onHand} will be recorded as owed until stock is received.`;
}

/** How a delivery of `received` units settles `owed` units already sold before it arrived. */
export function describeOwedSettlement(owed: number, received: number, canSeeQuantities: boolean): string {
  if (!canSeeQuantities) {
    return "Some of this was already sold before the delivery and is taken off what goes on the shelf.";
  }
  const sold = `${owed} already sold before this delivery.`;
  if (received <= owed) return `${sold} All ${received} go to those sales; none go on the shelf.`;
  return `${sold} ${received - owed} will go on the shelf.`;
}
