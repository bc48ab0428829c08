"use client";

/**
 * The receive panel of an order's detail panel: the quantities delivered per line with optional
 * cost, new selling price, batch number and expiry, the warning when an earlier receipt may have
 * been dropped by the cloud, the stock that goes to owed sales, and the review before receiving
 * anything at no cost, for free or without an expiry date.
 */
import { ArrowLeftIcon, Loader2Icon, TriangleAlertIcon } from "lucide-react";
import { useMemo, useState } from "react";
import {
  Alert,
  AlertDescription,
  AlertTitle,
  Button,
  ConfirmDialog,
  EmptyState,
  ProductName,
  Table,
  TableBody,
  TableCell,
  TableHead,
  TableHeader,
  TableRow,
  useMediaQuery,
} from "@/foundation/ui";
import { useAuth, useStore } from "@/identity";
import { useDisplayName } from "@/identity/store/display-case";
import { EditCategoryDialog, type EditCategoryTarget } from "./edit-category-dialog";
import { formatProductNamesList, zeroPriceAmount } from "./line-arithmetic";
import { OwedSettlementNotice } from "./owed-settlement-notice";
import { purchaseOrderNumber } from "./purchase-order-number";
import type { PurchaseOrderItem, PurchaseOrderWithItems } from "./purchase-order-reads";
import { receiveLinesFromEntries, reviewReceipt, initialReceiveEntries, currentUnitsPerBulk, type ReceiptReview, type ReceiveEntry } from "./receive-entries";
import { useReceivePurchaseOrder } from "./receive-feedback";
import { EditCategoryButton, ReceiptCostInput, ReceiptExpiryInput, ReceiptLotInput, ReceiptSellingPriceInput, ReceivedQuantityInput } from "./receive-fields";
import { ReceiveItemCard } from "./receive-item-card";
import { useDismissDroppedReceiptSignal, useDroppedReceiptSignal } from "./use-receiving-queries";

export interface ReceiveGoodsPanelProps {
  order: PurchaseOrderWithItems;
  /** "Cancel" and the back arrow. */
  onClose: () => void;
  /** After a receipt that did not fail: back to the order's details. */
  onReceived: () => void;
}

function DroppedReceiptWarning({ orderId }: { orderId: string }) {
  const signal = useDroppedReceiptSignal(orderId).data;
  const dismiss = useDismissDroppedReceiptSignal(orderId);
  if (!signal) return null;
  const lines = signal.lineCount === 1 ? "One line's received quantity" : `${signal.lineCount} lines' received quantities`;
  return (
    <Alert variant="destructive" data-slot="dropped-receipt-warning">
      <TriangleAlertIcon />
      <AlertTitle>A receipt against this order may not have been applied</AlertTitle>
      <AlertDescription>
        <p>
          {`${lines} could not be saved, most likely because another device received the same delivery. Count what is physically on the shelf against the figures below and receive any remainder before confirming.`}
        </p>
        <Button type="button" variant="outline" size="sm" disabled={dismiss.isPending} onClick={() => dismiss.mutate(signal.conflictIds)}>
          I&apos;ve checked this
        </Button>
      </AlertDescription>
    </Alert>
  );
}

function ReviewText({ review, zero }: { review: ReceiptReview; zero: string }) {
  const displayName = useDisplayName();
  const names = (list: readonly string[]) => formatProductNamesList(list.map(displayName));
  return (
    <div className="grid gap-2">
      {review.missingExpiry && <p>Some items are missing an expiry date. They will be marked with a warning badge.</p>}
      {review.zeroCostNames.length > 0 && (
        <p>{`Zero Cost Price (${zero}): ${names(review.zeroCostNames)}. Stock will enter inventory without a purchase cost.`}</p>
      )}
      {review.zeroSellingPriceNames.length > 0 && (
        <p>{`Zero Selling Price (${zero}): ${names(review.zeroSellingPriceNames)}. Products will be sold for free (${zero}).`}</p>
      )}
      <p>Are you sure you want to proceed?</p>
    </div>
  );
}

export function ReceiveGoodsPanel({ order, onClose, onReceived }: ReceiveGoodsPanelProps) {
  const { canManageStockBatch } = useAuth();
  const currency = useStore().storeProfile?.currency ?? null;
  const wide = useMediaQuery("(min-width: 640px)");
  const { receive, receiving } = useReceivePurchaseOrder(currency);
  const [entries, setEntries] = useState(() => initialReceiveEntries(order));
  const [shownOrder, setShownOrder] = useState(order.id);
  const [review, setReview] = useState<ReceiptReview | null>(null);
  const [editing, setEditing] = useState<EditCategoryTarget | null>(null);
  if (order.id !== shownOrder) {
    setShownOrder(order.id);
    setEntries(initialReceiveEntries(order));
  }

  const change = (itemId: string) => (patch: Partial<ReceiveEntry>) => setEntries((current) => ({ ...current, [itemId]: { ...current[itemId], ...patch } }));
  const lines = useMemo(() => receiveLinesFromEntries(order, entries), [order, entries]);
  const delivered = useMemo(
    () =>
      order.items.map((item) => ({
        productId: item.product_id,
        baseUnits: (Number(lines.find((line) => line.po_item_id === item.id)?.quantity) || 0) * currentUnitsPerBulk(item),
      })),
    [order.items, lines],
  );
  const editCategory = (item: PurchaseOrderItem) =>
    canManageStockBatch ? () => setEditing({ productId: item.product_id, productName: item.product_name ?? "", categoryName: item.category_name }) : undefined;

  const runReceipt = async () => {
    if (await receive(order.id, lines)) onReceived();
  };
  const confirm = () => {
    const found = reviewReceipt(order, lines);
    if (found) setReview(found);
    else void runReceipt();
  };
  const zero = zeroPriceAmount(currency);

  return (
    <section data-slot="receive-goods-panel" aria-labelledby="receive-goods-title" className="grid gap-4">
      <header className="flex items-start gap-2">
        <Button type="button" variant="ghost" size="icon" aria-label="Back to order details" onClick={onClose}>
          <ArrowLeftIcon />
        </Button>
        <div className="min-w-0">
          <h2 id="receive-goods-title" className="text-lg font-semibold">
            Receive Goods
          </h2>
          <p className="text-sm text-muted-foreground">{`${purchaseOrderNumber(order)} · ${order.vendor_name}`}</p>
        </div>
      </header>
      <DroppedReceiptWarning orderId={order.id} />
      <p className="text-sm text-muted-foreground">Confirm the quantities received and provide the batch/lot numbers and expiry dates for each item.</p>
      <OwedSettlementNotice lines={delivered} />
      {order.items.length === 0 ? (
        <EmptyState title="No items on this order" />
      ) : wide ? (
        <Table>
          <TableHeader>
            <TableRow>
              <TableHead>Item</TableHead>
              <TableHead>Ordered</TableHead>
              <TableHead>Received Qty</TableHead>
              <TableHead>Cost / Base Unit</TableHead>
              <TableHead>New Selling Price</TableHead>
              <TableHead>Batch #</TableHead>
              <TableHead>Expiry</TableHead>
            </TableRow>
          </TableHeader>
          <TableBody>
            {order.items.map((item) => {
              const name = item.product_name ?? "";
              const received = Math.max(0, Number(item.quantity_received) || 0);
              const props = { item, entry: entries[item.id], onChange: change(item.id) };
              const onEdit = editCategory(item);
              return (
                <TableRow key={item.id}>
                  <TableCell className="max-w-48">
                    <div className="flex min-w-0 items-center gap-1">
                      <ProductName name={name} />
                      {onEdit && <EditCategoryButton productName={name} onEdit={onEdit} />}
                    </div>
                  </TableCell>
                  <TableCell>{received > 0 ? `${item.bulk_quantity} (-${received})` : String(item.bulk_quantity)}</TableCell>
                  <TableCell className="w-24">
                    <ReceivedQuantityInput {...props} label={`Received Qty of ${name}`} />
                  </TableCell>
                  <TableCell className="w-36">
                    <ReceiptCostInput {...props} label={`Cost / Base Unit of ${name}`} />
                  </TableCell>
                  <TableCell className="w-32">
                    <ReceiptSellingPriceInput {...props} label={`New Selling Price of ${name}`} />
                  </TableCell>
                  <TableCell className="w-36">
                    <ReceiptLotInput {...props} label={`Batch # of ${name}`} />
                  </TableCell>
                  <TableCell className="w-44">
                    <ReceiptExpiryInput {...props} label={`Expiry of ${name}`} />
                  </TableCell>
                </TableRow>
              );
            })}
          </TableBody>
        </Table>
      ) : (
        <div className="grid gap-3">
          {order.items.map((item) => (
            <ReceiveItemCard key={item.id} item={item} entry={entries[item.id]} onChange={change(item.id)} onEditCategory={editCategory(item)} />
          ))}
        </div>
      )}
      <footer className="flex justify-end gap-2">
        <Button type="button" variant="outline" disabled={receiving} onClick={onClose}>
          Cancel
        </Button>
        <Button type="button" disabled={receiving || order.items.length === 0} onClick={confirm}>
          {receiving && <Loader2Icon className="animate-spin" />}
          {receiving ? "Receiving..." : "Confirm & Receive"}
        </Button>
      </footer>
      <ConfirmDialog
        open={review !== null}
        onOpenChange={(open) => !open && setReview(null)}
        title={review && (review.zeroCostNames.length > 0 || review.zeroSellingPriceNames.length > 0) ? "Review Items Before Receiving" : "Missing Expiry Date"}
        description={review ? <ReviewText review={review} zero={zero} /> : undefined}
        cancelLabel="Go Back"
        confirmLabel="Proceed Anyway"
        variant="default"
        onConfirm={() => {
          void runReceipt();
        }}
      />
      <EditCategoryDialog target={editing} onClose={() => setEditing(null)} />
    </section>
  );
}
