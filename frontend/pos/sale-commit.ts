/**
 * The sale commit: one database transaction that writes the `sales` row, its service lines, each
 * product line through stock control, the customer's credit balance, the loyalty points and the
 * prescription step, or nothing at all. Every row carries the sale id as its correlation id.
 */
import { dispensePrescriptionRefill, getCustomerBalance, applySaleLoyalty, updatePrescriptionStatus } from "@/customers";
import { generateId, generateShortId, transaction, type Tx } from "@/data/db";
import { insert, update } from "@/data/writes";
import { recordSaleItemStock } from "@/stock";
import {
  calculateCreditSplitPortion,
  calculateMixedAmountPaid,
  calculateMixedChangeDue,
  calculateSalePaymentStatus,
  calculateTaxPercentage,
  roundMoney,
  type DiscountType,
  type PaymentSplit,
} from "@/foundation/money";
import { isServiceLine, lineProductId, type CartLine, type MarkupType, type RedeemedReward } from "./cart-types";
import { CREDIT_NEEDS_CUSTOMER_MESSAGE, parseTendered, usesCredit, type CheckoutPaymentMethod } from "./payment-validation";

export interface SaleCommitInput {
  cart: readonly CartLine[];
  subtotal: number;
  tax: number;
  total: number;
  /** The discount amount taken off. */
  discountAmount: number;
  /** The discount as entered: an amount, or a percentage. */
  discount: number;
  discountType: DiscountType;
  redeemedOption: RedeemedReward | null;
  customer: { id: string } | null;
  loyaltyOn: boolean;
  isResellerSale: boolean;
  markupType: MarkupType | null;
  commissionPercentage: number;
  resellerMarkup: number;
  commissionAmount: number;
  method: CheckoutPaymentMethod;
  /** The cash tendered as typed. */
  tendered: string;
  splits: readonly PaymentSplit[];
  accountId: string | null;
  note: string;
  prescriptionId: string | null;
  isRefill: boolean;
  cashierId: string | null;
  transactionNumber: string;
  earnedPoints: number;
  /** The store sells without stock: units beyond the shelf are recorded as owed. */
  recordShortfallAsOwed: boolean;
}

/** A fresh sale number: "TXN-" and 12 upper-case hexadecimal digits. */
export function newTransactionNumber(): string {
  return `TXN-${generateShortId()}`;
}

const needsAccount = (method: string) => method === "card" || method === "transfer";

function amountPaid(input: SaleCommitInput, tendered: number): number {
  switch (input.method) {
    case "cash":
      return roundMoney(tendered);
    case "mixed":
      return calculateMixedAmountPaid(input.splits);
    case "credit":
      return 0;
    default:
      return input.total;
  }
}

function changeGiven(input: SaleCommitInput, tendered: number): number {
  if (input.method === "cash") return roundMoney(Math.max(0, tendered - input.total));
  if (input.method === "mixed") return calculateMixedChangeDue(input.splits, input.total);
  return 0;
}

const spotLines = (cart: readonly CartLine[]) => cart.filter((line) => !isServiceLine(line) && line.is_spot_sourced);

function paymentDetails(input: SaleCommitInput): string {
  const details: Record<string, unknown> = {
    splits:
      input.method === "mixed"
        ? input.splits.map((split) => ({ method: split.method, amount: split.amount, ...(split.accountId ? { accountId: split.accountId } : {}) }))
        : [],
    accountId: needsAccount(input.method) ? input.accountId || null : null,
  };
  if (input.prescriptionId && input.isRefill) details.is_refill = true;
  const spot = spotLines(input.cart);
  if (spot.length > 0) {
    details.spot_sourcing = spot.map((line) => ({
      product_id: lineProductId(line),
      product_name: line.name,
      quantity: line.quantity,
      unit_cost: line.sourcing_cost ?? line.cost_price ?? 0,
      payment_source: line.sourcing_payment_source ?? "cash_drawer",
      partner: line.sourcing_partner || null,
    }));
  }
  return JSON.stringify(details);
}

function saleNotes(input: SaleCommitInput): string {
  const note = input.note.trim() || "POS Sale";
  const spot = spotLines(input.cart);
  if (spot.length === 0) return note;
  return `${note} [Spot Sourced: ${spot.map((line) => `${line.quantity}x ${line.name}`).join(", ")}]`;
}

/** What goes on the customer's account: the whole total on credit, the credit splits of a mixed sale. */
function creditPortion(input: SaleCommitInput): number {
  if (input.method === "credit") return input.total;
  if (input.method !== "mixed") return 0;
  return calculateCreditSplitPortion(input.splits, input.total);
}

async function raiseCustomerBalance(customerId: string, amount: number, correlationId: string, tx: Tx): Promise<void> {
  const [account] = await getCustomerBalance(customerId, tx);
  const raised = await update(
    "customers",
    customerId,
    { outstanding_balance: roundMoney((account?.balance ?? 0) + amount) },
    { correlationId, tx },
  );
  // A debt recorded against no customer would be lost: refuse the whole sale instead.
  if (!raised) throw new Error("The selected customer could not be found");
}

/** Writes the sale in one transaction and answers its id; any failure leaves nothing behind. */
export async function commitSale(input: SaleCommitInput): Promise<string> {
  if (!input.customer && usesCredit(input.method, input.splits)) throw new Error(CREDIT_NEEDS_CUSTOMER_MESSAGE);
  const saleId = generateId();
  const tendered = parseTendered(input.tendered) ?? 0;
  const now = new Date().toISOString();
  const reseller = input.isResellerSale;
  const storeClaim = reseller && input.markupType === "store";
  const customer = input.customer;

  return transaction(async (tx) => {
    const options = { correlationId: saleId, tx };
    await insert(
      "sales",
      {
        id: saleId,
        transaction_number: input.transactionNumber,
        customer_id: customer?.id ?? null,
        user_id: input.cashierId,
        subtotal: input.subtotal,
        discount_total: input.discountAmount,
        discount_amount: input.discount,
        discount_percentage: input.discountType === "percentage" ? input.discount : 0,
        discount_type: input.discountType,
        tax_amount: input.tax,
        tax_percentage: calculateTaxPercentage(input.tax, input.subtotal),
        total_amount: input.total,
        amount_paid: amountPaid(input, tendered),
        change_given: changeGiven(input, tendered),
        points_earned: input.earnedPoints || 0,
        points_redeemed: customer && input.loyaltyOn && input.redeemedOption ? input.redeemedOption.pointsCost : 0,
        payment_method: input.method,
        payment_status: calculateSalePaymentStatus(input.method, input.splits),
        payment_details: paymentDetails(input),
        transaction_date: now,
        receipt_printed: 0,
        notes: saleNotes(input),
        prescription_id: input.prescriptionId,
        is_reseller_sale: reseller ? 1 : 0,
        // Written out as null: the column's default would mark an ordinary sale as a reseller one.
        markup_type: reseller ? input.markupType : null,
        reseller_commission_percentage: reseller ? input.commissionPercentage || 0 : 0,
        reseller_commission_amount: input.commissionAmount,
        reseller_markup_amount: input.resellerMarkup,
        ...(storeClaim
          ? {
              reseller_commission_redeemed: 1,
              reseller_commission_redeemed_amount: 0,
              reseller_commission_claim_type: "store_claim",
              reseller_commission_redeemed_at: now,
              reseller_commission_redeemed_by: input.cashierId,
            }
          : {}),
      },
      options,
    );

    for (const line of input.cart) {
      if (isServiceLine(line)) {
        await insert(
          "sale_services",
          {
            sale_id: saleId,
            service_id: line.id,
            service_name: line.name,
            quantity: line.quantity,
            unit_price: line.unit_price,
            total_price: line.subtotal,
            notes: null,
          },
          options,
        );
        continue;
      }
      const common = {
        saleId,
        productId: lineProductId(line),
        quantity: line.quantity,
        unitPrice: line.unit_price,
        listPrice: line.original_unit_price,
        subtotal: line.subtotal,
        cashierId: input.cashierId,
        correlationId: saleId,
      };
      if (line.is_spot_sourced) {
        await recordSaleItemStock({
          ...common,
          costPrice: line.sourcing_cost ?? line.cost_price ?? 0,
          recordShortfallAsOwed: false,
          isSpotSourced: true,
        }, tx);
      } else {
        await recordSaleItemStock({ ...common, costPrice: line.cost_price ?? 0, recordShortfallAsOwed: input.recordShortfallAsOwed }, tx);
      }
    }

    if (customer) {
      const credit = creditPortion(input);
      if (credit > 0) await raiseCustomerBalance(customer.id, credit, saleId, tx);
    }

    await applySaleLoyalty(customer, input.loyaltyOn, input.earnedPoints, input.redeemedOption, saleId, saleId, tx);

    if (input.prescriptionId) {
      if (input.isRefill) await dispensePrescriptionRefill(input.prescriptionId, options, saleId);
      else await updatePrescriptionStatus(input.prescriptionId, "completed", options);
    }
    return saleId;
  });
}
