"use client";

/** The customer directory: search, quick filters, the table or cards, and the selected customer's profile. */
import { PlusIcon, UsersIcon } from "lucide-react";
import { useMemo, useState } from "react";
import { cn } from "@/foundation/format/cn";
import { useFormatCurrency } from "@/foundation/format/use-format-currency";
import { genericFuzzySearch } from "@/foundation/search";
import {
  Button,
  EmptyState,
  SearchInput,
  SortableHeaderCell,
  TableCell,
  TableRow,
  VirtualTable,
  useDebouncedValue,
  useMediaQuery,
  useSortableData,
} from "@/foundation/ui";
import { useHasPermission } from "@/identity";
import type { LoyaltyTier } from "../loyalty";
import { Initials, TierChip, lastVisitText } from "./customer-chips";
import { CustomerProfilePanel } from "./customer-profile-panel";
import type { CustomerView } from "./customer-view";

type QuickFilter = "all" | "debt" | "loyalty";
type SortKey = "name" | "contact" | "tier" | "points" | "balance" | "lastVisit";

const contactOf = (customer: CustomerView) => customer.phone || customer.email || "No contact info";

const SORTS: Record<SortKey, (customer: CustomerView) => unknown> = {
  name: (c) => c.name.toLowerCase(),
  contact: (c) => contactOf(c).toLowerCase(),
  tier: (c) => c.tier.toLowerCase(),
  points: (c) => c.points,
  balance: (c) => c.outstanding_balance,
  lastVisit: (c) => (c.lastVisit ? Date.parse(c.lastVisit) || 0 : 0),
};

export interface DirectoryTabProps {
  customers: readonly CustomerView[];
  storeTiers: readonly LoyaltyTier[];
  loading: boolean;
  failed: boolean;
  onRetry: () => void;
  selectedId: string | null;
  onSelect: (id: string | null) => void;
  onAdd: () => void;
  onViewHistory: (customerId: string, name: string) => void;
}

export function DirectoryTab({ customers, storeTiers, loading, failed, onRetry, selectedId, onSelect, onAdd, onViewHistory }: DirectoryTabProps) {
  const format = useFormatCurrency();
  const seesBalances = useHasPermission("view_customer_balances");
  const canManage = useHasPermission("manage_customers");
  const wide = useMediaQuery("(min-width: 1024px)");
  const [search, setSearch] = useState("");
  const settledSearch = useDebouncedValue(search, 200);
  const [filter, setFilter] = useState<QuickFilter>("all");

  const shown = useMemo(() => {
    const found = genericFuzzySearch(settledSearch, customers, ["name", "email", "phone"]).results;
    return found.filter(
      (customer) =>
        filter === "all" ||
        (filter === "debt" && seesBalances && customer.outstanding_balance > 0) ||
        (filter === "loyalty" && customer.points > 0),
    );
  }, [customers, settledSearch, filter, seesBalances]);
  const { sortedRows, sortKey, sortDirection, requestSort } = useSortableData(shown, SORTS);

  const owing = customers.filter((customer) => customer.outstanding_balance > 0);
  const owed = owing.reduce((sum, customer) => sum + customer.outstanding_balance, 0);
  const selected = customers.find((customer) => customer.id === selectedId) ?? null;

  const filters: { value: QuickFilter; label: string }[] = [
    { value: "all", label: "All" },
    ...(seesBalances ? [{ value: "debt" as const, label: "Has debt" }] : []),
    { value: "loyalty", label: "Loyalty members" },
  ];

  let body;
  if (failed) {
    body = (
      <EmptyState
        title="Couldn't load customers on this device"
        description="The customer list couldn't be read from this device's local database. Nothing is lost — try again."
        action={{ label: "Retry", onClick: onRetry }}
      />
    );
  } else if (loading) {
    body = <p className="px-4 py-10 text-center text-sm text-muted-foreground">Loading customers...</p>;
  } else if (sortedRows.length === 0) {
    body = (
      <EmptyState
        icon={UsersIcon}
        title="No customers found"
        action={canManage ? { label: "Add Customer", onClick: onAdd, icon: PlusIcon } : undefined}
      />
    );
  } else if (wide) {
    const columns: { key: SortKey; label: string }[] = [
      { key: "name", label: "Customer" },
      { key: "contact", label: "Contact" },
      { key: "tier", label: "Tier" },
      { key: "points", label: "Points" },
      ...(seesBalances ? [{ key: "balance" as const, label: "Balance" }] : []),
      { key: "lastVisit", label: "Last Visit" },
    ];
    body = (
      <VirtualTable
        aria-label="Customers"
        rows={sortedRows}
        rowHeight={56}
        overscan={8}
        columnCount={columns.length}
        header={
          <TableRow>
            {columns.map((column) => (
              <SortableHeaderCell
                key={column.key}
                label={column.label}
                active={sortKey === column.key}
                direction={sortDirection}
                onClick={() => requestSort(column.key)}
              />
            ))}
          </TableRow>
        }
        renderRow={(customer) => (
          <TableRow key={customer.id} className="h-14 cursor-pointer" data-state={customer.id === selectedId ? "selected" : undefined} onClick={() => onSelect(customer.id)}>
            <TableCell>
              <button type="button" className="flex items-center gap-2 text-left font-medium" onClick={() => onSelect(customer.id)}>
                <Initials name={customer.name} />
                {customer.name}
              </button>
            </TableCell>
            <TableCell>{contactOf(customer)}</TableCell>
            <TableCell>
              <TierChip tier={customer.tier} storeTiers={storeTiers} />
            </TableCell>
            <TableCell>{customer.points.toLocaleString()}</TableCell>
            {seesBalances ? (
              <TableCell className={cn(customer.outstanding_balance > 0 && "font-medium text-amber-700 dark:text-amber-400")}>
                {customer.outstanding_balance > 0 ? format(customer.outstanding_balance) : "-"}
              </TableCell>
            ) : null}
            <TableCell>{lastVisitText(customer.lastVisit)}</TableCell>
          </TableRow>
        )}
      />
    );
  } else {
    body = (
      <ul className="grid gap-2">
        {sortedRows.map((customer) => (
          <li key={customer.id}>
            <button type="button" className="flex w-full items-center gap-3 rounded-md border p-3 text-left" onClick={() => onSelect(customer.id)}>
              <Initials name={customer.name} />
              <span className="grid min-w-0 flex-1">
                <span className="truncate font-medium">{customer.name}</span>
                <span className="truncate text-sm text-muted-foreground">{contactOf(customer)}</span>
              </span>
              <TierChip tier={customer.tier} storeTiers={storeTiers} />
            </button>
          </li>
        ))}
      </ul>
    );
  }

  return (
    <div className="grid gap-3">
      <div className="flex flex-col gap-2 sm:flex-row sm:items-center sm:justify-between">
        <SearchInput className="sm:w-80" value={search} onChange={setSearch} placeholder="Search customers by name, email, or phone" aria-label="Search customers" />
        <div className="flex items-center gap-2">
          <div role="group" aria-label="Quick filters" className="flex gap-1">
            {filters.map((option) => (
              <Button key={option.value} type="button" size="sm" variant={filter === option.value ? "default" : "outline"} aria-pressed={filter === option.value} onClick={() => setFilter(option.value)}>
                {option.label}
              </Button>
            ))}
          </div>
          {canManage ? (
            <Button type="button" size="sm" onClick={onAdd}>
              <PlusIcon aria-hidden />
              Add Customer
            </Button>
          ) : null}
        </div>
      </div>
      {seesBalances && owing.length > 0 ? (
        <p className="text-sm text-muted-foreground" data-slot="owed-line">
          {format(owed)} outstanding across {owing.length} customer(s)
        </p>
      ) : null}
      {body}
      <CustomerProfilePanel customer={selected} storeTiers={storeTiers} onClose={() => onSelect(null)} onViewHistory={onViewHistory} />
    </div>
  );
}
