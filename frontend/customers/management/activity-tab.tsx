"use client";

/**
 * Sales to customers: the last 30 days at first; a date range loads that range, and a search or a
 * customer filter loads the whole history once and keeps it.
 */
import { ReceiptTextIcon, XIcon } from "lucide-react";
import { useMemo, useState } from "react";
import { formatDateTime } from "@/foundation/format/dates";
import { useFormatCurrency } from "@/foundation/format/use-format-currency";
import { useGuardSession } from "@/foundation/frame/guard-session";
import { genericFuzzySearch } from "@/foundation/search";
import {
  Button,
  DateRangePicker,
  EmptyState,
  SearchInput,
  TableCell,
  TableHead,
  TableRow,
  VirtualTable,
  useDebouncedValue,
  useMediaQuery,
  type DateRangeValue,
} from "@/foundation/ui";
import { usePullToRefreshHandler } from "@/shell/pull-to-refresh";
import type { CustomerTransactionFilter } from "../customer-records";
import { useCustomerTransactions } from "../use-customer-queries";
import { itemSummary, toActivityEntry } from "./customer-view";

export interface HistoryFilter {
  customerId: string;
  name: string;
}

const RECENT_DAYS = 30;
const COLUMNS = ["Txn ID", "Customer", "Amount", "Points", "Date", "Items"] as const;

export function ActivityTab({ history, onClearHistory }: { history: HistoryFilter | null; onClearHistory: () => void }) {
  const format = useFormatCurrency();
  const { role } = useGuardSession();
  const wide = useMediaQuery("(min-width: 1024px)");
  const [search, setSearch] = useState("");
  const settledSearch = useDebouncedValue(search, 200);
  const [range, setRange] = useState<DateRangeValue>({});
  const [wholeHistoryKept, setWholeHistoryKept] = useState(false);

  const ranged = Boolean(range.from || range.to);
  const wantsWholeHistory = !ranged && (settledSearch.trim() !== "" || history !== null);
  if (wantsWholeHistory && !wholeHistoryKept) setWholeHistoryKept(true);
  const wholeHistory = !ranged && (wholeHistoryKept || wantsWholeHistory);

  const filter: CustomerTransactionFilter = ranged ? { from: range.from, to: range.to } : wholeHistory ? {} : { sinceDays: RECENT_DAYS };
  const transactions = useCustomerTransactions(filter);
  usePullToRefreshHandler(() => transactions.refetch());

  const entries = useMemo(() => (transactions.data ?? []).map(toActivityEntry), [transactions.data]);
  const shown = useMemo(() => {
    const forCustomer = history ? entries.filter((entry) => entry.customerId === history.customerId) : entries;
    return genericFuzzySearch(settledSearch, forCustomer, ["customerName", "transactionNumber"]).results;
  }, [entries, history, settledSearch]);

  let body;
  if (transactions.isLoading) {
    body = <p className="px-4 py-10 text-center text-sm text-muted-foreground">Loading activity...</p>;
  } else if (shown.length === 0) {
    body = (
      <EmptyState icon={ReceiptTextIcon} title="No transactions found" action={role !== "auditor" ? { label: "Go to POS", href: "/pos" } : undefined} />
    );
  } else if (wide) {
    body = (
      <VirtualTable
        aria-label="Customer transactions"
        rows={shown}
        rowHeight={44}
        overscan={8}
        columnCount={COLUMNS.length}
        header={
          <TableRow>
            {COLUMNS.map((label) => (
              <TableHead key={label}>{label}</TableHead>
            ))}
          </TableRow>
        }
        renderRow={(entry) => (
          <TableRow key={entry.id} className="h-11">
            <TableCell className="font-mono text-xs">{entry.transactionNumber}</TableCell>
            <TableCell>{entry.customerName}</TableCell>
            <TableCell>{format(entry.amount)}</TableCell>
            <TableCell>{entry.pointsEarned > 0 ? entry.pointsEarned : "-"}</TableCell>
            <TableCell>{formatDateTime(entry.date)}</TableCell>
            <TableCell>{itemSummary(entry)}</TableCell>
          </TableRow>
        )}
      />
    );
  } else {
    body = (
      <ul className="grid gap-2">
        {shown.map((entry) => (
          <li key={entry.id} className="grid gap-1 rounded-md border p-3 text-sm">
            <div className="flex justify-between gap-2">
              <span className="font-medium">{entry.customerName}</span>
              <span className="font-semibold">{format(entry.amount)}</span>
            </div>
            <span className="font-mono text-xs text-muted-foreground">{entry.transactionNumber}</span>
            <span className="text-muted-foreground">{formatDateTime(entry.date)}</span>
            <span>{itemSummary(entry)}</span>
            {entry.pointsEarned > 0 ? <span>{entry.pointsEarned} pts</span> : null}
          </li>
        ))}
      </ul>
    );
  }

  return (
    <div className="grid gap-3">
      <div className="flex flex-col gap-2 sm:flex-row sm:flex-wrap sm:items-center">
        <SearchInput className="sm:w-80" value={search} onChange={setSearch} placeholder="Search by customer or transaction ID" aria-label="Search transactions" />
        <DateRangePicker value={range} onChange={setRange} />
        {ranged ? (
          <Button type="button" variant="ghost" size="sm" onClick={() => setRange({})}>
            Clear date range
          </Button>
        ) : null}
        {history ? (
          <span className="inline-flex items-center gap-1 rounded-full border px-3 py-1 text-sm" data-slot="history-filter">
            Showing history for {history.name}
            <Button type="button" variant="ghost" size="icon" className="size-6" aria-label="Clear customer filter" onClick={onClearHistory}>
              <XIcon />
            </Button>
          </span>
        ) : null}
      </div>
      {!wholeHistory && !ranged ? (
        <p className="text-sm text-muted-foreground">Showing last 30 days. Search, select a date range, or select a customer to look further back.</p>
      ) : null}
      {body}
    </div>
  );
}
