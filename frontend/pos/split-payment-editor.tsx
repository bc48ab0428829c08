"use client";

import { Trash2Icon } from "lucide-react";
import { useState } from "react";
import { toast } from "sonner";
import { calculateMixedAmountPaid, calculateMixedChangeDue, roundMoney, type PaymentMethod, type PaymentSplit } from "@/foundation/money";
import { Button, Input, Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "@/foundation/ui";
import { PaymentAccountSelect } from "./payment-account-select";
import { isAccountMethod, type PaymentAccount } from "./payment-methods";
import { CREDIT_NEEDS_CUSTOMER_MESSAGE } from "./payment-validation";

const SPLIT_METHOD_LABELS: Record<PaymentMethod, string> = { cash: "Cash", card: "Card", transfer: "Transfer", credit: "Credit" };
const ADD_BUTTONS: readonly PaymentMethod[] = ["cash", "transfer", "card", "credit"];

export interface SplitPaymentEditorProps {
  total: number;
  splits: PaymentSplit[];
  onChange(splits: PaymentSplit[]): void;
  hasCustomer: boolean;
  accounts: readonly PaymentAccount[];
  requirePaymentAccount: boolean;
  /** The device's valid default account for a method, if any. */
  defaultAccountFor(method: "card" | "transfer"): string | undefined;
  format(amount: number): string;
  disabled?: boolean;
}

/** A split's amount as typed: never below 0, and 0 when it does not read as a number. */
export function splitAmountFromText(text: string): number {
  const value = Number.parseFloat(text);
  return Number.isFinite(value) ? Math.max(0, value) : 0;
}

/** A split moved to `method`: card and transfer take the device default when valid, else no account. */
export function withSplitMethod(split: PaymentSplit, method: PaymentMethod, defaultAccountFor: SplitPaymentEditorProps["defaultAccountFor"]): PaymentSplit {
  const { accountId: _dropped, ...rest } = split;
  const accountId = isAccountMethod(method) ? defaultAccountFor(method) : undefined;
  return accountId ? { ...rest, method, accountId } : { ...rest, method };
}

/**
 * A split's amount as the cashier types it: the text is kept while it still reads as the amount,
 * so "12." or an emptied field can be typed on; an amount set from outside replaces it.
 */
function SplitAmountInput({ label, amount, disabled, onChange }: { label: string; amount: number; disabled?: boolean; onChange(amount: number): void }) {
  const [text, setText] = useState(String(amount));
  if (splitAmountFromText(text) !== amount) setText(String(amount));
  return (
    <Input
      type="text"
      inputMode="decimal"
      autoComplete="off"
      aria-label={label}
      value={text}
      disabled={disabled}
      onFocus={(event) => event.currentTarget.select()}
      onChange={(event) => {
        setText(event.target.value);
        onChange(splitAmountFromText(event.target.value));
      }}
    />
  );
}

export function SplitPaymentEditor({
  total,
  splits,
  onChange,
  hasCustomer,
  accounts,
  requirePaymentAccount,
  defaultAccountFor,
  format,
  disabled,
}: SplitPaymentEditorProps) {
  const sum = calculateMixedAmountPaid(splits);
  const remainder = roundMoney(Math.max(0, total - sum));
  const change = calculateMixedChangeDue(splits, total);

  const replace = (index: number, split: PaymentSplit) => onChange(splits.map((current, i) => (i === index ? split : current)));
  const add = (method: PaymentMethod) => {
    if (method === "credit" && !hasCustomer) {
      toast.error(CREDIT_NEEDS_CUSTOMER_MESSAGE);
      return;
    }
    onChange([...splits, withSplitMethod({ method, amount: remainder }, method, defaultAccountFor)]);
  };
  const coverRemaining = () => {
    const last = splits.length - 1;
    replace(last, { ...splits[last], amount: roundMoney(splits[last].amount + remainder) });
  };

  return (
    <div className="grid gap-3" data-slot="split-payment-editor">
      <p className="text-sm font-medium">Split Payment Details</p>
      {splits.map((split, index) => (
        <div key={index} className="grid gap-2 rounded-md border p-2" data-testid={`split-${index}`}>
          <div className="flex items-center gap-2">
            <Select value={split.method} onValueChange={(method) => replace(index, withSplitMethod(split, method as PaymentMethod, defaultAccountFor))} disabled={disabled}>
              <SelectTrigger className="w-32" aria-label={`Split ${index + 1} method`}>
                <SelectValue />
              </SelectTrigger>
              <SelectContent>
                {(Object.keys(SPLIT_METHOD_LABELS) as PaymentMethod[]).map((method) => (
                  <SelectItem key={method} value={method} disabled={method === "credit" && !hasCustomer}>
                    {SPLIT_METHOD_LABELS[method]}
                  </SelectItem>
                ))}
              </SelectContent>
            </Select>
            <SplitAmountInput
              label={`Split ${index + 1} amount`}
              amount={split.amount}
              disabled={disabled}
              onChange={(amount) => replace(index, { ...split, amount })}
            />
            <Button
              type="button"
              size="icon"
              variant="ghost"
              aria-label="Remove payment split"
              disabled={disabled}
              onClick={() => onChange(splits.filter((_, i) => i !== index))}
            >
              <Trash2Icon />
            </Button>
          </div>
          {isAccountMethod(split.method) && (
            <PaymentAccountSelect
              id={`split-${index}-account`}
              label={`Select Account ${requirePaymentAccount ? "*" : ""}`.trimEnd()}
              method={split.method}
              accounts={accounts}
              value={split.accountId ?? ""}
              onChange={(accountId) => replace(index, { ...split, accountId })}
              disabled={disabled}
            />
          )}
        </div>
      ))}
      <div className="flex flex-wrap gap-2">
        {ADD_BUTTONS.map((method) => (
          <Button key={method} type="button" size="sm" variant="outline" disabled={disabled} onClick={() => add(method)}>
            + {SPLIT_METHOD_LABELS[method]}
          </Button>
        ))}
      </div>
      <div className="grid gap-1 rounded-md bg-muted p-2 text-sm" data-testid="split-summary">
        <p>Total Split: {format(sum)}</p>
        {remainder > 0 ? <p className="font-medium text-destructive">{format(remainder)} Short</p> : <p className="font-medium">Fully Covered</p>}
        {change > 0 && (
          <p>
            Change: {format(change)}
          </p>
        )}
      </div>
      {remainder > 0 && splits.length > 0 && (
        <div className="flex flex-wrap items-center gap-2 text-sm">
          <span>Unpaid balance:</span>
          <Button type="button" size="sm" variant="secondary" disabled={disabled} onClick={coverRemaining}>
            Cover Remaining ({format(remainder)})
          </Button>
        </div>
      )}
    </div>
  );
}
