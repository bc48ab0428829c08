/**
 * What the receive panel holds per order line while the user fills it in, and how it becomes the
 * receipt handed to `receivePurchaseOrder`.
 */
import {
  clampReceivedQuantity,
  getReceiveZeroCostItems,
  getReceiveZeroSellingPriceItems,
  outstandingBulkQuantity,
  type ReceiveLine,
} from "./line-arithmetic";
import type { PurchaseOrderItem, PurchaseOrderWithItems } from "./purchase-order-reads";

export interface ReceiveEntry {
  quantity: string;
  cost: string;
  sellingPrice: string;
  lotNumber: string;
  expiryDate: string;
}

/** Units in one bulk unit as the product is packed now, else as ordered. */
export function currentUnitsPerBulk(item: Pick<PurchaseOrderItem, "product_units_per_bulk" | "units_per_bulk">): number {
  return Number(item.product_units_per_bulk) || Number(item.units_per_bulk) || 1;
}

/**
 * The entries a panel opens with: each line's outstanding quantity; the lot and expiry stored on
 * an immediate purchase's line that has received nothing yet; its cost override as the cost.
 */
export function initialReceiveEntries(order: PurchaseOrderWithItems): Record<string, ReceiveEntry> {
  const immediate = order.type === "immediate";
  const entries: Record<string, ReceiveEntry> = {};
  for (const item of order.items) {
    const fresh = immediate && !(Number(item.quantity_received) > 0);
    entries[item.id] = {
      quantity: String(outstandingBulkQuantity(item)),
      cost: immediate && item.cost_price_override !== null && item.cost_price_override !== undefined ? String(item.cost_price_override) : "",
      sellingPrice: "",
      lotNumber: fresh ? (item.lot_number ?? "") : "",
      expiryDate: fresh ? (item.expiry_date ?? "") : "",
    };
  }
  return entries;
}

const orNull = (text: string) => (text.trim() === "" ? null : text.trim());

export function receiveLinesFromEntries(order: PurchaseOrderWithItems, entries: Readonly<Record<string, ReceiveEntry>>): ReceiveLine[] {
  return order.items.map((item) => {
    const entry = entries[item.id];
    return {
      po_item_id: item.id,
      product_id: item.product_id,
      quantity: clampReceivedQuantity(entry?.quantity ?? "", outstandingBulkQuantity(item)),
      cost_price: orNull(entry?.cost ?? ""),
      selling_price: orNull(entry?.sellingPrice ?? ""),
      lot_number: orNull(entry?.lotNumber ?? ""),
      expiry_date: orNull(entry?.expiryDate ?? ""),
      current_selling_price: item.current_selling_price,
    };
  });
}

export interface ReceiptReview {
  missingExpiry: boolean;
  zeroCostNames: string[];
  zeroSellingPriceNames: string[];
}

/** What the confirmation before receiving must point out; null when nothing. */
export function reviewReceipt(order: PurchaseOrderWithItems, lines: readonly ReceiveLine[]): ReceiptReview | null {
  const names = (found: readonly ReceiveLine[]) =>
    found.map((line) => order.items.find((item) => item.id === line.po_item_id)?.product_name ?? "Unknown product");
  const review = {
    missingExpiry: lines.some((line) => Number(line.quantity) > 0 && !line.expiry_date),
    zeroCostNames: names(getReceiveZeroCostItems(lines, order.items)),
    zeroSellingPriceNames: names(getReceiveZeroSellingPriceItems(lines, order.items)),
  };
  return review.missingExpiry || review.zeroCostNames.length > 0 || review.zeroSellingPriceNames.length > 0 ? review : null;
}
