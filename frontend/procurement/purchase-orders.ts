/**
 * Purchase-order writes: create, edit, move between states, delete. Each runs in one transaction,
 * so a failed write leaves nothing. Saving an immediate purchase applies its new selling prices to
 * the products store-wide at once, inside the same transaction.
 */
import { getCurrentUserId, transaction, type Tx } from "@/data/db";
import { insert, softDelete, update } from "@/data/writes";
import { roundMoney } from "@/foundation/money";
import { immediateLineAmount, isGiven, clearImmediateOnlyFields, type Entered, type PurchaseOrderLine, type PurchaseOrderType } from "./line-arithmetic";
import { isEditablePurchaseOrderStatus, PURCHASE_ORDER_STATUS, storedSupplierId } from "./purchase-order-states";

export type PaymentStatus = "unpaid" | "partial" | "paid";

export const ORDER_ALREADY_RECEIVED_MESSAGE = "This order has already been received, so it can't be edited.";
export const PURCHASE_ORDER_NOT_FOUND_MESSAGE = "Purchase order not found";

/**
 * An expiry date as a calendar date: "YYYY-MM-DD" stays as it came, a value with a time becomes
 * its UTC date; nothing usable gives null.
 */
export function expiryCalendarDate(value: string | null | undefined): string | null {
  const text = value?.trim();
  if (!text) return null;
  if (/^\d{4}-\d{2}-\d{2}$/.test(text)) return text;
  const instant = new Date(text);
  return Number.isNaN(instant.getTime()) ? null : instant.toISOString().slice(0, 10);
}

/** A typed price or cost as stored: its number, else null. */
function storedAmount(value: Entered): number | null {
  if (!isGiven(value)) return null;
  const number = Number(value);
  return Number.isFinite(number) ? number : null;
}

function blankAsNull(value: string | null | undefined): string | null {
  const text = value?.trim();
  return text ? text : null;
}

/** The stored columns of one order line; `quantityReceived` is 0 for an order still to be received. */
export function orderLineValues(orderId: string, line: PurchaseOrderLine, quantityReceived = 0) {
  return {
    po_id: orderId,
    product_id: line.product_id,
    bulk_quantity: Number(line.bulk_quantity) || 0,
    units_per_bulk: Number(line.units_per_bulk) || 1,
    unit_cost: Number(line.unit_cost) || 0,
    subtotal: roundMoney(immediateLineAmount(line)),
    quantity_received: quantityReceived,
    selling_price: storedAmount(line.selling_price),
    cost_price_override: storedAmount(line.cost_price_override),
    lot_number: blankAsNull(line.lot_number),
    expiry_date: expiryCalendarDate(line.expiry_date),
  };
}

/** The lines as an order of this type stores them: a standard order keeps no immediate-only fields. */
function linesForType(lines: readonly PurchaseOrderLine[], type: PurchaseOrderType): PurchaseOrderLine[] {
  return type === "standard" ? clearImmediateOnlyFields(lines) : [...lines];
}

/** The order total: the sum of the lines' stored subtotals. */
function orderTotal(lines: readonly PurchaseOrderLine[]): number {
  return roundMoney(lines.reduce((sum, line) => sum + roundMoney(immediateLineAmount(line)), 0));
}

/** Sets the product's selling price to `price` (at least 0) unless it already is that. */
export async function applySellingPrice(productId: string, price: Entered, tx: Tx): Promise<boolean> {
  const wanted = storedAmount(price);
  if (wanted === null) return false;
  const [product] = await tx.query<{ selling_price: number | null }>("SELECT selling_price FROM products WHERE id = ?", [productId]);
  if (!product) return false;
  if (product.selling_price !== null && Number(product.selling_price) === wanted) return false;
  return update("products", productId, { selling_price: Math.max(0, wanted) }, { tx });
}

/** Applies the lines' new selling prices in order; a line marked as not repriced is left alone. */
async function applySellingPrices(lines: readonly PurchaseOrderLine[], tx: Tx): Promise<void> {
  for (const line of lines) {
    if (line.reprice === false) continue;
    await applySellingPrice(line.product_id, line.selling_price, tx);
  }
}

async function insertLines(orderId: string, lines: readonly PurchaseOrderLine[], tx: Tx): Promise<void> {
  for (const line of lines) await insert("purchase_order_items", orderLineValues(orderId, line), { tx });
}

export async function createPurchaseOrder(
  supplierId: string | null,
  notes: string | null,
  lines: readonly PurchaseOrderLine[],
  paymentStatus: PaymentStatus = "unpaid",
  amountPaid = 0,
  dueDate: string | null = null,
  type: PurchaseOrderType = "standard",
): Promise<string> {
  const stored = linesForType(lines, type);
  return transaction(async (tx) => {
    const now = new Date().toISOString();
    const orderId = await insert(
      "purchase_orders",
      {
        supplier_id: storedSupplierId(supplierId),
        ordered_by: getCurrentUserId(),
        order_date: now,
        created_at: now,
        status: PURCHASE_ORDER_STATUS.pending,
        type,
        payment_status: paymentStatus,
        amount_paid: amountPaid,
        due_date: dueDate,
        total_amount: orderTotal(stored),
        notes,
      },
      { tx },
    );
    await insertLines(orderId, stored, tx);
    await applySellingPrices(stored, tx);
    return orderId;
  });
}

/**
 * Rewrites an order that has received nothing: its lines afresh and its supplier, payment fields,
 * total and notes. Refused once anything has been received against it (here or on another till),
 * since rewriting the lines would erase that receipt.
 */
export async function updatePurchaseOrder(
  orderId: string,
  supplierId: string | null,
  notes: string | null,
  lines: readonly PurchaseOrderLine[],
  paymentStatus: PaymentStatus,
  amountPaid: number,
  dueDate: string | null,
): Promise<string> {
  return transaction(async (tx) => {
    const [order] = await tx.query<{ type: string | null; status: string | null }>("SELECT type, status FROM purchase_orders WHERE id = ?", [orderId]);
    if (!order) throw new Error(PURCHASE_ORDER_NOT_FOUND_MESSAGE);
    const live = await tx.query<{ id: string; quantity_received: unknown }>(
      "SELECT id, quantity_received FROM purchase_order_items WHERE po_id = ? AND _deleted = 0",
      [orderId],
    );
    if (!isEditablePurchaseOrderStatus(order.status) || live.some((line) => Number(line.quantity_received) > 0)) {
      throw new Error(ORDER_ALREADY_RECEIVED_MESSAGE);
    }
    const type: PurchaseOrderType = order.type === "immediate" ? "immediate" : "standard";
    const stored = linesForType(lines, type);
    for (const line of live) await softDelete("purchase_order_items", line.id, { tx });
    await update(
      "purchase_orders",
      orderId,
      { supplier_id: storedSupplierId(supplierId), payment_status: paymentStatus, amount_paid: amountPaid, due_date: dueDate, total_amount: orderTotal(stored), notes },
      { tx },
    );
    await insertLines(orderId, stored, tx);
    await applySellingPrices(stored, tx);
    return orderId;
  });
}

/** Sets the order's status; "received" also stamps when. In `tx` when given. */
export async function updatePurchaseOrderStatus(orderId: string, status: string, tx?: Tx): Promise<void> {
  const changes = status === PURCHASE_ORDER_STATUS.received ? { status, received_at: new Date().toISOString() } : { status };
  await update("purchase_orders", orderId, changes, { tx });
}

/** Soft-deletes the order's live lines, then the order. */
export function deletePurchaseOrder(orderId: string): Promise<void> {
  return transaction(async (tx) => {
    const lines = await tx.query<{ id: string }>("SELECT id FROM purchase_order_items WHERE po_id = ? AND _deleted = 0", [orderId]);
    for (const line of lines) await softDelete("purchase_order_items", line.id, { tx });
    await softDelete("purchase_orders", orderId, { tx });
  });
}
