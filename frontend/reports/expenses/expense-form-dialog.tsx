"use client";

/** "Add Expense" / "Edit Expense": the form, the spread preview and its checks, saved through the record writes. */
import { format, isValid } from "date-fns";
import { InfoIcon } from "lucide-react";
import { useState } from "react";
import { toast } from "sonner";
import { formatCurrency } from "@/foundation/format/currency";
import { getLocalTodayDate, parseLocalDateOnly } from "@/foundation/format/dates";
import {
  Button,
  DatePickerInput,
  Input,
  Label,
  ResponsiveModal,
  Select,
  SelectContent,
  SelectItem,
  SelectTrigger,
  SelectValue,
  Textarea,
  Tooltip,
  TooltipContent,
  TooltipTrigger,
} from "@/foundation/ui";
import { EXPENSE_CATEGORIES, EXPENSE_PAYMENT_METHODS, saveExpense, type ExpenseRow } from "./expense-records";

export interface ExpenseForm {
  category: string;
  amount: string;
  description: string;
  date: string;
  payment_method: string;
  notes: string;
  covers_months: string;
}

export const newExpenseForm = (): ExpenseForm => ({
  category: "Rent",
  amount: "",
  description: "",
  date: getLocalTodayDate(),
  payment_method: "Cash",
  notes: "",
  covers_months: "",
});

/** The row as the form shows it; what the row lacks comes from the new-expense defaults. */
export function formOf(row: ExpenseRow): ExpenseForm {
  const blank = newExpenseForm();
  return {
    category: row.category || blank.category,
    amount: row.amount === null || row.amount === undefined ? blank.amount : String(row.amount),
    description: row.description ?? blank.description,
    date: row.date ? row.date.slice(0, 10) : blank.date,
    payment_method: row.payment_method || blank.payment_method,
    notes: row.notes ?? blank.notes,
    covers_months: row.covers_months ? String(row.covers_months) : blank.covers_months,
  };
}

/** The months a payment is spread over, or null when the field holds no whole number of at least 1. */
export function spreadMonths(text: string): number | null {
  const months = Math.floor(Number(text));
  return text.trim() !== "" && Number.isFinite(months) && months >= 1 ? months : null;
}

/** The refusal of the form, or null when it may be saved. */
export function expenseFormError(form: ExpenseForm): string | null {
  if (!form.category || form.amount.trim() === "" || !form.date) return "Please fill in all required fields";
  const amount = Number(form.amount);
  if (!Number.isFinite(amount) || amount <= 0) return "Amount must be greater than zero";
  return null;
}

export function spreadPreview(form: ExpenseForm, currency: string | null): string | null {
  const months = spreadMonths(form.covers_months);
  const amount = Number(form.amount);
  const day = parseLocalDateOnly(form.date);
  if (!months || months <= 1 || form.amount.trim() === "" || !Number.isFinite(amount) || !isValid(day)) return null;
  return `Reports will count ${formatCurrency(amount / months, currency)}/month for ${months} months starting ${format(day, "MMMM yyyy")}, instead of the full amount in one period.`;
}

const SPREAD_TIP = [
  'For a payment that covers several months, like a year\'s rent paid up front. Profit reports and the "This month" figure count an equal share in each calendar month, starting with the month of the expense date, instead of the whole amount in one month.',
  "The expense list, the all-time total and Daily Close's cash figure still show the full amount on the day it was paid.",
];

function OptionSelect({ id, label, value, options, onChange }: { id: string; label: string; value: string; options: readonly string[]; onChange: (value: string) => void }) {
  return (
    <div className="grid gap-1.5">
      <Label id={id}>{label}</Label>
      <Select value={value} onValueChange={onChange}>
        <SelectTrigger aria-labelledby={id}>
          <SelectValue />
        </SelectTrigger>
        <SelectContent>
          {options.map((option) => (
            <SelectItem key={option} value={option}>
              {option}
            </SelectItem>
          ))}
        </SelectContent>
      </Select>
    </div>
  );
}

export interface ExpenseFormDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  /** The expense being edited; none for a new one. */
  editing: ExpenseRow | null;
  userId: string | null;
  currency: string | null;
  onSaved: () => void;
}

export function ExpenseFormDialog({ open, onOpenChange, editing, userId, currency, onSaved }: ExpenseFormDialogProps) {
  const [form, setForm] = useState<ExpenseForm>(newExpenseForm);
  const [error, setError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const [loadedFor, setLoadedFor] = useState<{ open: boolean; id: string | null }>({ open: false, id: null });

  // Each opening starts from the edited row or the defaults.
  const identity = { open, id: editing?.id ?? null };
  if (identity.open !== loadedFor.open || identity.id !== loadedFor.id) {
    setLoadedFor(identity);
    if (open) {
      setForm(editing ? formOf(editing) : newExpenseForm());
      setError(null);
    }
  }

  const set = (field: keyof ExpenseForm) => (value: string) => setForm((current) => ({ ...current, [field]: value }));
  const preview = spreadPreview(form, currency);
  const fiveYearsAgo = new Date().getFullYear() - 5;

  const save = async () => {
    const refusal = expenseFormError(form);
    setError(refusal);
    if (refusal) return;
    setSaving(true);
    try {
      await saveExpense(
        {
          category: form.category,
          amount: Number(form.amount),
          description: form.description,
          date: form.date,
          payment_method: form.payment_method,
          notes: form.notes,
          covers_months: spreadMonths(form.covers_months),
        },
        userId,
        editing?.id,
      );
      toast.success(editing ? "Expense updated successfully" : "Expense added successfully");
      onSaved();
      onOpenChange(false);
    } catch (failure) {
      console.error("Saving the expense failed", failure);
      toast.error("Failed to save expense");
    } finally {
      setSaving(false);
    }
  };

  return (
    <ResponsiveModal
      open={open}
      onOpenChange={(next) => !saving && onOpenChange(next)}
      title={editing ? "Edit Expense" : "Add Expense"}
      bodyClassName="overflow-y-auto"
      footer={
        <>
          <Button type="button" variant="outline" onClick={() => onOpenChange(false)} disabled={saving}>
            Cancel
          </Button>
          <Button type="button" onClick={save} disabled={saving} data-slot="expense-save">
            {saving ? "Saving..." : editing ? "Update Expense" : "Save Expense"}
          </Button>
        </>
      }
    >
      <div className="grid gap-4 p-1" data-slot="expense-form">
        <div className="grid gap-2 sm:grid-cols-2">
          <div className="grid gap-1.5">
            <Label id="expense-date-label">Date</Label>
            <DatePickerInput aria-label="Date" value={form.date} onChange={set("date")} disableFuture fromYear={fiveYearsAgo} />
          </div>
          <OptionSelect id="expense-category-label" label="Category" value={form.category} options={EXPENSE_CATEGORIES} onChange={set("category")} />
        </div>
        <div className="grid gap-1.5">
          <Label htmlFor="expense-description">Description</Label>
          <Input id="expense-description" required placeholder="e.g. July shop rent" value={form.description} onChange={(event) => set("description")(event.target.value)} />
        </div>
        <div className="grid gap-2 sm:grid-cols-2">
          <div className="grid gap-1.5">
            <Label htmlFor="expense-amount">Amount</Label>
            <Input id="expense-amount" type="number" inputMode="decimal" min={0} step="0.01" placeholder="0.00" value={form.amount} onChange={(event) => set("amount")(event.target.value)} />
          </div>
          <OptionSelect id="expense-method-label" label="Method" value={form.payment_method} options={EXPENSE_PAYMENT_METHODS} onChange={set("payment_method")} />
        </div>
        <div className="grid gap-1.5">
          <div className="flex items-center gap-1">
            <Label htmlFor="expense-spread">Spread over how many months? (optional)</Label>
            <Tooltip>
              <TooltipTrigger asChild>
                <Button type="button" variant="ghost" size="icon" className="size-6" aria-label="About spreading an expense">
                  <InfoIcon className="size-3.5" />
                </Button>
              </TooltipTrigger>
              <TooltipContent className="grid max-w-72 gap-2 text-xs" data-slot="spread-tip">
                {SPREAD_TIP.map((paragraph) => (
                  <p key={paragraph}>{paragraph}</p>
                ))}
              </TooltipContent>
            </Tooltip>
          </div>
          <Input
            id="expense-spread"
            type="number"
            inputMode="numeric"
            min={2}
            step={1}
            placeholder="e.g. 12 for a year's rent paid up front"
            value={form.covers_months}
            onChange={(event) => set("covers_months")(event.target.value)}
          />
          {preview ? (
            <p className="text-xs text-muted-foreground" data-slot="spread-preview">
              {preview}
            </p>
          ) : null}
        </div>
        <div className="grid gap-1.5">
          <Label htmlFor="expense-notes">Notes (optional)</Label>
          <Textarea id="expense-notes" value={form.notes} onChange={(event) => set("notes")(event.target.value)} />
        </div>
        {error ? (
          <p role="alert" className="text-sm text-destructive" data-slot="expense-form-error">
            {error}
          </p>
        ) : null}
      </div>
    </ResponsiveModal>
  );
}
