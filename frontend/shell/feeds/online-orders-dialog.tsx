"use client";

/** "Online Orders": the web shop's orders, and fulfilling a pending one into a local sale. */
import { useQuery } from "@tanstack/react-query";
import { Loader2Icon } from "lucide-react";
import { useState } from "react";
import { toast } from "sonner";
import { formatCurrency } from "@/foundation/format/currency";
import { formatDateTime } from "@/foundation/format/dates";
import { queryClient } from "@/foundation/query/query-client";
import { queryKeys } from "@/foundation/query/query-keys";
import {
  AlertDialog,
  AlertDialogAction,
  AlertDialogCancel,
  AlertDialogContent,
  AlertDialogDescription,
  AlertDialogFooter,
  AlertDialogHeader,
  AlertDialogTitle,
} from "@/foundation/ui/alert-dialog";
import { Badge } from "@/foundation/ui/badge";
import { Button } from "@/foundation/ui/button";
import { Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle } from "@/foundation/ui/dialog";
import { useAuth, useStore } from "@/identity";
import { useStockVisibility } from "@/pos/use-stock-visibility";
import { apiClient } from "@/sync/api-client";
import { findStockGaps, fulfilOnlineOrder, readOnlineOrders, type OnlineOrder, type StockGap } from "./online-orders";
import { useOnlineOrdersDialog } from "./online-orders-store";

const errorText = (error: unknown) => (error instanceof Error && error.message ? error.message : "Failed to fulfill order");

function useFulfilment() {
  const { user } = useAuth();
  const { activeStoreId, storeProfile } = useStore();
  const [busyOrder, setBusyOrder] = useState<string | null>(null);
  const [check, setCheck] = useState<{ order: OnlineOrder; gaps: StockGap[] } | null>(null);

  const fulfil = async (order: OnlineOrder) => {
    const storeId = user?.store_id || activeStoreId;
    if (!storeId) return;
    setBusyOrder(order.id);
    try {
      await fulfilOnlineOrder(order, {
        storeId,
        cashierId: user?.id ?? null,
        recordShortfallAsOwed: Number(storeProfile?.allow_sale_without_stock) === 1,
      });
      toast.success("Order fulfilled and recorded locally");
      await queryClient.invalidateQueries({ queryKey: queryKeys.onlineOrders.all().queryKey });
    } catch (error) {
      console.error("Failed to fulfill online order", error);
      toast.error(errorText(error));
    } finally {
      setBusyOrder(null);
    }
  };

  const press = async (order: OnlineOrder) => {
    if (busyOrder !== null || check !== null) return;
    setBusyOrder(order.id);
    let gaps: StockGap[];
    try {
      gaps = await findStockGaps(order);
    } catch (error) {
      console.error("Could not check stock for this order", error);
      toast.error("Could not check stock for this order");
      setBusyOrder(null);
      return;
    }
    setBusyOrder(null);
    if (gaps.length > 0) setCheck({ order, gaps });
    else await fulfil(order);
  };

  return { busyOrder, check, press, cancelCheck: () => setCheck(null), fulfilAnyway: (order: OnlineOrder) => (setCheck(null), fulfil(order)) };
}

function OrderCard({ order, busy, disabled, onFulfil }: { order: OnlineOrder; busy: boolean; disabled: boolean; onFulfil(): void }) {
  const { storeProfile } = useStore();
  const currency = storeProfile?.currency as string | undefined;
  return (
    <li className="flex flex-col gap-2 rounded-lg border p-3" data-slot="online-order">
      <div className="flex flex-wrap items-start justify-between gap-2">
        <div className="min-w-0">
          <p className="font-semibold">{order.customer_name}</p>
          <p className="text-sm text-muted-foreground">
            {order.customer_phone} • {order.customer_address || "In-store pickup"}
          </p>
          <p className="text-xs text-muted-foreground">{formatDateTime(order.created_at)}</p>
        </div>
        <div className="flex gap-1">
          <Badge variant="outline">{String(order.order_status).toUpperCase()}</Badge>
          {order.payment_method && <Badge variant="secondary">{order.payment_method}</Badge>}
        </div>
      </div>
      <ul className="flex flex-col gap-1 text-sm">
        {(order.items ?? []).map((item) => (
          <li key={item.id} className="flex justify-between gap-2">
            <span>
              {item.product?.name ?? "Unknown product"} x{item.quantity}
            </span>
            <span>{formatCurrency(Number(item.subtotal) || 0, currency)}</span>
          </li>
        ))}
      </ul>
      <div className="flex items-center justify-between gap-2 border-t pt-2">
        <span className="font-semibold">Total: {formatCurrency(Number(order.total_amount) || 0, currency)}</span>
        {order.order_status === "pending" && (
          <Button size="sm" disabled={disabled} onClick={onFulfil}>
            {busy && <Loader2Icon aria-hidden="true" className="size-4 animate-spin" />}
            Fulfill & Deduct Stock
          </Button>
        )}
      </div>
    </li>
  );
}

function GapAlert({ check, onCancel, onProceed }: { check: { order: OnlineOrder; gaps: StockGap[] } | null; onCancel(): void; onProceed(order: OnlineOrder): void }) {
  const { canSeeQuantities } = useStockVisibility();
  return (
    <AlertDialog open={check !== null} onOpenChange={(open) => !open && onCancel()}>
      <AlertDialogContent>
        <AlertDialogHeader>
          <AlertDialogTitle>Not enough sellable stock for this order</AlertDialogTitle>
          <AlertDialogDescription>
            These items don&apos;t have enough unexpired stock to cover the order. Fulfilling anyway records the sale and logs the shortfall as an oversell against the
            product&apos;s most recent batch, so your stock and profit figures will show it. Check the shelf first if you can.
          </AlertDialogDescription>
        </AlertDialogHeader>
        <ul className="flex flex-col gap-1 text-sm">
          {check?.gaps.map((gap) => (
            <li key={gap.productId}>
              {canSeeQuantities ? `${gap.productName} — ordered ${gap.requested}, sellable ${gap.available}` : `${gap.productName} — ordered ${gap.requested}, not enough in stock`}
            </li>
          ))}
        </ul>
        <AlertDialogFooter>
          <AlertDialogCancel>Cancel</AlertDialogCancel>
          <AlertDialogAction onClick={() => check && onProceed(check.order)}>Fulfill anyway</AlertDialogAction>
        </AlertDialogFooter>
      </AlertDialogContent>
    </AlertDialog>
  );
}

export function OnlineOrdersDialog() {
  const isOpen = useOnlineOrdersDialog((state) => state.isOpen);
  const onClose = useOnlineOrdersDialog((state) => state.onClose);
  const orders = useQuery({
    ...queryKeys.onlineOrders.all(),
    queryFn: async () => readOnlineOrders(await apiClient.getOnlineOrders()),
    enabled: isOpen,
    retry: false,
  });
  const fulfilment = useFulfilment();
  const list = orders.data ?? [];
  return (
    <>
      <Dialog open={isOpen} onOpenChange={(open) => !open && onClose()}>
        <DialogContent className="max-h-[85vh] overflow-y-auto sm:max-w-2xl">
          <DialogHeader>
            <DialogTitle>Online Orders</DialogTitle>
            <DialogDescription className="sr-only">Orders placed in the store&apos;s web shop</DialogDescription>
          </DialogHeader>
          {orders.isLoading ? (
            <div className="flex justify-center py-8" role="status" aria-label="Loading online orders">
              <Loader2Icon aria-hidden="true" className="size-6 animate-spin" />
            </div>
          ) : list.length === 0 ? (
            <p className="py-8 text-center text-sm text-muted-foreground">No online orders found</p>
          ) : (
            <ul className="flex flex-col gap-3">
              {list.map((order) => (
                <OrderCard
                  key={order.id}
                  order={order}
                  busy={fulfilment.busyOrder === order.id}
                  disabled={fulfilment.busyOrder === order.id}
                  onFulfil={() => void fulfilment.press(order)}
                />
              ))}
            </ul>
          )}
        </DialogContent>
      </Dialog>
      <GapAlert check={fulfilment.check} onCancel={fulfilment.cancelCheck} onProceed={(order) => void fulfilment.fulfilAnyway(order)} />
    </>
  );
}
