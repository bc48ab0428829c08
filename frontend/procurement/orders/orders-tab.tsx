"use client";

/**
 * The orders tab: the store's purchase orders (only the user's own without the activity-log
 * permission) under status chips and a fuzzy search, a table from 1024 px and cards below, and
 * the side panel of the selected order. `?selected=<id>` selects that order once and leaves the
 * address.
 */
import { useQuery } from "@tanstack/react-query";
import { useSearchParams } from "next/navigation";
import { ClipboardListIcon, PlusIcon } from "lucide-react";
import Link from "next/link";
import { useEffect, useMemo, useRef, useState } from "react";
import { formatDateToDDMMYYYY } from "@/foundation/format/dates";
import { useFormatCurrency } from "@/foundation/format/use-format-currency";
import { queryKeys } from "@/foundation/query/query-keys";
import { genericFuzzySearch } from "@/foundation/search";
import {
  Button,
  ChoiceChips,
  EmptyState,
  SearchInput,
  Table,
  TableBody,
  TableCell,
  TableHead,
  TableHeader,
  TableRow,
  useDebouncedValue,
  useMediaQuery,
} from "@/foundation/ui";
import { normalizeRole, useAuth, useHasPermission } from "@/identity";
import { usePullToRefreshHandler } from "@/shell/pull-to-refresh";
import { CloseMatchBanner } from "../close-match-banner";
import { useDropSearchParam } from "../use-drop-search-param";
import { purchaseOrderNumber } from "../purchase-order-number";
import { getPurchaseOrders, type PurchaseOrderRecord } from "../purchase-order-reads";
import { RequestItemDialog } from "../request-item-dialog";
import { OrderDetailPanel } from "./order-detail-panel";
import { OrderStatusBadge } from "./order-status-badge";
import { matchesOrderFilter, ORDER_FILTERS, type OrderFilter } from "./order-view";

const vendorOf = (order: PurchaseOrderRecord) => order.vendor_name || "Unknown Vendor";

export function OrdersTab() {
  const { user, isAdmin } = useAuth();
  const seesAll = useHasPermission("view_activity_log");
  const canManage = useHasPermission("manage_purchase_orders");
  const isAuditor = normalizeRole(user?.role) === "auditor";
  const ownerFilter = seesAll ? null : (user?.id ?? null);
  const orders = useQuery({ ...queryKeys.purchaseOrders.all(ownerFilter), queryFn: () => getPurchaseOrders(ownerFilter), enabled: Boolean(user) });
  usePullToRefreshHandler(() => orders.refetch());
  const format = useFormatCurrency();
  const wide = useMediaQuery("(min-width: 1024px)");

  const [filter, setFilter] = useState<OrderFilter>("all");
  const [search, setSearch] = useState("");
  const settledSearch = useDebouncedValue(search, 150);
  const [requesting, setRequesting] = useState(false);

  const all = useMemo(() => orders.data?.data ?? [], [orders.data]);
  const searched = useMemo(() => {
    const chipped = all.filter((order) => matchesOrderFilter(order, filter));
    return genericFuzzySearch(settledSearch, chipped, ["vendor_name", "id"]);
  }, [all, filter, settledSearch]);
  const shown = searched.results;

  const [selectedId, setSelectedId] = useSelectedOrder();
  const selected = all.find((order) => order.id === selectedId) ?? null;

  // The panel closes by itself once its order, having been listed, leaves the list (a filter, say).
  const listedSelection = useRef<string | null>(null);
  const selectedShown = shown.some((order) => order.id === selectedId);
  useEffect(() => {
    if (!selectedId) listedSelection.current = null;
    else if (selectedShown) listedSelection.current = selectedId;
    else if (listedSelection.current === selectedId) setSelectedId(null);
  }, [selectedId, selectedShown, setSelectedId]);

  let body;
  if (orders.isError) {
    body = (
      <EmptyState
        title="Couldn't load orders"
        description="Something went wrong reading the order list."
        action={{ label: "Try again", onClick: () => void orders.refetch() }}
      />
    );
  } else if (orders.isLoading || !orders.data) {
    body = <p className="px-4 py-10 text-center text-sm text-muted-foreground">Loading orders...</p>;
  } else if (shown.length === 0) {
    const action = isAdmin
      ? { label: "Create Purchase Order", href: "/procurement/new", icon: PlusIcon }
      : isAuditor
        ? undefined
        : { label: "Request Product", onClick: () => setRequesting(true) };
    body = <EmptyState icon={ClipboardListIcon} title="No purchase orders found" action={action} />;
  } else if (wide) {
    body = (
      <Table aria-label="Purchase orders">
        <TableHeader>
          <TableRow>
            <TableHead>PO Number</TableHead>
            <TableHead>Vendor</TableHead>
            <TableHead>Date</TableHead>
            <TableHead className="text-right">Amount</TableHead>
            <TableHead>Status</TableHead>
          </TableRow>
        </TableHeader>
        <TableBody>
          {shown.map((order) => (
            <TableRow
              key={order.id}
              data-slot="order-row"
              data-state={order.id === selectedId ? "selected" : undefined}
              className="cursor-pointer"
              onClick={() => setSelectedId(order.id)}
            >
              <TableCell className="font-medium">
                <button type="button" className="text-left" onClick={() => setSelectedId(order.id)}>
                  {purchaseOrderNumber(order)}
                </button>
              </TableCell>
              <TableCell>{vendorOf(order)}</TableCell>
              <TableCell>{formatDateToDDMMYYYY(order.created_at)}</TableCell>
              <TableCell className="text-right tabular-nums">{format(Number(order.total_amount) || 0)}</TableCell>
              <TableCell>
                <OrderStatusBadge status={order.status} />
              </TableCell>
            </TableRow>
          ))}
        </TableBody>
      </Table>
    );
  } else {
    body = (
      <ul className="grid gap-2">
        {shown.map((order) => (
          <li key={order.id}>
            <button
              type="button"
              data-slot="order-row"
              className="flex w-full items-center gap-3 rounded-md border p-3 text-left"
              onClick={() => setSelectedId(order.id)}
            >
              <span aria-hidden className="flex size-10 shrink-0 items-center justify-center rounded-md bg-muted text-xs font-semibold">
                PO
              </span>
              <span className="grid min-w-0 flex-1">
                <span className="truncate font-medium">{vendorOf(order)}</span>
                <span className="truncate text-sm text-muted-foreground">{`${purchaseOrderNumber(order)} · ${formatDateToDDMMYYYY(order.created_at)}`}</span>
              </span>
              <span className="grid justify-items-end gap-1">
                <span className="text-sm font-medium tabular-nums">{format(Number(order.total_amount) || 0)}</span>
                <OrderStatusBadge status={order.status} />
              </span>
            </button>
          </li>
        ))}
      </ul>
    );
  }

  return (
    <div className="grid gap-3" data-slot="orders-tab">
      <div className="flex flex-col gap-2 lg:flex-row lg:items-center lg:justify-between">
        <ChoiceChips label="Order status" options={ORDER_FILTERS} value={filter} onValueChange={(value) => setFilter(value as OrderFilter)} />
        <div className="flex items-center gap-2">
          <SearchInput className="flex-1 lg:w-72" value={search} onChange={setSearch} placeholder="Search vendor or PO#..." aria-label="Search orders" />
          {canManage && (
            <Button asChild size="sm">
              <Link href="/procurement/new">
                <PlusIcon />
                Create Purchase Order
              </Link>
            </Button>
          )}
        </div>
      </div>
      <CloseMatchBanner shown={searched.isFuzzyFallback} />
      {body}
      {wide && !selected && shown.length > 0 && <p className="text-center text-sm text-muted-foreground">Select an order to view details</p>}
      <OrderDetailPanel order={selected} onClose={() => setSelectedId(null)} />
      <RequestItemDialog open={requesting} onOpenChange={setRequesting} />
    </div>
  );
}

/** The selected order's id; `?selected=` in the address chooses it once and is then removed. */
function useSelectedOrder(): [string | null, (id: string | null) => void] {
  const asked = useSearchParams().get("selected");
  const drop = useDropSearchParam();
  const [selectedId, setSelectedId] = useState<string | null>(null);
  useEffect(() => {
    if (!asked) return;
    setSelectedId(asked);
    drop("selected");
  }, [asked]);
  return [selectedId, setSelectedId];
}
