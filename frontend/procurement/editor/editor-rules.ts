/**
 * The order editor's rules that are not drawing: the payment status a type starts with, what a
 * save stores as paid, the margin of a new selling price, and the editor's state loaded from an
 * order being edited.
 */
import { getValidatedAmountPaid, type PurchaseOrderLine, type PurchaseOrderType } from "../line-arithmetic";
import type { PaymentStatus } from "../purchase-orders";
import type { PurchaseOrderWithItems } from "../purchase-order-reads";
import { SELF_PURCHASE_VENDOR_ID } from "../purchase-order-states";

export const PAYMENT_STATUS_OPTIONS: readonly { value: PaymentStatus; label: string }[] = [
  { value: "unpaid", label: "Unpaid (Full Credit)" },
  { value: "partial", label: "Partial Payment" },
  { value: "paid", label: "Fully Paid" },
];

/** Until the user picks a payment status, an immediate purchase is paid and an order is on credit. */
export function paymentStatusForType(type: PurchaseOrderType): PaymentStatus {
  return type === "immediate" ? "paid" : "unpaid";
}

/** What a save stores as paid: nothing on credit, the total when paid, the typed amount (capped) when partial. */
export function amountPaidToStore(status: PaymentStatus, typed: string, total: number): number {
  if (status === "paid") return total;
  if (status === "partial") return getValidatedAmountPaid(typed, total);
  return 0;
}

/** "12.50%" of the price left after the cost; null when the price is 0 or less (sold below cost). */
export function marginPercent(price: number, cost: number): string | null {
  if (!(price > 0)) return null;
  return `${(((price - cost) / price) * 100).toFixed(2)}%`;
}

/** An editor line: the order line with its typed immediate fields as text. */
export type EditorLine = PurchaseOrderLine & { key: string };

export interface LoadedOrder {
  type: PurchaseOrderType;
  vendorId: string;
  notes: string;
  lines: EditorLine[];
  /** Each line's selling price as loaded, by line id. */
  loadedPrices: Record<string, string>;
  paymentStatus: PaymentStatus;
  amountPaid: string;
  dueDate: string;
}

const asText = (value: unknown) => (value === null || value === undefined ? "" : String(value));

/**
 * The editor's state for an order being edited. An immediate purchase's lines show the products'
 * current selling prices (what saving would keep); an order's lines their stored ones.
 */
export function loadOrderIntoEditor(order: PurchaseOrderWithItems): LoadedOrder {
  const type: PurchaseOrderType = order.type === "immediate" ? "immediate" : "standard";
  const lines = order.items.map<EditorLine>((item) => ({
    ...item,
    key: item.id,
    selling_price: asText(type === "immediate" ? (item.current_selling_price ?? item.selling_price) : item.selling_price),
    cost_price_override: asText(item.cost_price_override),
    lot_number: item.lot_number ?? "",
    expiry_date: item.expiry_date ?? "",
  }));
  const payment = order.payment_status === "paid" || order.payment_status === "partial" ? order.payment_status : "unpaid";
  return {
    type,
    vendorId: order.supplier_id ?? SELF_PURCHASE_VENDOR_ID,
    notes: order.notes ?? "",
    lines,
    loadedPrices: Object.fromEntries(lines.map((line) => [line.key, asText(line.selling_price)])),
    paymentStatus: payment,
    amountPaid: asText(order.amount_paid),
    dueDate: order.due_date ?? "",
  };
}
