"use client";

/** "Expense detail": one expense in full, with Edit and Delete for those who may record expenses. */
import { useState } from "react";
import { toast } from "sonner";
import { formatCurrency } from "@/foundation/format/currency";
import { formatDateSafe } from "@/foundation/format/dates";
import { Badge, Button, ConfirmDialog, ResponsiveModal } from "@/foundation/ui";
import { deleteExpense, type ExpenseRow } from "./expense-records";

export interface ExpenseDetailProps {
  expense: ExpenseRow | null;
  currency: string | null;
  canEdit: boolean;
  onClose: () => void;
  onEdit: (expense: ExpenseRow) => void;
  onDeleted: () => void;
}

export function ExpenseDetail({ expense, currency, canEdit, onClose, onEdit, onDeleted }: ExpenseDetailProps) {
  const [confirming, setConfirming] = useState(false);

  const remove = async () => {
    if (!expense) return;
    try {
      await deleteExpense(expense.id);
      toast.success("Expense deleted");
      setConfirming(false);
      onDeleted();
      onClose();
    } catch (failure) {
      console.error("Deleting the expense failed", failure);
      toast.error("Failed to delete expense");
      throw failure;
    }
  };

  const fact = (label: string, value: string) => (
    <div className="grid gap-0.5">
      <dt className="text-xs text-muted-foreground">{label}</dt>
      <dd className="text-sm">{value}</dd>
    </div>
  );

  return (
    <>
      <ResponsiveModal
        open={expense !== null}
        onOpenChange={(open) => !open && onClose()}
        title="Expense detail"
        footer={
          expense && canEdit ? (
            <>
              <Button type="button" variant="outline" onClick={() => onEdit(expense)}>
                Edit
              </Button>
              <Button type="button" variant="destructive" onClick={() => setConfirming(true)}>
                Delete
              </Button>
            </>
          ) : undefined
        }
      >
        {expense ? (
          <div className="grid gap-4 p-1" data-slot="expense-detail">
            <div className="flex items-center justify-between gap-2">
              <span className="text-2xl font-semibold">{formatCurrency(Number(expense.amount) || 0, currency)}</span>
              <Badge variant="secondary">{expense.category}</Badge>
            </div>
            <p className="text-sm">{expense.description || "No description"}</p>
            <dl className="grid gap-3 sm:grid-cols-2">
              {fact("Date", formatDateSafe(expense.date?.slice(0, 10), "MMMM dd, yyyy", "-"))}
              {fact("Payment Method", expense.payment_method || "-")}
              {expense.recorded_by_name ? fact("Recorded By", expense.recorded_by_name) : null}
              {expense.notes ? fact("Notes", expense.notes) : null}
            </dl>
          </div>
        ) : null}
      </ResponsiveModal>
      <ConfirmDialog
        open={confirming}
        onOpenChange={setConfirming}
        title="Delete Expense"
        description="Are you sure you want to delete this expense? This action cannot be undone."
        confirmLabel="Delete"
        onConfirm={remove}
      />
    </>
  );
}
