/**
 * Receiving deliveries into stock. Each received line becomes a new batch, the `purchase` movement
 * that fills it, and the settlement of stock that sales took before it arrived, all in one
 * transaction with the line's received quantity and the order's status: a receipt lands whole or
 * not at all.
 *
 * The batch, movement and settlement ids of an order receipt follow from the line and the quantity
 * it had received before (`receiptRecordId`), so two tills receiving the same delivery write the
 * same rows, and receiving it twice on one till fails instead of doubling the stock.
 */
import { getCurrentUserId, transaction, type Tx } from "@/data/db";
import { insert, logAction, update } from "@/data/writes";
import { AUDIT_ACTIONS } from "@/foundation/audit/audit-actions";
import { roundMoney } from "@/foundation/money";
import { MOVEMENT_TYPES, receiptRecordId, settleBackordersOnReceipt } from "@/stock";
import { getImmediateUnitCost, immediateLineAmount, resolveBaseUnitCost, type PurchaseOrderLine, type ReceiveLine } from "./line-arithmetic";
import { applySellingPrice, expiryCalendarDate, orderLineValues, updatePurchaseOrderStatus, type PaymentStatus } from "./purchase-orders";
import { getPurchaseOrderById } from "./purchase-order-reads";
import { PURCHASE_ORDER_STATUS, storedSupplierId } from "./purchase-order-states";

export type ReceiveOutcome = "not_found" | "already_received" | "partially_received" | "received" | null;

export const PURCHASE_REFERENCE_TYPE = "purchase_order";
export const ORDER_RECEIVED_REASON = "Purchase order received";
export const IMMEDIATE_PURCHASE_REASON = "Immediate purchase received";

/** The first group of the order id in upper case: the batch number of a delivery without a lot. */
function orderIdGroup(orderId: string): string {
  return (orderId.split("-")[0] ?? "").toUpperCase();
}

const wholeOrZero = (value: unknown): number => {
  const number = Number(value);
  return Number.isFinite(number) ? number : 0;
};

interface Delivery {
  orderId: string;
  lineId: string;
  alreadyReceived: number;
  productId: string;
  baseUnits: number;
  baseCost: number;
  lotNumber: string | null | undefined;
  expiryDate: string | null | undefined;
  reason: string;
  /** Ids that follow from the line; random ones when false. */
  repeatable: boolean;
  performedBy: string | null;
  now: string;
}

/** Writes the delivered batch, its `purchase` movement and the settlement of owed stock. */
async function stockDelivery(delivery: Delivery, tx: Tx): Promise<void> {
  const { lineId, alreadyReceived, baseUnits, baseCost, now } = delivery;
  const batchId = await insert(
    "stock_batches",
    {
      id: delivery.repeatable ? receiptRecordId("po_receipt_batch", lineId, alreadyReceived) : undefined,
      product_id: delivery.productId,
      quantity: 0,
      cost_price: baseCost,
      batch_number: delivery.lotNumber?.trim() || orderIdGroup(delivery.orderId),
      expiry_date: expiryCalendarDate(delivery.expiryDate),
      created_at: now,
      is_active: 1,
    },
    { tx },
  );
  await insert(
    "stock_movements",
    {
      id: delivery.repeatable ? receiptRecordId("po_receipt_movement", lineId, alreadyReceived) : undefined,
      stock_batch_id: batchId,
      product_id: delivery.productId,
      movement_type: MOVEMENT_TYPES.purchase,
      quantity: baseUnits,
      unit_cost: baseCost,
      total_cost: roundMoney(baseCost * baseUnits),
      reference_type: PURCHASE_REFERENCE_TYPE,
      reference_id: delivery.orderId,
      reason: delivery.reason,
      performed_by: delivery.performedBy,
      movement_date: now,
      created_at: now,
    },
    { tx },
  );
  await settleBackordersOnReceipt(
    {
      poItemId: lineId,
      alreadyReceived,
      productId: delivery.productId,
      batchId,
      receivedUnits: baseUnits,
      unitCost: baseCost,
      purchaseOrderId: delivery.orderId,
      performedBy: delivery.performedBy,
      movementDate: now,
    },
    tx,
  );
}

/**
 * Receives what the receipt lines say (a line without one receives all it still lacks) and moves
 * the order to partially received or received. Answers null when nothing was received, though
 * new selling prices are applied even then.
 */
export function receivePurchaseOrder(orderId: string, receiptLines: readonly ReceiveLine[] = []): Promise<ReceiveOutcome> {
  return transaction(async (tx) => {
    // Read inside the transaction: a receipt that ran just before on this till is already counted.
    const order = await getPurchaseOrderById(orderId, tx);
    if (!order) return "not_found";
    if (order.status === PURCHASE_ORDER_STATUS.received) return "already_received";
    const performedBy = getCurrentUserId();
    const now = new Date().toISOString();
    let partial = false;
    let received = false;
    for (const line of order.items) {
      const receipt = receiptLines.find((entry) => entry.po_item_id === line.id);
      const already = Math.max(0, wholeOrZero(line.quantity_received));
      const outstanding = Math.max(0, wholeOrZero(line.bulk_quantity) - already);
      const asked = receipt?.quantity;
      const quantity = asked === null || asked === undefined ? outstanding : Math.min(outstanding, Math.max(0, Math.floor(wholeOrZero(asked))));
      if (quantity < outstanding) partial = true;
      if (quantity > 0) received = true;
      if (receipt) await applySellingPrice(line.product_id, receipt.selling_price, tx);
      if (quantity === 0) continue;

      const perBulk = wholeOrZero(line.product_units_per_bulk) || wholeOrZero(line.units_per_bulk) || 1;
      const baseUnits = quantity * perBulk;
      await stockDelivery(
        {
          orderId,
          lineId: line.id,
          alreadyReceived: already,
          productId: line.product_id,
          baseUnits,
          baseCost: resolveBaseUnitCost(receipt?.cost_price, line.unit_cost, perBulk),
          lotNumber: receipt?.lot_number,
          expiryDate: receipt?.expiry_date,
          reason: ORDER_RECEIVED_REASON,
          repeatable: true,
          performedBy,
          now,
        },
        tx,
      );
      await update(
        "purchase_order_items",
        line.id,
        { quantity_received: already + quantity, bulk_quantity: line.bulk_quantity, units_per_bulk: line.units_per_bulk },
        { tx },
      );
    }
    if (!received) return null;
    const status = partial ? PURCHASE_ORDER_STATUS.partiallyReceived : PURCHASE_ORDER_STATUS.received;
    await updatePurchaseOrderStatus(orderId, status, tx);
    await logAction(AUDIT_ACTIONS.RECEIVE_PO, "purchase_orders", orderId, { total_items: order.items.length, status }, null, null, null, tx);
    return status;
  });
}

/** Records an immediate purchase as bought and received at once, its stock in, and answers its id. */
export function createAndReceivePurchaseOrder(
  supplierId: string | null,
  notes: string | null,
  lines: readonly PurchaseOrderLine[],
  paymentStatus: PaymentStatus = "unpaid",
  amountPaid = 0,
  dueDate: string | null = null,
): Promise<string> {
  return transaction(async (tx) => {
    const now = new Date().toISOString();
    const performedBy = getCurrentUserId();
    const orderId = await insert(
      "purchase_orders",
      {
        supplier_id: storedSupplierId(supplierId),
        ordered_by: performedBy,
        order_date: now,
        created_at: now,
        received_at: now,
        status: PURCHASE_ORDER_STATUS.received,
        type: "immediate",
        payment_status: paymentStatus,
        amount_paid: amountPaid,
        due_date: dueDate,
        total_amount: roundMoney(lines.reduce((sum, line) => sum + roundMoney(immediateLineAmount(line)), 0)),
        notes,
      },
      { tx },
    );
    for (const line of lines) {
      const values = orderLineValues(orderId, line, Number(line.bulk_quantity) || 0);
      const lineId = await insert("purchase_order_items", values, { tx });
      const baseUnits = values.bulk_quantity * values.units_per_bulk;
      if (baseUnits > 0) {
        await stockDelivery(
          {
            orderId,
            lineId,
            alreadyReceived: 0,
            productId: line.product_id,
            baseUnits,
            baseCost: getImmediateUnitCost(line),
            lotNumber: line.lot_number,
            expiryDate: line.expiry_date,
            reason: IMMEDIATE_PURCHASE_REASON,
            repeatable: false,
            performedBy,
            now,
          },
          tx,
        );
      }
      if (line.reprice !== false) await applySellingPrice(line.product_id, line.selling_price, tx);
    }
    await logAction(AUDIT_ACTIONS.RECEIVE_PO, "purchase_orders", orderId, { total_items: lines.length }, null, null, null, tx);
    return orderId;
  });
}
