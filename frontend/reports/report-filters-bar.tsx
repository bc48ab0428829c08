"use client";

/** The report filters: a date range, the staff member and the payment method; "all" clears a filter. */
import { DateRangePicker, Select, SelectContent, SelectItem, SelectTrigger, SelectValue, type DateRangeValue } from "@/foundation/ui";
import { cn } from "@/foundation/format/cn";
import { useUsers } from "@/identity/staff";

export interface ReportFilters {
  dateRange: DateRangeValue;
  staffId?: string;
  paymentMethod?: string;
}

const ALL = "all";
export const REPORT_PAYMENT_METHODS: readonly { value: string; label: string }[] = [
  { value: "cash", label: "Cash" },
  { value: "card", label: "POS / Card" },
  { value: "transfer", label: "Transfer" },
  { value: "credit", label: "Credit" },
  { value: "mixed", label: "Mixed" },
];

export interface ReportFiltersBarProps {
  value: ReportFilters;
  onChange: (value: ReportFilters) => void;
  showDateRange?: boolean;
  showStaff?: boolean;
  showPaymentMethod?: boolean;
  compact?: boolean;
}

function FilterChoice({ label, value, options, onChange, compact }: { label: string; value: string; options: readonly { value: string; label: string }[]; onChange: (value: string) => void; compact: boolean }) {
  return (
    <Select value={value} onValueChange={onChange}>
      <SelectTrigger aria-label={label} className={compact ? "w-40" : "w-full sm:w-48"}>
        <SelectValue />
      </SelectTrigger>
      <SelectContent>
        {options.map((option) => (
          <SelectItem key={option.value} value={option.value}>
            {option.label}
          </SelectItem>
        ))}
      </SelectContent>
    </Select>
  );
}

export function ReportFiltersBar({ value, onChange, showDateRange = true, showStaff = true, showPaymentMethod = true, compact = false }: ReportFiltersBarProps) {
  const users = useUsers();
  const staff = (users.data ?? [])
    .filter((user) => Number(user.is_active) !== 0)
    .map((user) => ({ value: String(user.id), label: `${user.first_name ?? ""} ${user.last_name ?? ""}`.trim() || String(user.username ?? user.id) }));
  const choose = (key: "staffId" | "paymentMethod") => (choice: string) => onChange({ ...value, [key]: choice === ALL ? undefined : choice });

  return (
    <div data-slot="report-filters" className={cn("flex flex-col gap-2 sm:flex-row sm:flex-wrap sm:items-center", compact && "sm:flex-nowrap")}>
      {showDateRange && <DateRangePicker value={value.dateRange} onChange={(dateRange) => onChange({ ...value, dateRange })} />}
      {showStaff && <FilterChoice label="Staff" value={value.staffId ?? ALL} options={[{ value: ALL, label: "All staff" }, ...staff]} onChange={choose("staffId")} compact={compact} />}
      {showPaymentMethod && (
        <FilterChoice label="Payment method" value={value.paymentMethod ?? ALL} options={[{ value: ALL, label: "All methods" }, ...REPORT_PAYMENT_METHODS]} onChange={choose("paymentMethod")} compact={compact} />
      )}
    </div>
  );
}
