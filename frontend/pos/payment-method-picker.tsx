"use client";

import { toast } from "sonner";
import { cn } from "@/foundation/format/cn";
import { Button, Label } from "@/foundation/ui";
import { CREDIT_NEEDS_CUSTOMER_MESSAGE, type CheckoutPaymentMethod } from "./payment-validation";
import { PAYMENT_METHOD_IDS } from "./payment-methods";

export const PAYMENT_METHOD_LABELS: Record<CheckoutPaymentMethod, string> = {
  cash: "Cash",
  card: "Card",
  transfer: "Transfer",
  credit: "Credit",
  mixed: "Mixed",
};

export interface PaymentMethodPickerProps {
  value: CheckoutPaymentMethod;
  onChange(method: CheckoutPaymentMethod): void;
  /** The store's enabled method ids; the buttons keep their fixed order whatever the list's. */
  enabledMethods: readonly string[];
  hasCustomer: boolean;
  disabled?: boolean;
}

/** One button per enabled method; credit without a customer is refused and the method stays. */
export function PaymentMethodPicker({ value, onChange, enabledMethods, hasCustomer, disabled }: PaymentMethodPickerProps) {
  const shown = PAYMENT_METHOD_IDS.filter((method) => enabledMethods.includes(method));
  const choose = (method: CheckoutPaymentMethod) => {
    if (method === "credit" && !hasCustomer) {
      toast.error(CREDIT_NEEDS_CUSTOMER_MESSAGE);
      return;
    }
    onChange(method);
  };
  return (
    <div className="grid gap-2" data-slot="payment-method-picker">
      <Label id="payment-method-label">Payment Method</Label>
      <div role="group" aria-labelledby="payment-method-label" className="flex flex-wrap gap-2">
        {shown.map((method) => (
          <Button
            key={method}
            type="button"
            size="sm"
            variant={value === method ? "default" : "outline"}
            aria-pressed={value === method}
            disabled={disabled}
            className={cn("min-w-20")}
            onClick={() => choose(method)}
          >
            {PAYMENT_METHOD_LABELS[method]}
          </Button>
        ))}
      </div>
    </div>
  );
}
