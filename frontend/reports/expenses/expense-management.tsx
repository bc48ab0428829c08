"use client";

/**
 * /expenses: the store's running costs with search, category and date filters, four summary
 * figures, and the add, edit, quick-edit and delete paths. Without the permission to see every
 * expense a user sees and sums only their own.
 */
import { keepPreviousData, useQuery, useQueryClient } from "@tanstack/react-query";
import { endOfMonth, format, startOfMonth } from "date-fns";
import { CalendarRangeIcon, HashIcon, PlusIcon, ReceiptIcon, TagIcon, WalletIcon } from "lucide-react";
import { usePathname, useRouter, useSearchParams } from "next/navigation";
import { useEffect, useMemo, useState } from "react";
import { formatMetricCurrency } from "@/foundation/format/currency";
import { formatDateToDDMMYYYY } from "@/foundation/format/dates";
import { useGuardSession } from "@/foundation/frame/guard-session";
import { queryKeys } from "@/foundation/query/query-keys";
import {
  Button,
  ChoiceChips,
  DateRangePicker,
  EmptyState,
  MetricCard,
  SearchInput,
  useDebouncedValue,
  useMediaQuery,
  type DateRangeValue,
} from "@/foundation/ui";
import { useAuth, useHasPermission, useStore } from "@/identity";
import { getCurrentMonthExpensesByCategory, getSmoothedExpensesTotal, toQueryRange } from "../expense-spread";
import { ExpenseDetail } from "./expense-detail";
import { ExpenseFormDialog } from "./expense-form-dialog";
import { ExpenseList } from "./expense-list";
import { EXPENSE_CATEGORIES, EXPENSES_PAGE_SIZE, getExpensesLifetimeTotal, getExpensesPage, type ExpenseRow } from "./expense-records";

const DAY = /^\d{4}-\d{2}-\d{2}$/;
const dayParam = (value: string | null) => (value && DAY.test(value) ? value : undefined);
const CATEGORY_CHIPS = ["All", ...EXPENSE_CATEGORIES].map((category) => ({ value: category, label: category }));

/** The range the address asks for: `to` falls back to `from`; values of another form are ignored. */
function rangeFromAddress(params: URLSearchParams): DateRangeValue {
  const from = dayParam(params.get("from"));
  const to = dayParam(params.get("to"));
  if (!from) return {};
  return { from, to: to ?? from };
}

export function ExpenseManagement() {
  const router = useRouter();
  const pathname = usePathname();
  const params = useSearchParams();
  const queryClient = useQueryClient();
  const { user, canManageStockBatch } = useAuth();
  const { isAuthenticated: permissionsKnown } = useGuardSession();
  const { storeProfile } = useStore();
  const currency = typeof storeProfile?.currency === "string" ? storeProfile.currency : null;
  const seesAll = useHasPermission("view_all_expenses");
  const canRecord = useHasPermission("record_expenses");
  const wide = useMediaQuery("(min-width: 1024px)");

  const addressRange = params.get("from") ?? "";
  const addressTo = params.get("to") ?? "";
  const [range, setRange] = useState<DateRangeValue>(() => rangeFromAddress(params));
  const [rangeSource, setRangeSource] = useState(`${addressRange}|${addressTo}`);
  if (rangeSource !== `${addressRange}|${addressTo}`) {
    setRangeSource(`${addressRange}|${addressTo}`);
    setRange(rangeFromAddress(params));
  }
  const [search, setSearch] = useState("");
  const appliedSearch = useDebouncedValue(search, 250).trim();
  const [category, setCategory] = useState("All");
  const [limit, setLimit] = useState(EXPENSES_PAGE_SIZE);
  const [formOpen, setFormOpen] = useState(false);
  const [editing, setEditing] = useState<ExpenseRow | null>(null);
  const [selected, setSelected] = useState<ExpenseRow | null>(null);

  // Once the permissions are known, so a reload with `?action=add` still opens the dialog.
  const addAsked = params.get("action") === "add";
  useEffect(() => {
    if (!permissionsKnown || !addAsked) return;
    if (canRecord) {
      setEditing(null);
      setFormOpen(true);
    }
    const next = new URLSearchParams(params.toString());
    next.delete("action");
    const rest = next.toString();
    router.replace(rest ? `${pathname}?${rest}` : pathname, { scroll: false });
  }, [permissionsKnown, addAsked, canRecord]);

  const viewerId = seesAll ? null : (user?.id ?? "");
  const from = range.from;
  const to = range.from ? (range.to ?? range.from) : undefined;
  const hasRange = from !== undefined;
  const ready = !!user && permissionsKnown;

  const page = useQuery({
    ...queryKeys.expenses.page(viewerId, limit, appliedSearch, category, from, to),
    queryFn: () => getExpensesPage({ viewerId, search: appliedSearch, category, from, to, limit }),
    enabled: ready,
    placeholderData: keepPreviousData,
  });
  const lifetime = useQuery({ ...queryKeys.expenses.lifetimeTotal(viewerId), queryFn: () => getExpensesLifetimeTotal(viewerId), enabled: ready });

  const figuresRange = useMemo(() => {
    if (from && to) return toQueryRange({ from, to }) as { from: string; to: string };
    const now = new Date();
    return { from: startOfMonth(now).toISOString(), to: endOfMonth(now).toISOString() };
  }, [from, to]);
  const month = useQuery({
    ...queryKeys.expenses.monthStats(viewerId, figuresRange.from, figuresRange.to),
    queryFn: async () => {
      const request = { ...figuresRange, viewerId };
      const [counted, byCategory] = await Promise.all([getSmoothedExpensesTotal(request), getCurrentMonthExpensesByCategory(request)]);
      const top = byCategory.filter((entry) => entry.total > 0).sort((a, b) => b.total - a.total)[0];
      return { counted, topCategory: top?.category ?? "N/A" };
    },
    enabled: ready,
  });

  const rows = page.data?.rows ?? [];
  const total = page.data?.total ?? 0;
  const rangeText = !from ? "all time" : from === to ? formatDateToDDMMYYYY(from) : `${formatDateToDDMMYYYY(from)} – ${formatDateToDDMMYYYY(to)}`;
  const mayOfferAdd = canRecord && (canManageStockBatch || user?.role === "sales_staff");

  const reload = () => queryClient.invalidateQueries({ queryKey: ["expenses"] });
  const resetting = <T,>(set: (value: T) => void) => (value: T) => {
    set(value);
    setLimit(EXPENSES_PAGE_SIZE);
  };
  const openNew = () => {
    setEditing(null);
    setFormOpen(true);
  };

  return (
    <div className="grid gap-4 p-4 md:p-6">
      <header className="flex flex-wrap items-center justify-between gap-2">
        <div className="grid gap-1">
          <h1 className="flex items-center gap-2 text-xl font-semibold">
            <ReceiptIcon aria-hidden className="size-5" />
            Expenses
          </h1>
          <p className="text-sm text-muted-foreground">Running costs of the store: rent, power, salaries and the like</p>
        </div>
        {canRecord ? (
          <Button type="button" onClick={openNew}>
            <PlusIcon />
            Add Expense
          </Button>
        ) : null}
      </header>

      <div className="grid grid-cols-2 gap-3 lg:grid-cols-4" data-slot="expense-figures">
        <MetricCard
          title="Total expenses"
          value={formatMetricCurrency(hasRange ? (page.data?.amount ?? 0) : (lifetime.data ?? 0), currency)}
          description={rangeText}
          icon={WalletIcon}
          iconColorClass="text-red-600"
        />
        <MetricCard
          title={hasRange ? "Counted in range" : "This month"}
          value={formatMetricCurrency(month.data?.counted ?? 0, currency)}
          description={hasRange ? "spread expenses prorated" : format(new Date(), "MMMM yyyy")}
          icon={CalendarRangeIcon}
          iconColorClass="text-blue-600"
        />
        <MetricCard
          title="Top category"
          value={month.data?.topCategory ?? "N/A"}
          description={hasRange ? "highest spend in range" : "highest spend this month"}
          icon={TagIcon}
          iconColorClass="text-amber-600"
        />
        <MetricCard title="Transactions" value={String(total)} description={hasRange ? "recorded in range" : "recorded all time"} icon={HashIcon} />
      </div>

      <div className="flex flex-col gap-2 md:flex-row md:flex-wrap md:items-center">
        <SearchInput className="md:w-80" value={search} onChange={resetting(setSearch)} placeholder="Search by description" />
        <DateRangePicker value={range} onChange={resetting(setRange)} />
        {hasRange ? (
          <Button type="button" variant="ghost" size="sm" onClick={() => resetting(setRange)({})}>
            Clear date range
          </Button>
        ) : null}
      </div>
      <ChoiceChips label="Category" options={CATEGORY_CHIPS} value={category} onValueChange={resetting(setCategory)} />

      {page.isLoading ? (
        <p className="py-8 text-center text-sm text-muted-foreground" role="status">
          Loading...
        </p>
      ) : rows.length === 0 ? (
        <EmptyState
          icon={ReceiptIcon}
          title="No expenses found"
          description={hasRange || appliedSearch || category !== "All" ? "No expense matches these filters." : "Expenses you record will appear here."}
          action={mayOfferAdd ? { label: "Add Expense", icon: PlusIcon, onClick: () => router.replace("/expenses?action=add", { scroll: false }) } : undefined}
        />
      ) : (
        <ExpenseList rows={rows} wide={wide} currency={currency} canEdit={canRecord} onOpen={setSelected} onChanged={reload} />
      )}
      {rows.length < total ? (
        <Button type="button" variant="outline" className="justify-self-center" onClick={() => setLimit((current) => current + EXPENSES_PAGE_SIZE)}>
          Load older expenses ({rows.length} of {total})
        </Button>
      ) : null}

      <ExpenseDetail
        expense={selected}
        currency={currency}
        canEdit={canRecord}
        onClose={() => setSelected(null)}
        onEdit={(expense) => {
          setSelected(null);
          setEditing(expense);
          setFormOpen(true);
        }}
        onDeleted={reload}
      />
      <ExpenseFormDialog open={formOpen} onOpenChange={setFormOpen} editing={editing} userId={user?.id ?? null} currency={currency} onSaved={reload} />
    </div>
  );
}
