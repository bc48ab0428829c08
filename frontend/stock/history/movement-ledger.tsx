"use client";

/**
 * The movement ledger tab: every visible movement of the store, newest first, as a virtualised
 * table from 1024 px and as cards grouped by day below, with its type filter, search and range.
 */
import { useQueryClient } from "@tanstack/react-query";
import { useEffect, useMemo, useRef, useState } from "react";
import { cn } from "@/foundation/format/cn";
import { queryKeys } from "@/foundation/query/query-keys";
import { genericFuzzySearch } from "@/foundation/search";
import {
  DateRangePicker,
  FilterPill,
  ScrollToTopButton,
  SearchInput,
  SortableHeaderCell,
  useMediaQuery,
  useSortableData,
  VirtualTable,
  type DateRangeValue,
} from "@/foundation/ui";
import { dropAddressParams, useAddressParams } from "@/catalog/workspace/use-address-params";
import { useAuth, useStore } from "@/identity";
import { FILTER_TYPES, formatMovementDate, formatMovementTime, getTypeIcon, getTypeIconBg, matchesMovementFilter } from "../movement-display";
import { TransferStockDialog } from "../transfer/transfer-stock-dialog";
import { HistoryPlaceholder, HistoryRangeNote, useArrowKeysScroll } from "./history-filters";
import { groupByDay, toLedgerRow, type LedgerRow } from "./ledger-rows";
import { MovementTypeBadge, ReviewBadges, signedQuantity } from "./movement-badges";
import { MovementDetailDialog } from "./movement-detail-dialog";
import { useMovementHistory } from "./use-movement-history";

const ROW_HEIGHT = 52;
const SEARCH_FIELDS: (keyof LedgerRow)[] = ["product", "reference", "reason", "user"];
const TYPE_OPTIONS = FILTER_TYPES.map((type) => ({ value: type.id, label: type.label }));

type SortKey = "time" | "product" | "type" | "quantity" | "reference" | "user";
const COLUMNS: readonly { key: SortKey; label: string; className?: string }[] = [
  { key: "time", label: "Time", className: "w-[150px]" },
  { key: "product", label: "Product" },
  { key: "type", label: "Type", className: "w-[190px]" },
  { key: "quantity", label: "Qty", className: "w-[80px] text-right" },
  { key: "reference", label: "Reference / Reason" },
  { key: "user", label: "User", className: "w-[140px]" },
];
const ACCESSORS: Record<SortKey, (row: LedgerRow) => unknown> = {
  time: (row) => row.date ?? "",
  product: (row) => row.product,
  type: (row) => row.type,
  quantity: (row) => row.quantity,
  reference: (row) => row.reference || row.reason,
  user: (row) => row.user,
};

const referenceText = (row: LedgerRow) => row.reference || row.reason || "-";

function cardLine(row: LedgerRow): string {
  const what = row.type === "sale" && row.reference ? `Sale ${row.reference}` : row.type === "purchase" && row.reference ? `PO-${row.reference}` : row.reason || row.reference || "-";
  return `${what} · ${row.user.split(" ")[0]}`;
}

function quantityTone(row: LedgerRow): string {
  if (row.type === "sale" || row.type === "transfer_in" || row.type === "transfer_out") return "text-foreground";
  return row.quantity > 0 ? "text-emerald-700 dark:text-emerald-400" : "text-red-700 dark:text-red-400";
}

/** The address's action=transfer opens the transfer dialog for an administrator with several stores, and is dropped either way. */
function useTransferAction(mayTransfer: boolean, ready: boolean, open: () => void): void {
  const params = useAddressParams();
  const action = params.get("action");
  const openRef = useRef(open);
  openRef.current = open;
  useEffect(() => {
    if (action === null || !ready) return;
    if (action === "transfer" && mayTransfer) openRef.current();
    dropAddressParams("action");
  }, [action, ready, mayTransfer]);
}

export function MovementLedger() {
  const queryClient = useQueryClient();
  const { user, isAdmin, isHydrated } = useAuth();
  const { availableStores, loading: storeLoading } = useStore();
  const wide = useMediaQuery("(min-width: 1024px)");
  const [search, setSearch] = useState("");
  const [type, setType] = useState("all");
  const [range, setRange] = useState<DateRangeValue>({});
  const [selected, setSelected] = useState<LedgerRow | null>(null);
  const [transferOpen, setTransferOpen] = useState(false);
  const [table, setTable] = useState<HTMLDivElement | null>(null);
  const mayTransfer = isAdmin && availableStores.length > 1;
  // A store-less administrator's store list comes after the profile; the action waits for it.
  const storesKnown = !isAdmin || !!user?.store_id || availableStores.length > 0;
  useTransferAction(mayTransfer, isHydrated && !!user && !storeLoading && storesKnown, () => setTransferOpen(true));
  useArrowKeysScroll(table, wide);

  const history = useMovementHistory(queryKeys.stockMovements.list, range, search.trim() !== "" || type !== "all");
  const rows = useMemo(() => {
    const typed = history.movements.map(toLedgerRow).filter((row) => matchesMovementFilter(row.type, type));
    return genericFuzzySearch(search, typed, SEARCH_FIELDS).results;
  }, [history.movements, type, search]);
  const { sortedRows, sortKey, sortDirection, requestSort } = useSortableData(rows, ACCESSORS);
  const refresh = () => void queryClient.invalidateQueries({ queryKey: ["stockMovementsLedger"] });

  return (
    <div className="flex flex-col gap-3" data-slot="movement-ledger">
      <div className={cn("flex flex-col gap-2", wide && "rounded-md border p-3")}>
        <div className="flex flex-wrap items-center gap-2">
          <SearchInput value={search} onChange={setSearch} placeholder="Search by product, reference, or user" aria-label="Search movements" className="min-w-[220px] flex-1" />
          <FilterPill label="Type" value={type} onValueChange={setType} options={TYPE_OPTIONS} />
          <DateRangePicker value={range} onChange={setRange} />
        </div>
        <div className="flex flex-wrap items-center justify-between gap-2">
          <HistoryRangeNote hasRange={history.hasRange} fullHistory={history.fullHistory} onClearRange={() => setRange({})} />
          {wide && <p className="text-xs text-muted-foreground">Immutable log, entries can&apos;t be edited</p>}
        </div>
      </div>

      {history.loading || sortedRows.length === 0 ? (
        <HistoryPlaceholder loading={history.loading} empty={sortedRows.length === 0} emptyText="No movements found" />
      ) : wide ? (
        <>
          <VirtualTable
            aria-label="Stock movements"
            rows={sortedRows}
            rowHeight={ROW_HEIGHT}
            overscan={10}
            columnCount={COLUMNS.length}
            scrollAreaRef={setTable}
            header={
              <tr>
                {COLUMNS.map((column) => (
                  <SortableHeaderCell key={column.key} label={column.label} className={column.className} active={sortKey === column.key} direction={sortDirection} onClick={() => requestSort(column.key)} />
                ))}
              </tr>
            }
            renderRow={(row) => (
              <tr key={row.id} className="cursor-pointer border-b hover:bg-muted/50" style={{ height: ROW_HEIGHT }} onClick={() => setSelected(row)} data-slot="ledger-row">
                <td className="px-2 text-xs leading-tight text-muted-foreground">
                  {row.date ? (
                    <>
                      <span className="block text-foreground">{formatMovementDate(row.date)}</span>
                      {formatMovementTime(row.date)}
                    </>
                  ) : (
                    "-"
                  )}
                </td>
                <td className="px-2 font-medium">
                  <button type="button" className="text-left hover:underline" onClick={() => setSelected(row)}>
                    {row.product}
                  </button>
                </td>
                <td className="px-2">
                  <span className="flex flex-wrap items-center gap-1">
                    <MovementTypeBadge type={row.type} />
                    <ReviewBadges row={row} />
                  </span>
                </td>
                <td className="px-2 text-right font-semibold tabular-nums">{signedQuantity(row.quantity)}</td>
                <td className="max-w-[260px] truncate px-2 text-muted-foreground" title={referenceText(row)}>
                  {referenceText(row)}
                </td>
                <td className="truncate px-2">{row.user}</td>
              </tr>
            )}
          />
          <ScrollToTopButton scrollContainer={table} />
        </>
      ) : (
        <LedgerCards rows={sortedRows} onOpen={setSelected} />
      )}

      <MovementDetailDialog movement={selected} onOpenChange={(open) => !open && setSelected(null)} onReviewed={refresh} />
      {mayTransfer && <TransferStockDialog open={transferOpen} onOpenChange={setTransferOpen} onTransferred={refresh} />}
    </div>
  );
}

function LedgerCards({ rows, onOpen }: { rows: readonly LedgerRow[]; onOpen: (row: LedgerRow) => void }) {
  return (
    <div className="grid gap-4" data-slot="ledger-cards">
      {groupByDay(rows, (row) => row.date).map((group) => (
        <section key={group.label} aria-label={group.label} className="grid gap-2">
          <h3 className="text-xs font-semibold tracking-wide text-muted-foreground">{group.label}</h3>
          <ul className="grid gap-2">
            {group.items.map((row) => {
              const Icon = getTypeIcon(row.type);
              return (
                <li key={row.id}>
                  <button type="button" className="flex w-full items-center gap-3 rounded-md border p-3 text-left" onClick={() => onOpen(row)} data-slot="ledger-row">
                    <span className={cn("flex size-9 shrink-0 items-center justify-center rounded-full", getTypeIconBg(row.type))}>
                      <Icon className="size-4" aria-hidden />
                    </span>
                    <span className="grid min-w-0 flex-1 gap-0.5">
                      <span className="truncate text-sm font-medium">{row.product}</span>
                      <span className="truncate text-xs text-muted-foreground">{cardLine(row)}</span>
                      <span className="flex gap-1">
                        <ReviewBadges row={row} />
                      </span>
                    </span>
                    <span className={cn("text-sm font-semibold tabular-nums", quantityTone(row))}>{signedQuantity(row.quantity)}</span>
                  </button>
                </li>
              );
            })}
          </ul>
        </section>
      ))}
    </div>
  );
}
