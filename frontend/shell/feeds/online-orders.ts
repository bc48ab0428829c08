/**
 * Online orders of the store's web shop: the answer read, the stock check before fulfilling, and the
 * fulfilment itself: a local sale "ONL-<order id>" that takes stock like a till sale, then the
 * cloud told. The sale's number makes a repeat after a failed cloud call only repeat that call.
 */
import { generateId, transaction, type Tx } from "@/data/db";
import { insert } from "@/data/writes";
import { getLastPurchaseCost } from "@/catalog/product-reads";
import { getBatchesForProduct, sellableBatches } from "@/stock/batches";
import { recordSaleItemStock } from "@/stock/sale-stock";
import { apiClient } from "@/sync/api-client";

export interface OnlineOrderItem {
  id: string;
  product_id: string;
  product?: { name?: string | null } | null;
  quantity: number;
  unit_price: number;
  subtotal: number;
}

export interface OnlineOrder {
  id: string;
  customer_name: string | null;
  customer_phone: string | null;
  customer_address: string | null;
  created_at: string | null;
  order_status: string;
  payment_method: string | null;
  total_amount: number;
  items: OnlineOrderItem[];
}

export interface StockGap {
  productId: string;
  productName: string;
  requested: number;
  available: number;
}

const num = (value: unknown) => (Number.isFinite(Number(value)) ? Number(value) : 0);

/** The answer's orders; none counts as empty. */
export function readOnlineOrders(answer: unknown): OnlineOrder[] {
  const orders = answer && typeof answer === "object" ? (answer as { orders?: unknown }).orders : null;
  return Array.isArray(orders) ? (orders.filter((order) => order && typeof order === "object" && typeof order.id === "string") as OnlineOrder[]) : [];
}

export const onlineOrderTransactionNumber = (orderId: string) => `ONL-${orderId}`;

/** The items the product's sellable batches cannot cover, each with what they hold. */
export async function findStockGaps(order: OnlineOrder): Promise<StockGap[]> {
  const gaps: StockGap[] = [];
  for (const item of order.items ?? []) {
    const batches = await getBatchesForProduct(item.product_id);
    const available = batches.reduce((sum, batch) => sum + Math.max(0, num(batch.quantity)), 0);
    const requested = num(item.quantity);
    if (available < requested) gaps.push({ productId: item.product_id, productName: item.product?.name || "Unknown product", requested, available });
  }
  return gaps;
}

/** The quantity-weighted cost of the sellable batches (a missing cost as 0), else `fallback`. */
async function lineCost(productId: string, fallback: number, tx: Tx): Promise<number> {
  const batches = await sellableBatches(productId, "whole", tx);
  const held = batches.reduce((sum, batch) => sum + num(batch.quantity), 0);
  if (held > 0) return batches.reduce((sum, batch) => sum + num(batch.quantity) * num(batch.cost_price), 0) / held;
  return fallback;
}

export interface FulfilmentContext {
  storeId: string;
  cashierId: string | null;
  /** The store's `allow_sale_without_stock` is 1. */
  recordShortfallAsOwed: boolean;
}

/** Records the order's sale unless one exists; answers whether it wrote one. */
export async function recordOnlineOrderSale(order: OnlineOrder, context: FulfilmentContext): Promise<boolean> {
  const transactionNumber = onlineOrderTransactionNumber(order.id);
  const lastCosts = new Map<string, number>();
  for (const item of order.items ?? []) if (!lastCosts.has(item.product_id)) lastCosts.set(item.product_id, await getLastPurchaseCost(item.product_id));
  return transaction(async (tx) => {
    const existing = await tx.query("SELECT 1 FROM sales WHERE transaction_number = ? LIMIT 1", [transactionNumber]);
    if (existing.length > 0) return false;
    // Every row of the sale carries its id as correlation, as a till sale's rows do.
    const saleId = generateId();
    const options = { correlationId: saleId, tx };
    const total = num(order.total_amount);
    await insert(
      "sales",
      {
        id: saleId,
        store_id: context.storeId,
        transaction_number: transactionNumber,
        subtotal: total,
        total_amount: total,
        amount_paid: total,
        change_given: 0,
        payment_method: order.payment_method ?? "online",
        payment_status: "completed",
        user_id: context.cashierId,
        notes: order.customer_name ? `Online order - ${order.customer_name}` : "Online order",
      },
      options,
    );
    for (const item of order.items ?? []) {
      await recordSaleItemStock(
        {
          saleId,
          productId: item.product_id,
          quantity: num(item.quantity),
          unitPrice: num(item.unit_price),
          costPrice: await lineCost(item.product_id, lastCosts.get(item.product_id) ?? 0, tx),
          subtotal: num(item.subtotal),
          cashierId: context.cashierId,
          correlationId: saleId,
          recordShortfallAsOwed: context.recordShortfallAsOwed,
        },
        tx,
      );
    }
    return true;
  });
}

/** The sale (once), then the cloud's fulfilment. Throws the cloud's or the database's error. */
export async function fulfilOnlineOrder(order: OnlineOrder, context: FulfilmentContext): Promise<void> {
  await recordOnlineOrderSale(order, context);
  await apiClient.fulfillOnlineOrder(order.id);
}
