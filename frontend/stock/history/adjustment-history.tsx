"use client";

/** The adjustment history tab: one record per adjustment, searched and filtered by reason, with the adjust flow. */
import { ClipboardListIcon, SlidersHorizontalIcon } from "lucide-react";
import { useEffect, useMemo, useState } from "react";
import { cn } from "@/foundation/format/cn";
import { formatDateSafe } from "@/foundation/format/dates";
import { queryKeys } from "@/foundation/query/query-keys";
import { Button, DateRangePicker, FilterPill, SearchInput, useMediaQuery, VirtualTable, type DateRangeValue } from "@/foundation/ui";
import { dropAddressParams, useAddressParams } from "@/catalog/workspace/use-address-params";
import { useGuardSession } from "@/foundation/frame/guard-session";
import { useHasPermission } from "@/identity";
import { filterAdjustmentGroups, groupAdjustmentMovements, type AdjustmentGroup } from "../adjustment-groups";
import { ADJUSTMENT_REASONS, adjustmentSourceLabel, ALL_ADJUSTMENT_REASONS } from "../adjustment-reasons";
import { AUDIT_REFERENCE_TYPE } from "../constants";
import { AdjustStockFlow } from "./adjust-stock-flow";
import { HistoryPlaceholder, HistoryRangeNote } from "./history-filters";
import { groupByDay } from "./ledger-rows";
import { useMovementHistory } from "./use-movement-history";

const ROW_HEIGHT = 64;
const REASON_OPTIONS = [{ value: ALL_ADJUSTMENT_REASONS, label: "All reasons" }, ...ADJUSTMENT_REASONS.map((reason) => ({ value: reason.label, label: reason.label }))];
const COLUMNS = ["Adjustment ID", "Date", "Reason", "Items", "Net qty"] as const;

const itemCount = (n: number) => `${n} ${n === 1 ? "item" : "items"}`;
const netText = (n: number) => (n > 0 ? `+${n}` : String(n));
const netTone = (n: number) => (n > 0 ? "text-emerald-700 dark:text-emerald-400" : n < 0 ? "text-red-700 dark:text-red-400" : "");

export function AdjustmentHistory() {
  const { isAuthenticated: permissionsKnown } = useGuardSession();
  const mayAdjust = useHasPermission("adjust_stock_counts");
  const wide = useMediaQuery("(min-width: 1024px)");
  const [search, setSearch] = useState("");
  const [reason, setReason] = useState(ALL_ADJUSTMENT_REASONS);
  const [range, setRange] = useState<DateRangeValue>({});
  const [flowOpen, setFlowOpen] = useState(false);

  const params = useAddressParams();
  const action = params.get("action");
  useEffect(() => {
    if (action === null || !permissionsKnown) return;
    if (action === "create" && mayAdjust) setFlowOpen(true);
    dropAddressParams("action");
  }, [action, permissionsKnown, mayAdjust]);

  const history = useMovementHistory(queryKeys.stockAdjustments.list, range, search.trim() !== "" || reason !== ALL_ADJUSTMENT_REASONS);
  const records = useMemo(() => filterAdjustmentGroups(groupAdjustmentMovements(history.movements), { search, reason }), [history.movements, search, reason]);

  if (flowOpen) return <AdjustStockFlow onClose={() => setFlowOpen(false)} />;

  return (
    <div className="flex flex-col gap-3" data-slot="adjustment-history">
      <div className="flex flex-wrap items-center gap-2">
        <SearchInput value={search} onChange={setSearch} placeholder="Search by adjustment ID or product" aria-label="Search adjustments" className="min-w-[220px] flex-1" />
        <FilterPill label="Reason" value={reason} onValueChange={setReason} options={REASON_OPTIONS} />
        <DateRangePicker value={range} onChange={setRange} />
        {!wide && mayAdjust && <Button onClick={() => setFlowOpen(true)}>Adjust Stock</Button>}
      </div>
      <HistoryRangeNote hasRange={history.hasRange} fullHistory={history.fullHistory} onClearRange={() => setRange({})} prefix="Showing the last " />

      {history.loading || records.length === 0 ? (
        <HistoryPlaceholder loading={history.loading} empty={records.length === 0} emptyText="No adjustments found" />
      ) : wide ? (
        <VirtualTable
          aria-label="Stock adjustments"
          rows={records}
          rowHeight={ROW_HEIGHT}
          overscan={8}
          columnCount={COLUMNS.length}
          header={
            <tr>
              {COLUMNS.map((label) => (
                <th key={label} className={cn("h-10 px-2 text-left font-medium", label === "Net qty" && "text-right")}>
                  {label}
                </th>
              ))}
            </tr>
          }
          renderRow={(record) => (
            <tr key={record.referenceId} className="border-b" style={{ height: ROW_HEIGHT }} data-slot="adjustment-row">
              <td className="px-2">
                <span className="block max-w-[280px] truncate font-mono text-xs">{record.referenceId}</span>
                <span className="text-xs text-muted-foreground">{adjustmentSourceLabel(record.source)}</span>
              </td>
              <td className="px-2 text-sm">{record.date ? formatDateSafe(record.date, "d MMM yyyy, HH:mm", "—") : "—"}</td>
              <td className="px-2">
                <span className="block text-sm">{record.reason || "—"}</span>
                {record.note && <span className="block max-w-[260px] truncate text-xs text-muted-foreground">{record.note}</span>}
              </td>
              <td className="px-2 text-sm">{itemCount(record.itemCount)}</td>
              <td className={cn("px-2 text-right font-semibold tabular-nums", netTone(record.netQuantity))}>{netText(record.netQuantity)}</td>
            </tr>
          )}
        />
      ) : (
        <AdjustmentCards records={records} />
      )}
    </div>
  );
}

function AdjustmentCards({ records }: { records: readonly AdjustmentGroup[] }) {
  return (
    <div className="grid gap-4">
      {groupByDay(records, (record) => record.date).map((group) => (
        <section key={group.label} aria-label={group.label} className="grid gap-2">
          <h3 className="text-xs font-semibold tracking-wide text-muted-foreground">{group.label}</h3>
          <ul className="grid gap-2">
            {group.items.map((record) => {
              const Icon = record.source === AUDIT_REFERENCE_TYPE ? ClipboardListIcon : SlidersHorizontalIcon;
              return (
                <li key={record.referenceId} className="flex items-center gap-3 rounded-md border p-3" data-slot="adjustment-row">
                  <span className="flex size-9 shrink-0 items-center justify-center rounded-full bg-amber-100 text-amber-700 dark:bg-amber-950 dark:text-amber-300">
                    <Icon className="size-4" aria-hidden />
                  </span>
                  <span className="grid min-w-0 flex-1 gap-0.5">
                    <span className="truncate font-mono text-xs">{record.referenceId}</span>
                    <span className="truncate text-xs text-muted-foreground">
                      {adjustmentSourceLabel(record.source)} · {record.reason || "—"} · {itemCount(record.itemCount)}
                    </span>
                    <span className="truncate text-xs text-muted-foreground">
                      {record.date ? formatDateSafe(record.date, "HH:mm", "") : ""}
                      {record.note ? ` · ${record.note}` : ""}
                    </span>
                  </span>
                  <span className={cn("text-sm font-semibold tabular-nums", netTone(record.netQuantity))}>{netText(record.netQuantity)}</span>
                </li>
              );
            })}
          </ul>
        </section>
      ))}
    </div>
  );
}
