/**
 * Returning a sale, wholly or in part: the refund of the chosen lines and services, and the one
 * transaction that records the return, restocks or writes off the units, marks the sale, recomputes
 * a reseller sale's markup and commission, reopens a dispensed prescription, lowers the customer's
 * debt and takes back loyalty points. Any failure leaves none of it.
 */
import { applyReturnToCreditAccount, reverseReturnLoyalty, revertPrescriptionDispense } from "@/customers";
import { generateId, transaction, type Row, type Tx } from "@/data/db";
import { insert, update } from "@/data/writes";
import { AUDIT_ACTIONS } from "@/foundation/audit/audit-actions";
import { calculateProportionalRefund, roundMoney } from "@/foundation/money";
import { hasPermission, useSessionStore } from "@/identity";
import { recordReturnDisposition } from "@/stock";
import { calculateResellerAmounts } from "./reseller-amounts";

export const NO_RETURN_USER_MESSAGE = "Cannot process a return without a signed-in user";
export const RETURN_PERMISSION_MESSAGE = "You don't have permission to process returns";
export const RETURN_PERMISSION = "void_refund_sales";

export const DISCARD_REASONS = ["Damaged / Broken", "Opened / Unsealed", "Expired / Degraded", "Defective"] as const;
export type DiscardReason = (typeof DISCARD_REASONS)[number];

/** The sale as a return reads it: its money, payment and reseller columns. */
export interface ReturnSale extends Row {
  id: string;
  subtotal: number | null;
  tax_amount: number | null;
  discount_total: number | null;
  discount_amount: number | null;
  total_amount: number | null;
  prescription_id?: string | null;
  payment_details?: string | null;
  is_reseller_sale?: number | null;
  markup_type?: string | null;
  reseller_commission_percentage?: number | null;
  reseller_commission_redeemed?: number | null;
  reseller_commission_redeemed_amount?: number | null;
  reseller_commission_claim_type?: string | null;
}

/** A product line of the sale with what earlier returns took back of it. */
export interface ReturnSaleLine {
  id: string;
  product_id: string;
  quantity: number;
  unit_price: number;
  list_price: number | null;
  cost_price?: number | null;
  stock_batch_id?: string | null;
  returned_quantity: number;
}

/** A product line chosen for return: how many units, and how many of them are discarded and why. */
export interface ReturnLineChoice {
  saleItemId: string;
  quantity: number;
  discardQuantity: number;
  discardReason: string;
}

/** A service line chosen for return. */
export interface ReturnServiceChoice {
  saleServiceId: string;
  quantity: number;
  unitPrice: number;
}

const num = (value: unknown) => Number(value ?? 0) || 0;

/** What is still returnable of a line or service. */
export const remainingQuantity = (line: { quantity: number; returned_quantity?: number | null }) =>
  Math.max(0, num(line.quantity) - num(line.returned_quantity));

/** The sale's discount: `discount_total`, else (only when that is missing) `discount_amount`. */
export function saleDiscount(sale: Pick<ReturnSale, "discount_total" | "discount_amount">): number {
  return sale.discount_total === null || sale.discount_total === undefined ? num(sale.discount_amount) : num(sale.discount_total);
}

/** The refund of the chosen items: their value plus their share of the tax, less their share of the discount. */
export function calculateReturnRefund(
  sale: ReturnSale,
  lines: ReadonlyArray<{ unitPrice: number; quantity: number }>,
  services: ReadonlyArray<{ unitPrice: number; quantity: number }>,
): number {
  let itemsSubtotal = 0;
  for (const line of [...lines, ...services]) itemsSubtotal += num(line.unitPrice) * num(line.quantity);
  return calculateProportionalRefund({
    itemsSubtotal,
    saleSubtotal: num(sale.subtotal),
    saleTaxAmount: num(sale.tax_amount),
    saleDiscountAmount: saleDiscount(sale),
  });
}

export interface ResellerReturnFields {
  reseller_markup_amount?: number;
  reseller_commission_amount?: number;
  reseller_commission_owed_back?: number;
}

/**
 * The reseller fields of the sale once the units returned now are gone from its lines. A sale that
 * is not a reseller sale, or whose lines lack a list price, keeps its fields. A commission already
 * paid out is not changed; what it now exceeds the new commission by is owed back.
 */
export function recomputeResellerAfterReturn(
  sale: ReturnSale,
  lines: readonly ReturnSaleLine[],
  returnedNow: ReadonlyMap<string, number>,
): ResellerReturnFields {
  if (num(sale.is_reseller_sale) !== 1) return {};
  if (lines.some((line) => line.list_price === null || line.list_price === undefined)) return {};
  const kept = lines.map((line) => ({
    unit_price: num(line.unit_price),
    original_unit_price: num(line.list_price),
    quantity: Math.max(0, remainingQuantity(line) - (returnedNow.get(line.id) ?? 0)),
  }));
  const markupType = sale.markup_type === "store" ? "store" : "reseller";
  const amounts = calculateResellerAmounts(kept, true, markupType, num(sale.reseller_commission_percentage));
  const redeemed = num(sale.reseller_commission_redeemed) === 1;
  const storeClaim = sale.reseller_commission_claim_type === "store_claim";
  if (redeemed && !storeClaim) {
    return {
      reseller_markup_amount: amounts.resellerMarkup,
      reseller_commission_owed_back: roundMoney(Math.max(0, num(sale.reseller_commission_redeemed_amount) - amounts.resellerCommissionAmount)),
    };
  }
  if (redeemed) return { reseller_markup_amount: amounts.resellerMarkup };
  return { reseller_markup_amount: amounts.resellerMarkup, reseller_commission_amount: amounts.resellerCommissionAmount };
}

/** Whether the sale's payment details mark it as a refill dispense; unreadable details do not. */
function isRefillSale(paymentDetails: string | null | undefined): boolean {
  try {
    const details: unknown = JSON.parse(paymentDetails ?? "");
    return typeof details === "object" && details !== null && (details as { is_refill?: unknown }).is_refill === true;
  } catch {
    return false;
  }
}

/** The sale's live service lines with how many of each are still returnable. */
async function servicesLeft(saleId: string, tx: Tx): Promise<Map<string, number>> {
  const rows = await tx.query<{ id: string; remaining: number | null }>(
    `SELECT ss.id, MAX(0, ss.quantity - COALESCE((SELECT SUM(rs.quantity) FROM return_services rs
         WHERE rs.sale_service_id = ss.id AND COALESCE(rs._deleted, 0) = 0), 0)) AS remaining
       FROM sale_services ss WHERE ss.sale_id = ? AND COALESCE(ss._deleted, 0) = 0`,
    [saleId],
  );
  return new Map(rows.map((row) => [row.id, num(row.remaining)]));
}

async function earlierRefunds(saleId: string, returnId: string, tx: Tx): Promise<number> {
  const [row] = await tx.query<{ refunded: number | null }>(
    "SELECT COALESCE(SUM(total_refunded), 0) AS refunded FROM returns WHERE sale_id = ? AND id <> ? AND (_deleted = 0 OR _deleted IS NULL)",
    [saleId, returnId],
  );
  return num(row?.refunded);
}

export interface ProcessedReturn {
  returnId: string;
  /** The refund recorded: never more than the sale has left to refund. */
  refund: number;
  fullyReturned: boolean;
}

/**
 * Records a return in one transaction, in this order: the return row, each line's row and its
 * stock, the services, the sale's status and reseller fields, the prescription, the customer's
 * credit and points. The refund never exceeds what the sale has left to refund, and the return
 * that completes the sale refunds exactly that remainder.
 */
export async function processSaleReturn(
  sale: ReturnSale,
  userId: string | null | undefined,
  reason: string,
  refund: number,
  itemsToReturn: readonly ReturnLineChoice[],
  saleItems: readonly ReturnSaleLine[],
  servicesToReturn: readonly ReturnServiceChoice[],
): Promise<ProcessedReturn> {
  if (!userId) throw new Error(NO_RETURN_USER_MESSAGE);
  const { user, permissionGroup } = useSessionStore.getState();
  if (!hasPermission(user, permissionGroup, RETURN_PERMISSION)) throw new Error(RETURN_PERMISSION_MESSAGE);

  const linesById = new Map(saleItems.map((line) => [line.id, line]));
  // Each chosen line at most what is left of it, its discards at most what it returns.
  const chosen = itemsToReturn.flatMap((choice) => {
    const line = linesById.get(choice.saleItemId);
    if (!line) return [];
    const quantity = Math.min(Math.max(0, Math.floor(num(choice.quantity))), remainingQuantity(line));
    if (quantity <= 0) return [];
    const discard = Math.max(0, Math.min(Math.floor(num(choice.discardQuantity)), quantity));
    return [{ line, quantity, discard, discardReason: choice.discardReason }];
  });
  const returnedNow = new Map(chosen.map((entry) => [entry.line.id, entry.quantity]));
  const returnId = generateId();
  const trimmedReason = reason.trim();

  return transaction(async (tx) => {
    const options = { correlationId: sale.id, tx };
    const [current] = await tx.query<ReturnSale>("SELECT * FROM sales WHERE id = ?", [sale.id]);
    if (!current) throw new Error("Sale not found");
    // Each chosen service at most what is left of it.
    const remainingServices = await servicesLeft(sale.id, tx);
    const services = servicesToReturn.flatMap((service) => {
      const quantity = Math.min(Math.max(0, num(service.quantity)), remainingServices.get(service.saleServiceId) ?? 0);
      return quantity > 0 ? [{ ...service, quantity }] : [];
    });
    const servicesDone = [...remainingServices].every(
      ([id, remaining]) => remaining - (services.find((service) => service.saleServiceId === id)?.quantity ?? 0) <= 0,
    );
    const fullyReturned =
      servicesDone && saleItems.every((line) => remainingQuantity(line) <= 0 || returnedNow.get(line.id) === remainingQuantity(line));
    const left = roundMoney(Math.max(0, num(current.total_amount) - (await earlierRefunds(sale.id, returnId, tx))));
    const refunded = fullyReturned ? left : Math.min(roundMoney(Math.max(0, refund)), left);

    await insert(
      "returns",
      { id: returnId, sale_id: sale.id, user_id: userId, reason, total_refunded: refunded, created_at: new Date().toISOString() },
      { ...options, action: AUDIT_ACTIONS.SALE_RETURN },
    );
    for (const { line, quantity, discard, discardReason } of chosen) {
      await insert(
        "return_items",
        {
          return_id: returnId,
          product_id: line.product_id,
          quantity,
          unit_price: num(line.unit_price),
          subtotal: roundMoney(num(line.unit_price) * quantity),
        },
        options,
      );
      await recordReturnDisposition(
        {
          saleItemId: line.id,
          productId: line.product_id,
          costPrice: num(line.cost_price),
          legacyStockBatchId: line.stock_batch_id ?? null,
          returnQuantity: quantity,
          discardQuantity: discard,
          discardReason,
          returnId,
          saleId: sale.id,
          performedBy: userId,
        },
        tx,
      );
    }
    for (const service of services) {
      await insert(
        "return_services",
        {
          return_id: returnId,
          sale_service_id: service.saleServiceId,
          quantity: num(service.quantity),
          refund_amount: roundMoney(num(service.unitPrice) * num(service.quantity)),
          reason: trimmedReason === "" ? null : reason,
        },
        options,
      );
    }

    await update(
      "sales",
      sale.id,
      { payment_status: fullyReturned ? "refunded" : "partially_refunded", ...recomputeResellerAfterReturn(current, saleItems, returnedNow) },
      options,
    );

    if (current.prescription_id && fullyReturned) {
      await revertPrescriptionDispense(current.prescription_id, isRefillSale(current.payment_details), options, sale.id);
    }
    await applyReturnToCreditAccount(sale.id, refunded, { correlationId: sale.id }, tx);
    await reverseReturnLoyalty(sale.id, returnId, { fullyReturned, correlationId: sale.id }, tx);
    return { returnId, refund: refunded, fullyReturned };
  });
}
