"use client";

/**
 * The till's payment state and "Process Payment": checks the input, commits the sale, then resets
 * the till and opens the receipt. Once the commit has returned, the sale is stored: whatever fails
 * afterwards is logged and named to the cashier, and the till is still cleared so that the same
 * sale is never charged twice.
 */
import { useCallback, useEffect, useRef, useState } from "react";
import { toast } from "sonner";
import { calculateEarnedPoints, isLoyaltyRedemptionError } from "@/customers";
import { logCrash } from "@/foundation/crash-log";
import { queryClient } from "@/foundation/query/query-client";
import { getStoredUser } from "@/foundation/storage/named-keys";
import {
  calculateMixedAmountPaid,
  calculateMixedChangeDue,
  type DiscountType,
  type PaymentSplit,
} from "@/foundation/money";
import type { CartLine, MarkupType, RedeemedReward } from "./cart-types";
import { parseTendered, validatePaymentInput, type CheckoutPaymentMethod } from "./payment-validation";
import { buildReceiptTransaction, receiptCashierName, type ReceiptCashier, type ReceiptTransaction } from "./receipt-transaction";
import { calculateResellerAmounts } from "./reseller-amounts";
import { commitSale, newTransactionNumber } from "./sale-commit";
import { useTillSettings } from "./till-settings";

export const PAYMENT_FAILED_MESSAGE = "Payment failed — nothing was saved and your cart is intact. Please try again.";
export const REWARD_REMOVED_SUFFIX = ". The reward has been removed - please try the sale again.";
export const SALE_COMPLETED_MESSAGE = "Transaction completed successfully!";

/** The cart as the checkout reads it (the result of `usePOSCart`). */
export interface CheckoutCart {
  cart: CartLine[];
  subtotal: number;
  tax: number;
  total: number;
  calculatedDiscount: number;
  discount: number;
  discountType: DiscountType;
  redeemedOption: RedeemedReward | null;
  isResellerSale: boolean;
  markupType: MarkupType | null;
  clearCart(): void;
  clearRedemption(): void;
}

/** The selected customer, a `customers` row. */
export interface CheckoutCustomer {
  id: string;
  first_name?: string | null;
  last_name?: string | null;
  phone?: string | null;
}

/** The prescription the cart is locked to. */
export interface DispensedPrescription {
  id: string;
  isRefill: boolean;
}

export interface PosCheckoutOptions {
  customer: CheckoutCustomer | null;
  clearCustomer(): void;
  prescription: DispensedPrescription | null;
  clearPrescription(): void;
}

type StoredCashier = ReceiptCashier & { id?: unknown };

function storedCashier(): { id: string | null; name: string } {
  const user = getStoredUser<StoredCashier>();
  return { id: typeof user?.id === "string" && user.id !== "" ? user.id : null, name: receiptCashierName(user) };
}

/** The till's product list and recent sales read again, after a sale or a return. */
export async function refreshTillLists(): Promise<void> {
  await Promise.all([
    queryClient.invalidateQueries({ queryKey: ["posProducts"] }),
    queryClient.invalidateQueries({ queryKey: ["recentSales"] }),
  ]);
}

function receiptPayment(
  method: CheckoutPaymentMethod,
  tenderedText: string,
  total: number,
  splits: PaymentSplit[],
): Pick<ReceiptTransaction, "paymentMethod" | "amountPaid" | "change" | "paymentSplits"> {
  const tendered = parseTendered(tenderedText) ?? 0;
  switch (method) {
    case "cash":
      return { paymentMethod: method, amountPaid: tendered, change: Math.max(0, tendered - total) };
    case "mixed":
      return {
        paymentMethod: method,
        amountPaid: calculateMixedAmountPaid(splits),
        change: calculateMixedChangeDue(splits, total),
        paymentSplits: splits,
      };
    case "credit":
      return { paymentMethod: method, amountPaid: 0, change: 0 };
    default:
      return { paymentMethod: method, amountPaid: total, change: 0 };
  }
}

interface AfterCommitStep {
  /** How the cashier is told this step failed: "Sale saved (TXN-…), but " + this + ".". */
  failure: string;
  run(): unknown;
}

/** Runs every step even when one fails; answers the first failure's wording, or null. */
async function runAfterCommit(steps: AfterCommitStep[]): Promise<string | null> {
  let firstFailure: string | null = null;
  for (const step of steps) {
    try {
      await step.run();
    } catch (error) {
      void logCrash(error, false, { area: "pos-after-sale", step: step.failure });
      firstFailure ??= step.failure;
    }
  }
  return firstFailure;
}

export function usePosCheckout(cart: CheckoutCart, options: PosCheckoutOptions) {
  const settings = useTillSettings();
  const [paymentMethod, setPaymentMethod] = useState<CheckoutPaymentMethod>("cash");
  const [amountPaid, setAmountPaid] = useState("");
  const [selectedAccountId, setSelectedAccountId] = useState("");
  const [paymentSplits, setPaymentSplits] = useState<PaymentSplit[]>([]);
  const [saleNote, setSaleNote] = useState("");
  const [processingPayment, setProcessingPayment] = useState(false);
  const [completedTransaction, setCompletedTransaction] = useState<ReceiptTransaction | null>(null);
  const [paymentDialogOpen, setPaymentDialogOpen] = useState(false);
  const [receiptDialogOpen, setReceiptDialogOpen] = useState(false);
  // Set before the first await, so a second press while the first is running does nothing.
  const guard = useRef(false);
  // The handler reads the latest render's values, whichever render it was made in.
  const latest = useRef({ cart, options, settings, paymentMethod, amountPaid, selectedAccountId, paymentSplits, saleNote });
  latest.current = { cart, options, settings, paymentMethod, amountPaid, selectedAccountId, paymentSplits, saleNote };

  const resetPaymentInput = useCallback(() => {
    setPaymentMethod("cash");
    setAmountPaid("");
    setSelectedAccountId("");
    setPaymentSplits([]);
    setSaleNote("");
  }, []);

  const cartIsEmpty = cart.cart.length === 0;
  useEffect(() => {
    if (cartIsEmpty) resetPaymentInput();
  }, [cartIsEmpty, resetPaymentInput]);

  const handlePayment = useCallback(async () => {
    if (guard.current) return;
    guard.current = true;
    try {
      const { cart: till, options: page, settings: store, ...payment } = latest.current;
      const error = validatePaymentInput(
        payment.paymentMethod,
        store.requireSaleNotes,
        payment.saleNote,
        payment.amountPaid,
        till.total,
        payment.paymentSplits,
        store.requirePaymentAccount,
        payment.selectedAccountId,
        till.isResellerSale,
        till.markupType,
        page.customer !== null,
      );
      if (error) {
        toast.error(error);
        return;
      }
      setProcessingPayment(true);

      const cashier = storedCashier();
      const transactionNumber = newTransactionNumber();
      let saleId: string;
      try {
        const earnedPoints = await calculateEarnedPoints(page.customer, store.loyaltyProgramEnabled, till.total, store.loyaltyPointsPerCurrency);
        const reseller = calculateResellerAmounts(till.cart, till.isResellerSale, till.markupType, store.resellerCommissionPercentage);
        saleId = await commitSale({
          cart: till.cart,
          subtotal: till.subtotal,
          tax: till.tax,
          total: till.total,
          discountAmount: till.calculatedDiscount,
          discount: till.discount,
          discountType: till.discountType,
          redeemedOption: till.redeemedOption,
          customer: page.customer,
          loyaltyOn: store.loyaltyProgramEnabled,
          isResellerSale: till.isResellerSale,
          markupType: till.markupType,
          commissionPercentage: store.resellerCommissionPercentage,
          resellerMarkup: reseller.resellerMarkup,
          commissionAmount: reseller.resellerCommissionAmount,
          method: payment.paymentMethod,
          tendered: payment.amountPaid,
          splits: payment.paymentSplits,
          accountId: payment.selectedAccountId || null,
          note: payment.saleNote,
          prescriptionId: page.prescription?.id ?? null,
          isRefill: page.prescription?.isRefill ?? false,
          cashierId: cashier.id,
          transactionNumber,
          earnedPoints,
          recordShortfallAsOwed: store.allowSaleWithoutStock,
        });
      } catch (failure) {
        console.error("Payment failed", failure);
        if (isLoyaltyRedemptionError(failure)) {
          till.clearRedemption();
          toast.error(failure.message + REWARD_REMOVED_SUFFIX);
        } else {
          void logCrash(failure, false, { area: "pos-payment" });
          toast.error(PAYMENT_FAILED_MESSAGE);
        }
        return;
      }

      // The sale is stored from here on.
      let receipt: ReceiptTransaction | null = null;
      const failure = await runAfterCommit([
        { failure: "the till's lists could not be refreshed", run: refreshTillLists },
        {
          failure: "the receipt could not be prepared",
          run: () => {
            const built = buildReceiptTransaction(till.cart, till.subtotal, till.tax, till.calculatedDiscount, till.total, page.customer, cashier.name);
            receipt = {
              ...built,
              id: saleId,
              ...receiptPayment(payment.paymentMethod, payment.amountPaid, till.total, payment.paymentSplits),
            };
          },
        },
        { failure: "the cart could not be cleared", run: () => till.clearCart() },
        { failure: "the customer could not be cleared", run: () => page.clearCustomer() },
        { failure: "the prescription could not be released", run: () => page.clearPrescription() },
        { failure: "the payment details could not be cleared", run: resetPaymentInput },
        { failure: "the till's lists could not be refreshed", run: refreshTillLists },
        {
          failure: "the receipt could not be shown",
          run: () => {
            setPaymentDialogOpen(false);
            if (!receipt) return;
            setCompletedTransaction(receipt);
            setReceiptDialogOpen(true);
          },
        },
      ]);
      try {
        if (failure) toast.warning(`Sale saved (${transactionNumber}), but ${failure}.`);
        else toast.success(SALE_COMPLETED_MESSAGE);
      } catch (error) {
        void logCrash(error, false, { area: "pos-after-sale", step: "the message could not be shown" });
      }
    } finally {
      setProcessingPayment(false);
      guard.current = false;
    }
  }, [resetPaymentInput]);

  return {
    paymentMethod,
    setPaymentMethod,
    amountPaid,
    setAmountPaid,
    selectedAccountId,
    setSelectedAccountId,
    paymentSplits,
    setPaymentSplits,
    saleNote,
    setSaleNote,
    processingPayment,
    /** The text of "Process Payment" while a commit runs. */
    processLabel: processingPayment ? "Processing..." : "Process Payment",
    completedTransaction,
    paymentDialogOpen,
    setPaymentDialogOpen,
    receiptDialogOpen,
    setReceiptDialogOpen,
    handlePayment,
  };
}
