"use client";

/**
 * The payment dialog of a customer's debt, shared by the customers page and the sale details. Its
 * fields start again (the offered amount, Cash, no notes) whenever the customer or the offered
 * amount changes.
 */
import { useEffect, useId, useState, type FormEvent } from "react";
import { toast } from "sonner";
import { formatCurrency } from "@/foundation/format/currency";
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
  Select,
  SelectContent,
  SelectItem,
  SelectTrigger,
  SelectValue,
  Textarea,
} from "@/foundation/ui";
import { overpaymentMessage } from "./credit-accounts";

export type PaymentMethod = "cash" | "card" | "transfer";

const METHODS: readonly { value: PaymentMethod; label: string }[] = [
  { value: "cash", label: "Cash" },
  { value: "card", label: "Card" },
  { value: "transfer", label: "Transfer" },
];

export interface RecordPaymentModalProps {
  open: boolean;
  onClose(): void;
  customer: { id?: string; name: string; outstanding_balance: number } | null;
  currency?: string;
  /** The amount to offer; the whole balance when not given. */
  amount?: number;
  /** Shown above the form. */
  note?: string;
  onSubmit(amount: number, method: PaymentMethod, notes: string): Promise<unknown> | void;
}

export function RecordPaymentModal({ open, onClose, customer, currency = "NGN", amount, note, onSubmit }: RecordPaymentModalProps) {
  const ids = useId();
  const balance = Number(customer?.outstanding_balance) || 0;
  const offered = amount ?? balance;
  const [value, setValue] = useState(String(offered));
  const [method, setMethod] = useState<PaymentMethod>("cash");
  const [notes, setNotes] = useState("");
  const [submitting, setSubmitting] = useState(false);

  useEffect(() => {
    setValue(String(offered));
    setMethod("cash");
    setNotes("");
  }, [customer?.id, customer?.name, offered]);

  async function submit(event: FormEvent) {
    event.preventDefault();
    if (submitting) return;
    const paid = value.trim() === "" ? Number.NaN : Number(value);
    if (!Number.isFinite(paid) || paid <= 0) return;
    if (paid > balance) {
      toast.error(overpaymentMessage(balance, currency));
      return;
    }
    setSubmitting(true);
    try {
      await onSubmit(paid, method, notes);
    } finally {
      setSubmitting(false);
    }
  }

  return (
    <Dialog open={open} onOpenChange={(next) => (next ? undefined : onClose())}>
      <DialogContent>
        <DialogHeader>
          <DialogTitle>Record Payment</DialogTitle>
          <DialogDescription>
            Log a debt payment for {customer?.name ?? ""}. Outstanding balance: {formatCurrency(balance, currency)}.
          </DialogDescription>
        </DialogHeader>
        {note ? <p className="rounded-md bg-muted p-2 text-sm">{note}</p> : null}
        <form id={`${ids}-form`} className="grid gap-4" noValidate onSubmit={submit}>
          <div className="grid gap-2">
            <Label htmlFor={`${ids}-amount`}>Amount *</Label>
            <Input
              id={`${ids}-amount`}
              type="number"
              inputMode="decimal"
              step="0.01"
              min="0"
              max={balance}
              value={value}
              onChange={(event) => setValue(event.target.value)}
            />
          </div>
          <div className="grid gap-2">
            <Label htmlFor={`${ids}-method`}>Payment Method</Label>
            <Select value={method} onValueChange={(next) => setMethod(next as PaymentMethod)}>
              <SelectTrigger id={`${ids}-method`}>
                <SelectValue />
              </SelectTrigger>
              <SelectContent>
                {METHODS.map((choice) => (
                  <SelectItem key={choice.value} value={choice.value}>
                    {choice.label}
                  </SelectItem>
                ))}
              </SelectContent>
            </Select>
          </div>
          <div className="grid gap-2">
            <Label htmlFor={`${ids}-notes`}>Notes (Optional)</Label>
            <Textarea
              id={`${ids}-notes`}
              placeholder="Add any notes about this payment..."
              value={notes}
              onChange={(event) => setNotes(event.target.value)}
            />
          </div>
        </form>
        <DialogFooter>
          <Button type="button" variant="outline" onClick={onClose}>
            Cancel
          </Button>
          <Button type="submit" form={`${ids}-form`} disabled={submitting}>
            {submitting ? "Recording..." : "Record Payment"}
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
