"use client";

/**
 * The checkout screen's "Recent Sales" tab: today's figures, the filters, and the sales grouped by
 * day in a list that draws only the rows near the view. Each sale opens its details.
 */
import { useQuery } from "@tanstack/react-query";
import { useVirtualizer } from "@tanstack/react-virtual";
import { ReceiptTextIcon } from "lucide-react";
import { useMemo, useRef, useState } from "react";
import { formatMetricCurrency } from "@/foundation/format/currency";
import { getLocalTodayDate } from "@/foundation/format/dates";
import { queryKeys } from "@/foundation/query/query-keys";
import { DateRangePicker, EmptyState, FilterPill, MetricCard, SearchInput, Button, type DateRangeValue } from "@/foundation/ui";
import { useDebouncedValue } from "@/foundation/ui/use-debounced-value";
import { normalizeRole, useAuth, useHasPermission, useStore } from "@/identity";
import { RecentSaleRow } from "./recent-sale-row";
import {
  filterRecentSales,
  groupRecentSales,
  todayFigures,
  type PaymentFilter,
  type SaleTypeFilter,
  type StockFilter,
} from "./recent-sales-view";
import { getPendingResellerCommissionTotal } from "./reseller-commission";
import type { RecentSale } from "./sale-reads";
import { TransactionDetailsDialog, type DetailSale } from "./transaction-details-dialog";
import { recentSalesCashierFilter, useRecentSales } from "./use-sale-queries";

const SEARCH_DELAY_MS = 200;
const HEADING_HEIGHT = 32;
const ROW_HEIGHT = 84;
const OVERSCAN = 8;

const PAYMENT_OPTIONS = [
  { value: "all", label: "All" },
  { value: "cash", label: "Cash" },
  { value: "card", label: "Card" },
  { value: "transfer", label: "Transfer" },
] as const;
const SALE_TYPE_OPTIONS = [
  { value: "all", label: "All" },
  { value: "reseller", label: "Reseller" },
  { value: "store", label: "Store Markup" },
] as const;
const STOCK_OPTIONS = [
  { value: "all", label: "All" },
  { value: "owed", label: "Stock Owed (All)" },
  { value: "open", label: "Stock Owed · Open" },
  { value: "partial", label: "Stock Owed · Partial" },
  { value: "settled", label: "Stock Owed · Settled" },
] as const;

export interface RecentSalesTabProps {
  /** Opens the return dialog for a sale; the rows offer "Return" with `void_refund_sales`. */
  onReturn?: (sale: RecentSale) => void;
  /** Recalls a sale for a return from its details (admins). */
  onRecallReturn?: (sale: DetailSale) => void;
}

export function RecentSalesTab({ onReturn, onRecallReturn }: RecentSalesTabProps) {
  const { user, permissionGroup } = useAuth();
  const { storeProfile } = useStore();
  const canRefund = useHasPermission("void_refund_sales");
  const cashier = recentSalesCashierFilter(user, permissionGroup);
  const role = normalizeRole(user?.role);
  const currency = storeProfile?.currency ?? null;

  const [search, setSearch] = useState("");
  const debouncedSearch = useDebouncedValue(search, SEARCH_DELAY_MS);
  const [range, setRange] = useState<DateRangeValue>({});
  const [payment, setPayment] = useState<PaymentFilter>("all");
  const [saleType, setSaleType] = useState<SaleTypeFilter>("all");
  const [stock, setStock] = useState<StockFilter>("all");
  const [openSale, setOpenSale] = useState<DetailSale | null>(null);

  // A range is read once its start is chosen.
  const readRange = range.from ? range : {};
  const list = useRecentSales(cashier, readRange);
  const today = getLocalTodayDate();
  const todaySales = useRecentSales(cashier, { from: today, to: today });
  const showCommission = saleType === "reseller" && canRefund;
  const pendingCommission = useQuery({
    ...queryKeys.reseller.commissionPendingTotal(),
    queryFn: getPendingResellerCommissionTotal,
    enabled: showCommission,
  });

  const figures = todayFigures(todaySales.data ?? []);
  const shown = useMemo(
    () => filterRecentSales(list.data ?? [], { search: debouncedSearch, payment, saleType, stock }),
    [list.data, debouncedSearch, payment, saleType, stock],
  );
  const entries = useMemo(() => groupRecentSales(shown, new Date()), [shown]);

  const scrollRef = useRef<HTMLDivElement>(null);
  const virtualizer = useVirtualizer({
    count: entries.length,
    getScrollElement: () => scrollRef.current,
    estimateSize: (index) => (entries[index]?.kind === "heading" ? HEADING_HEIGHT : ROW_HEIGHT),
    overscan: OVERSCAN,
    initialRect: { width: 0, height: ROW_HEIGHT * 8 },
  });

  const money = (amount: number) => formatMetricCurrency(amount, currency);

  return (
    <div data-slot="recent-sales-tab" className="flex min-h-0 flex-1 flex-col gap-3">
      <div className="grid grid-cols-2 gap-2 lg:grid-cols-4">
        <MetricCard title="Today's sales" value={money(figures.sales)} />
        <MetricCard title="Today's transactions" value={figures.transactions} />
        <MetricCard title="Today's refunds" value={figures.refunds} />
        {role === "sales_staff" ? null : <MetricCard title="Today's avg. basket" value={money(figures.avgBasket)} />}
      </div>
      {showCommission ? (
        <p data-slot="pending-commissions" className="rounded-md border p-2 text-sm">
          {"Pending reseller commissions: "}
          <span className="font-semibold">{money(pendingCommission.data ?? 0)}</span>
        </p>
      ) : null}

      <div className="flex flex-wrap items-center gap-2">
        <SearchInput
          className="min-w-56 flex-1"
          value={search}
          onChange={setSearch}
          placeholder="Search receipt, customer, or item"
          aria-label="Search receipt, customer, or item"
        />
        <DateRangePicker value={range} onChange={setRange} />
        {range.from || range.to ? (
          <Button type="button" variant="ghost" size="sm" onClick={() => setRange({})}>
            Clear date range
          </Button>
        ) : null}
        <FilterPill label="Payment" value={payment} onValueChange={(value) => setPayment(value as PaymentFilter)} options={PAYMENT_OPTIONS} />
        <FilterPill label="Sale Type" value={saleType} onValueChange={(value) => setSaleType(value as SaleTypeFilter)} options={SALE_TYPE_OPTIONS} />
        <FilterPill label="Stock" value={stock} onValueChange={(value) => setStock(value as StockFilter)} options={STOCK_OPTIONS} />
      </div>

      {list.isSuccess && entries.length === 0 ? (
        <EmptyState
          icon={ReceiptTextIcon}
          title="No recent sales found"
          action={role === "auditor" ? undefined : { label: "Go to POS", href: "/pos" }}
        />
      ) : (
        <div ref={scrollRef} data-slot="recent-sales-list" role="region" aria-label="Recent sales" tabIndex={0} className="min-h-64 flex-1 overflow-auto">
          <div className="relative w-full" style={{ height: virtualizer.getTotalSize() }}>
            {virtualizer.getVirtualItems().map((item) => {
              const entry = entries[item.index];
              return (
                <div
                  key={item.key}
                  data-index={item.index}
                  className="absolute top-0 left-0 w-full"
                  style={{ transform: `translateY(${item.start}px)`, height: item.size }}
                >
                  {entry.kind === "heading" ? (
                    <h3 className="flex h-8 items-end pb-1 text-xs font-semibold tracking-wide text-muted-foreground">{entry.label}</h3>
                  ) : (
                    <RecentSaleRow sale={entry.sale} onOpen={setOpenSale} onReturn={canRefund ? onReturn : undefined} />
                  )}
                </div>
              );
            })}
          </div>
        </div>
      )}
      <TransactionDetailsDialog sale={openSale} onClose={() => setOpenSale(null)} onRecallReturn={onRecallReturn} />
    </div>
  );
}
