"use client";

/** The expense list: a sortable, virtualised table with quick edit on wide screens, cards on narrow ones. */
import { CheckIcon, PencilIcon, XIcon } from "lucide-react";
import { useState } from "react";
import { toast } from "sonner";
import { formatCurrency } from "@/foundation/format/currency";
import { formatDateSafe } from "@/foundation/format/dates";
import {
  Badge,
  Button,
  Input,
  Select,
  SelectContent,
  SelectItem,
  SelectTrigger,
  SelectValue,
  SortableHeaderCell,
  useSortableData,
  VirtualTable,
} from "@/foundation/ui";
import { EXPENSE_CATEGORIES, quickEditExpense, type ExpenseRow } from "./expense-records";

type SortKey = "date" | "category" | "description" | "payment_method" | "amount";
const COLUMNS: readonly { key: SortKey; label: string; className?: string }[] = [
  { key: "date", label: "Date", className: "w-[140px]" },
  { key: "category", label: "Category", className: "w-[150px]" },
  { key: "description", label: "Description" },
  { key: "payment_method", label: "Method", className: "w-[140px]" },
  { key: "amount", label: "Amount", className: "w-[150px] text-right" },
];
const ACCESSORS: Record<SortKey, (row: ExpenseRow) => unknown> = {
  date: (row) => row.date ?? "",
  category: (row) => row.category ?? "",
  description: (row) => row.description ?? "",
  payment_method: (row) => row.payment_method ?? "",
  amount: (row) => Number(row.amount) || 0,
};

export const shortDate = (date: string) => formatDateSafe(date?.slice(0, 10), "MMM dd, yyyy", "-");

export interface ExpenseListProps {
  rows: readonly ExpenseRow[];
  wide: boolean;
  currency: string | null;
  canEdit: boolean;
  onOpen: (row: ExpenseRow) => void;
  onChanged: () => void;
}

export function ExpenseList({ rows, wide, currency, canEdit, onOpen, onChanged }: ExpenseListProps) {
  const { sortedRows, sortKey, sortDirection, requestSort } = useSortableData(rows, ACCESSORS);
  if (!wide) {
    return (
      <ul className="grid gap-2" data-slot="expense-cards">
        {sortedRows.map((row) => (
          <li key={row.id}>
            <button type="button" className="flex w-full items-start justify-between gap-3 rounded-md border p-3 text-left" onClick={() => onOpen(row)} data-slot="expense-row">
              <span className="grid gap-0.5">
                <span className="text-sm font-medium">{row.description || "-"}</span>
                <span className="text-xs text-muted-foreground">
                  {shortDate(row.date)} · {row.payment_method || "-"}
                </span>
              </span>
              <span className="grid justify-items-end gap-1">
                <span className="text-sm font-semibold">{formatCurrency(Number(row.amount) || 0, currency)}</span>
                <Badge variant="secondary">{row.category}</Badge>
              </span>
            </button>
          </li>
        ))}
      </ul>
    );
  }
  return (
    <VirtualTable
      aria-label="Expenses"
      rows={sortedRows}
      rowHeight={56}
      overscan={8}
      columnCount={COLUMNS.length + 1}
      header={
        <tr>
          {COLUMNS.map((column) => (
            <SortableHeaderCell
              key={column.key}
              label={column.label}
              className={column.className}
              active={sortKey === column.key}
              direction={sortDirection}
              onClick={() => requestSort(column.key)}
            />
          ))}
          <th className="w-[96px]">
            <span className="sr-only">Quick edit</span>
          </th>
        </tr>
      }
      renderRow={(row) => <ExpenseTableRow key={row.id} row={row} currency={currency} canEdit={canEdit} onOpen={onOpen} onChanged={onChanged} />}
    />
  );
}

function ExpenseTableRow({ row, currency, canEdit, onOpen, onChanged }: { row: ExpenseRow; currency: string | null; canEdit: boolean; onOpen: (row: ExpenseRow) => void; onChanged: () => void }) {
  const [editing, setEditing] = useState<{ amount: string; category: string } | null>(null);
  const [saving, setSaving] = useState(false);

  const save = async () => {
    if (!editing) return;
    const amount = Number(editing.amount);
    if (!Number.isFinite(amount) || amount <= 0) {
      toast.error("Amount must be greater than zero");
      return;
    }
    setSaving(true);
    try {
      await quickEditExpense(row.id, amount, editing.category);
      toast.success("Expense updated");
      setEditing(null);
      onChanged();
    } catch (failure) {
      console.error("Quick edit of the expense failed", failure);
      toast.error("Failed to update expense. Please try again.");
    } finally {
      setSaving(false);
    }
  };

  const cell = "h-14 px-2 align-middle";
  return (
    <tr className="cursor-pointer border-b hover:bg-muted/50" style={{ height: 56 }} onClick={() => !editing && onOpen(row)} data-slot="expense-row">
      <td className={cell}>{shortDate(row.date)}</td>
      <td className={cell} onClick={(event) => editing && event.stopPropagation()}>
        {editing ? (
          <Select value={editing.category} onValueChange={(category) => setEditing({ ...editing, category })}>
            <SelectTrigger aria-label="Category" className="h-8">
              <SelectValue />
            </SelectTrigger>
            <SelectContent>
              {[...new Set([...EXPENSE_CATEGORIES, row.category])].map((category) => (
                <SelectItem key={category} value={category}>
                  {category}
                </SelectItem>
              ))}
            </SelectContent>
          </Select>
        ) : (
          <Badge variant="secondary">{row.category}</Badge>
        )}
      </td>
      <td className={`${cell} max-w-0 truncate`}>{row.description || "-"}</td>
      <td className={cell}>{row.payment_method || "-"}</td>
      <td className={`${cell} text-right font-medium`} onClick={(event) => editing && event.stopPropagation()}>
        {editing ? (
          <Input
            aria-label="Amount"
            type="number"
            min={0}
            step="0.01"
            className="h-8 text-right"
            value={editing.amount}
            onChange={(event) => setEditing({ ...editing, amount: event.target.value })}
            onKeyDown={(event) => event.key === "Enter" && save()}
          />
        ) : (
          formatCurrency(Number(row.amount) || 0, currency)
        )}
      </td>
      <td className={cell} onClick={(event) => event.stopPropagation()}>
        {canEdit ? (
          editing ? (
            <div className="flex gap-1">
              <Button type="button" size="icon" variant="ghost" aria-label="Save quick edit" disabled={saving} onClick={save}>
                <CheckIcon />
              </Button>
              <Button type="button" size="icon" variant="ghost" aria-label="Cancel quick edit" disabled={saving} onClick={() => setEditing(null)}>
                <XIcon />
              </Button>
            </div>
          ) : (
            <Button type="button" size="icon" variant="ghost" aria-label="Quick edit" onClick={() => setEditing({ amount: String(row.amount ?? ""), category: row.category })}>
              <PencilIcon />
            </Button>
          )
        ) : null}
      </td>
    </tr>
  );
}
