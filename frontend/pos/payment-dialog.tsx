"use client";

/**
 * The payment dialog: method, cash tendered with change and quick amounts, the account that
 * received a card or transfer payment, mixed-payment splits and the sale note. "Process Payment"
 * hands over to the checkout's `handlePayment`. The dialog stays mounted while closed, so the
 * amount it last filled in itself survives closing and reopening.
 */
import { useCallback, useEffect, useRef, type Dispatch, type SetStateAction } from "react";
import { formatCurrency } from "@/foundation/format/currency";
import { calculateCashShortfall, type PaymentSplit } from "@/foundation/money";
import {
  Button,
  Dialog,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogTitle,
  Input,
  Label,
  Textarea,
} from "@/foundation/ui";
import { splitsAfterTotalChange, tenderedAfterTotalChange, tenderedWhileOpen, type OwnFill } from "./payment-amount-sync";
import { PaymentAccountSelect } from "./payment-account-select";
import { PaymentMethodPicker, PAYMENT_METHOD_LABELS } from "./payment-method-picker";
import { isAccountMethod, isAccountValidForMethod, type AccountMethod, type PaymentAccount } from "./payment-methods";
import { parseTendered, type CheckoutPaymentMethod } from "./payment-validation";
import { QuickCashButtons } from "./quick-cash-buttons";
import { SplitPaymentEditor } from "./split-payment-editor";
import { useDefaultPaymentAccounts, validDefaultAccount } from "./use-default-payment-accounts";

/** The payment state of the checkout (`usePosCheckout`) the dialog edits. */
export interface PaymentDialogState {
  paymentMethod: CheckoutPaymentMethod;
  setPaymentMethod(method: CheckoutPaymentMethod): void;
  amountPaid: string;
  setAmountPaid(text: string): void;
  selectedAccountId: string;
  setSelectedAccountId(id: string): void;
  paymentSplits: PaymentSplit[];
  setPaymentSplits: Dispatch<SetStateAction<PaymentSplit[]>> | ((splits: PaymentSplit[]) => void);
  saleNote: string;
  setSaleNote(note: string): void;
  processingPayment: boolean;
  handlePayment(): unknown;
}

export interface PaymentDialogProps extends PaymentDialogState {
  open: boolean;
  onOpenChange(open: boolean): void;
  total: number;
  hasCustomer: boolean;
  /** The store's currency code; the active currency when not given. */
  currency?: string | null;
  requirePaymentAccount: boolean;
  requireSaleNotes: boolean;
  /** `parseEnabledPaymentMethods` of the store's column. */
  enabledMethods: readonly string[];
  accounts: readonly PaymentAccount[];
  /** The store the device defaults are kept for. */
  storeId: string | null;
}

const required = (label: string, on: boolean) => (on ? `${label} *` : label);

export function PaymentDialog(props: PaymentDialogProps) {
  const { open, onOpenChange, total, hasCustomer, currency, requirePaymentAccount, requireSaleNotes, enabledMethods, accounts, storeId } = props;
  const { paymentMethod, setPaymentMethod, amountPaid, setAmountPaid, selectedAccountId, setSelectedAccountId } = props;
  const { paymentSplits, setPaymentSplits, saleNote, setSaleNote, processingPayment, handlePayment } = props;
  const format = useCallback((amount: number) => formatCurrency(amount, currency), [currency]);
  const { defaults, setDefaultAccount, clearDefaultAccount } = useDefaultPaymentAccounts();

  const lastFill = useRef<OwnFill | null>(null);
  const previousTotal = useRef(total);
  useEffect(() => {
    const before = previousTotal.current;
    previousTotal.current = total;
    let next = tenderedAfterTotalChange(amountPaid, before, total);
    if (next !== null) lastFill.current = { amount: next, total };
    const splits = splitsAfterTotalChange(paymentSplits, before, total);
    if (splits) setPaymentSplits(splits);
    if (open) {
      const whileOpen = tenderedWhileOpen(next ?? amountPaid, total, lastFill.current);
      lastFill.current = whileOpen.fill;
      next = whileOpen.next ?? next;
    }
    if (next !== null && next !== amountPaid) setAmountPaid(next);
    // The splits are read, not watched: only the total moves them.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [open, paymentMethod, total, amountPaid, setAmountPaid]);

  const fillIn = (amount: number) => {
    const text = String(amount);
    lastFill.current = { amount: text, total };
    setAmountPaid(text);
  };

  const defaultFor = useCallback(
    (method: AccountMethod) => validDefaultAccount(defaults, storeId, method, accounts)?.id,
    [defaults, storeId, accounts],
  );
  // The device default is taken; failing one, an account chosen for the other method (a card
  // terminal kept after switching to transfer) is dropped, so money is never booked to it.
  const selectedFits = accounts.some((account) => account.id === selectedAccountId && isAccountMethod(paymentMethod) && isAccountValidForMethod(account, paymentMethod));
  useEffect(() => {
    if (!open || !isAccountMethod(paymentMethod)) return;
    const chosen = defaultFor(paymentMethod);
    if (chosen) setSelectedAccountId(chosen);
    else if (selectedAccountId !== "" && accounts.length > 0 && !selectedFits) setSelectedAccountId("");
    // Only on opening and on a change of method, accounts or defaults: the cashier's own choice stays.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [open, paymentMethod, defaultFor, setSelectedAccountId]);

  const tendered = parseTendered(amountPaid) ?? 0;
  const shortfall = calculateCashShortfall(tendered, total);
  const accountMethod = isAccountMethod(paymentMethod) ? paymentMethod : null;
  const chosenIsDefault = accountMethod !== null && selectedAccountId !== "" && defaultFor(accountMethod) === selectedAccountId;

  return (
    <Dialog open={open} onOpenChange={(next) => !processingPayment && onOpenChange(next)}>
      <DialogContent className="sm:max-w-md">
        <DialogHeader>
          <DialogTitle>Payment</DialogTitle>
          <DialogDescription>Total amount: {format(total)}</DialogDescription>
        </DialogHeader>
        <div className="grid gap-4">
          <PaymentMethodPicker
            value={paymentMethod}
            onChange={setPaymentMethod}
            enabledMethods={enabledMethods}
            hasCustomer={hasCustomer}
            disabled={processingPayment}
          />
          {paymentMethod === "cash" && (
            <div className="grid gap-2" data-slot="cash-section">
              <Label htmlFor="payment-amount-paid">Amount Paid (Cash)</Label>
              <Input
                id="payment-amount-paid"
                type="text"
                inputMode="decimal"
                autoComplete="off"
                value={amountPaid}
                disabled={processingPayment}
                onFocus={(event) => event.currentTarget.select()}
                onChange={(event) => setAmountPaid(event.target.value)}
              />
              {parseTendered(amountPaid) !== null && tendered >= total && (
                <p className="text-sm" data-testid="change-due">
                  Change: <span className="font-semibold">{format(tendered - total)}</span>
                </p>
              )}
              {shortfall > 0 && (
                <div className="flex flex-wrap items-center gap-2 text-sm">
                  <span className="font-medium text-destructive">{format(shortfall)} short</span>
                  <Button type="button" size="sm" variant="secondary" disabled={processingPayment} onClick={() => fillIn(total)}>
                    Pay Exact ({format(total)})
                  </Button>
                </div>
              )}
              <QuickCashButtons total={total} amountPaid={amountPaid} onPick={fillIn} format={format} disabled={processingPayment} />
            </div>
          )}
          {accountMethod && accounts.length > 0 && (
            <div className="grid gap-2" data-slot="account-section">
              <PaymentAccountSelect
                id="payment-destination-account"
                label={required("Destination Account", requirePaymentAccount)}
                method={accountMethod}
                accounts={accounts}
                value={selectedAccountId}
                onChange={setSelectedAccountId}
                disabled={processingPayment}
              />
              {selectedAccountId !== "" && storeId && (
                <label className="flex items-center gap-2 text-sm">
                  <input
                    type="checkbox"
                    className="size-4 accent-primary"
                    checked={chosenIsDefault}
                    disabled={processingPayment}
                    onChange={(event) =>
                      event.target.checked
                        ? setDefaultAccount(storeId, accountMethod, selectedAccountId)
                        : clearDefaultAccount(storeId, accountMethod)
                    }
                  />
                  Set as default for {PAYMENT_METHOD_LABELS[accountMethod]} on this device
                </label>
              )}
            </div>
          )}
          {paymentMethod === "mixed" && (
            <SplitPaymentEditor
              total={total}
              splits={paymentSplits}
              onChange={setPaymentSplits}
              hasCustomer={hasCustomer}
              accounts={accounts}
              requirePaymentAccount={requirePaymentAccount}
              defaultAccountFor={defaultFor}
              format={format}
              disabled={processingPayment}
            />
          )}
          <div className="grid gap-2">
            <Label htmlFor="payment-sale-note">{required("Sale Note", requireSaleNotes)}</Label>
            <Textarea
              id="payment-sale-note"
              rows={2}
              placeholder="Add a note for this sale..."
              value={saleNote}
              disabled={processingPayment}
              onChange={(event) => setSaleNote(event.target.value)}
            />
          </div>
        </div>
        <DialogFooter>
          <Button type="button" variant="outline" disabled={processingPayment} onClick={() => onOpenChange(false)}>
            Cancel
          </Button>
          <Button type="button" disabled={processingPayment} onClick={() => void handlePayment()}>
            {processingPayment ? "Processing..." : "Process Payment"}
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
