/**
 * How an order is named on every screen and in every file name: its own number when it has one,
 * else "PO-" and the first group of its id (the text before the first "-") in upper case.
 */
export function purchaseOrderNumber(order: { id: string; order_number?: string | null }): string {
  const own = order.order_number?.trim();
  if (own) return own;
  return `PO-${(order.id.split("-")[0] ?? "").toUpperCase()}`;
}
