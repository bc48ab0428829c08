"use client";

/**
 * The side panel of one order: its details over the full order, the status timeline and the
 * actions the user may take on it, or the receive panel when goods are being received. Send and
 * delete run one at a time.
 */
import { useQuery } from "@tanstack/react-query";
import { CheckCircle2Icon, CircleIcon, DownloadIcon, Loader2Icon, PackageCheckIcon, PencilIcon, SendIcon, Trash2Icon, XIcon } from "lucide-react";
import Link from "next/link";
import { useRef, useState } from "react";
import { toast } from "sonner";
import { cn } from "@/foundation/format/cn";
import { formatDateToDDMMYYYY } from "@/foundation/format/dates";
import { useFormatCurrency } from "@/foundation/format/use-format-currency";
import { queryKeys } from "@/foundation/query/query-keys";
import { Button, ConfirmDialog, errorDescription, ProductName, ResponsiveDetailPanel } from "@/foundation/ui";
import { useHasPermission } from "@/identity";
import { deletePurchaseOrder, updatePurchaseOrderStatus } from "../purchase-orders";
import { purchaseOrderNumber } from "../purchase-order-number";
import { getPurchaseOrderById, type PurchaseOrderRecord, type PurchaseOrderWithItems } from "../purchase-order-reads";
import { isEditablePurchaseOrderStatus, PURCHASE_ORDER_STATUS } from "../purchase-order-states";
import { ReceiveGoodsPanel } from "../receive-goods-panel";
import { useDownloadOrderPdf } from "./order-pdf";
import { orderTimeline } from "./order-view";
import { OrderStatusBadge } from "./order-status-badge";

export interface OrderDetailPanelProps {
  /** The list row of the selected order, or null when none is selected. */
  order: PurchaseOrderRecord | null;
  onClose: () => void;
}

// Receiving needs room for its seven columns: the whole screen on phones, else 90% of the window.
const RECEIVE_WIDTH = "sm:w-[90vw] sm:max-w-[1500px] sm:min-w-[560px] h-[100dvh] max-h-[100dvh] lg:h-full";

export function OrderDetailPanel({ order, onClose }: OrderDetailPanelProps) {
  const [receiving, setReceiving] = useState(false);
  const [shownId, setShownId] = useState<string | null>(order?.id ?? null);
  if ((order?.id ?? null) !== shownId) {
    setShownId(order?.id ?? null);
    setReceiving(false);
  }
  const detail = useQuery({
    ...queryKeys.purchaseOrders.detail(order?.id ?? ""),
    queryFn: () => getPurchaseOrderById(order?.id ?? ""),
    enabled: Boolean(order),
  });
  const full: PurchaseOrderWithItems | null = order ? { ...(detail.data ?? { items: [] }), ...order } : null;

  return (
    <ResponsiveDetailPanel
      open={order !== null}
      onOpenChange={(open) => !open && onClose()}
      title={order ? `Order ${purchaseOrderNumber(order)}` : "Order details"}
      className={receiving ? RECEIVE_WIDTH : undefined}
    >
      {full && (
        <div className="overflow-y-auto p-4 md:p-6" data-slot="order-detail-panel">
          {receiving && detail.data ? (
            <ReceiveGoodsPanel order={full} onClose={() => setReceiving(false)} onReceived={() => setReceiving(false)} />
          ) : (
            <OrderDetails order={full} loading={detail.isLoading} onClose={onClose} onReceive={() => setReceiving(true)} />
          )}
        </div>
      )}
    </ResponsiveDetailPanel>
  );
}

interface OrderDetailsProps {
  order: PurchaseOrderWithItems;
  loading: boolean;
  onClose: () => void;
  onReceive: () => void;
}

function OrderDetails({ order, loading, onClose, onReceive }: OrderDetailsProps) {
  const format = useFormatCurrency();
  const number = purchaseOrderNumber(order);
  const partial = order.status === PURCHASE_ORDER_STATUS.partiallyReceived;
  return (
    <div className="grid gap-5">
      <header className="flex items-start justify-between gap-2">
        <div className="grid gap-1">
          <div className="flex items-center gap-2">
            <h2 className="text-lg font-semibold">{number}</h2>
            <OrderStatusBadge status={order.status} />
          </div>
          <p className="text-sm text-muted-foreground">
            {`${order.vendor_name || "Unknown Vendor"} · ${formatDateToDDMMYYYY(order.created_at)}`}
            {order.ordered_by_name ? ` · Ordered by ${order.ordered_by_name}` : ""}
          </p>
        </div>
        <Button type="button" variant="ghost" size="icon" aria-label="Close order details" onClick={onClose}>
          <XIcon />
        </Button>
      </header>
      {loading && <p className="text-sm text-muted-foreground">Loading details...</p>}
      {order.notes && <p className="rounded-md bg-muted p-3 text-sm whitespace-pre-wrap">{order.notes}</p>}
      <section aria-labelledby="order-lines-title" className="grid gap-2">
        <h3 id="order-lines-title" className="text-sm font-semibold">
          Line Items
        </h3>
        {order.items.length === 0 ? (
          !loading && <p className="text-sm text-muted-foreground">Line items available in full view</p>
        ) : (
          <ul className="grid divide-y rounded-md border" data-slot="order-lines">
            {order.items.map((item) => (
              <li key={item.id} className="flex items-center justify-between gap-3 p-3 text-sm">
                <span className="grid min-w-0">
                  <ProductName name={item.product_name || "Unknown Product"} className="font-medium" />
                  <span className="text-muted-foreground">
                    {`× ${item.bulk_quantity}`}
                    {partial ? ` (${Number(item.quantity_received) || 0} received)` : ""}
                  </span>
                </span>
                <span className="shrink-0 tabular-nums">{format(Number(item.subtotal) || 0)}</span>
              </li>
            ))}
          </ul>
        )}
        <div className="flex justify-between border-t pt-2 font-semibold">
          <span>Total</span>
          <span className="tabular-nums">{format(Number(order.total_amount) || 0)}</span>
        </div>
      </section>
      <StatusTimeline order={order} />
      <OrderActions order={order} loading={loading} onClose={onClose} onReceive={onReceive} />
    </div>
  );
}

function StatusTimeline({ order }: { order: PurchaseOrderRecord }) {
  return (
    <section aria-labelledby="order-status-title" className="grid gap-2">
      <h3 id="order-status-title" className="text-sm font-semibold">
        Order Status
      </h3>
      <ol className="grid gap-2" data-slot="order-timeline">
        {orderTimeline(order).map((step) => (
          <li key={step.label} data-reached={step.reached} className={cn("flex items-center gap-2 text-sm", !step.reached && "text-muted-foreground")}>
            {step.reached ? <CheckCircle2Icon className="size-4 text-primary" aria-hidden /> : <CircleIcon className="size-4" aria-hidden />}
            {step.label}
            <span className="sr-only">{step.reached ? " (reached)" : " (not yet)"}</span>
          </li>
        ))}
      </ol>
    </section>
  );
}

function OrderActions({ order, loading, onClose, onReceive }: OrderDetailsProps) {
  const canManage = useHasPermission("manage_purchase_orders");
  const canReceive = useHasPermission("receive_purchase_orders");
  const { download, preparing } = useDownloadOrderPdf();
  const [busy, setBusy] = useState(false);
  const running = useRef(false);
  const [confirmingDelete, setConfirmingDelete] = useState(false);

  const status = order.status;
  const editable = isEditablePurchaseOrderStatus(status);
  const immediate = order.type === "immediate";
  const received = status === PURCHASE_ORDER_STATUS.received;
  const receiveLabel =
    status === PURCHASE_ORDER_STATUS.partiallyReceived
      ? "Receive Balance"
      : (immediate && status === PURCHASE_ORDER_STATUS.pending) || status === PURCHASE_ORDER_STATUS.sent
        ? "Receive Goods"
        : null;

  // One send or delete at a time; a second press while one runs is ignored.
  const once = async (work: () => Promise<void>) => {
    if (running.current) return;
    running.current = true;
    setBusy(true);
    try {
      await work();
    } finally {
      running.current = false;
      setBusy(false);
    }
  };

  const markSent = () =>
    once(async () => {
      try {
        await updatePurchaseOrderStatus(order.id, PURCHASE_ORDER_STATUS.sent);
        toast.success("Order marked as sent!");
      } catch (error) {
        toast.error("Couldn't mark the order as sent", { description: errorDescription(error) });
      }
    });

  const remove = () =>
    once(async () => {
      try {
        await deletePurchaseOrder(order.id);
        toast.success("Purchase order deleted successfully");
        setConfirmingDelete(false);
        onClose();
      } catch (error) {
        toast.error("Couldn't delete the purchase order", { description: errorDescription(error) });
      }
    });

  return (
    <div className="grid gap-2 sm:grid-cols-2" data-slot="order-actions">
      <Button type="button" variant="outline" disabled={preparing || loading} onClick={() => void download(order)}>
        {preparing ? <Loader2Icon className="animate-spin" /> : <DownloadIcon />}
        {preparing ? "Preparing..." : "Download PDF"}
      </Button>
      {canManage && editable && (
        <Button asChild variant="outline">
          <Link href={`/procurement/edit?id=${encodeURIComponent(order.id)}`}>
            <PencilIcon />
            Edit Order
          </Link>
        </Button>
      )}
      {canManage && status === PURCHASE_ORDER_STATUS.pending && !immediate && (
        <Button type="button" variant="outline" disabled={busy} onClick={() => void markSent()}>
          <SendIcon />
          {busy ? "Working..." : "Mark as Sent"}
        </Button>
      )}
      {canReceive && receiveLabel && (
        <Button type="button" disabled={loading} onClick={onReceive}>
          <PackageCheckIcon />
          {receiveLabel}
        </Button>
      )}
      {received && (
        <Button type="button" disabled>
          <CheckCircle2Icon />
          Completed
        </Button>
      )}
      {canManage && editable && (
        <Button type="button" variant="destructive" disabled={busy} onClick={() => setConfirmingDelete(true)}>
          <Trash2Icon />
          Delete
        </Button>
      )}
      <ConfirmDialog
        open={confirmingDelete}
        onOpenChange={setConfirmingDelete}
        title="Are you absolutely sure?"
        description="This action cannot be undone. This will permanently delete this purchase order and remove its data."
        cancelLabel="Cancel"
        confirmLabel="Delete Order"
        onConfirm={remove}
      />
    </div>
  );
}
