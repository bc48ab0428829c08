"use client";

/**
 * The full-screen order editor. "/procurement/new" first asks for the order details, then builds
 * the lines, and saves a draft or (an immediate purchase) receives it at once after a
 * confirmation; "/procurement/edit?id=" opens an order's lines and saves them. Every save states
 * its payment the same way and counts the selling prices it changes store-wide.
 */
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { ArrowLeftIcon, Loader2Icon } from "lucide-react";
import { useRouter, useSearchParams } from "next/navigation";
import { useEffect, useMemo, useRef, useState } from "react";
import { toast } from "sonner";
import { AddProductDialog } from "@/catalog/product-form/add-product-dialog";
import type { RecordValues } from "@/data/writes";
import { cn } from "@/foundation/format/cn";
import { useFormatCurrency } from "@/foundation/format/use-format-currency";
import { queryKeys } from "@/foundation/query/query-keys";
import {
  Button,
  ConfirmDialog,
  Drawer,
  DrawerContent,
  DrawerTitle,
  DrawerTrigger,
  errorDescription,
  Skeleton,
  useResolvedMediaQuery,
} from "@/foundation/ui";
import { useDisplayName } from "@/identity";
import { countSellingPriceOverrides, getLineTotal, getOrderTotal, markRepricedLines, type PurchaseOrderLine } from "../line-arithmetic";
import { purchaseOrderNumber } from "../purchase-order-number";
import { getPurchaseOrderById } from "../purchase-order-reads";
import { SELF_PURCHASE_VENDOR_ID, storedSupplierId } from "../purchase-order-states";
import { notifySellingPriceUpdates } from "../receive-feedback";
import { useCreateSupplierMutation } from "../use-supplier-queries";
import { AddSupplierDialog } from "../vendors/add-supplier-dialog";
import { amountPaidToStore, loadOrderIntoEditor, paymentStatusForType, type EditorLine } from "./editor-rules";
import { PODetailsDialog, PODetailsFields, PODetailsSummaryBar, type OrderDetails } from "./po-details";
import { OWN_LAYOUT, POItemBuilder, withProduct } from "./po-item-builder";
import { ReceiveConfirmation } from "./receive-confirmation";
import {
  useCreateAndReceivePurchaseOrderMutation,
  useCreateProductMutation,
  useCreatePurchaseOrderMutation,
  useProcurementData,
  useUpdatePurchaseOrderMutation,
  type OrderSave,
} from "./use-procurement-data";
import { vendorName } from "./vendor-combobox";

const NEW_ORDER: OrderDetails = {
  type: "immediate",
  vendorId: SELF_PURCHASE_VENDOR_ID,
  paymentStatus: "paid",
  paymentChosen: false,
  amountPaid: "",
  dueDate: "",
  notes: "",
};

const itemsText = (count: number) => `${count} ${count === 1 ? "item" : "items"}`;

export function PurchaseOrderEditor({ mode }: { mode: "new" | "edit" }) {
  const router = useRouter();
  const params = useSearchParams();
  const client = useQueryClient();
  const format = useFormatCurrency();
  const display = useDisplayName();
  const { matches: wide, resolved } = useResolvedMediaQuery("(min-width: 768px)");
  const { suppliers: suppliersQuery, products, offered } = useProcurementData();
  const suppliers = useMemo(() => suppliersQuery.data ?? [], [suppliersQuery.data]);

  const [details, setDetails] = useState<OrderDetails>(NEW_ORDER);
  const [confirmed, setConfirmed] = useState(mode === "edit");
  const [lines, setLines] = useState<EditorLine[]>([]);
  const [loadedPrices, setLoadedPrices] = useState<Record<string, string>>({});
  const [detailsOpen, setDetailsOpen] = useState(false);
  const [supplierFormOpen, setSupplierFormOpen] = useState(false);
  const [productName, setProductName] = useState<string | null>(null);
  const [confirmingReceive, setConfirmingReceive] = useState(false);
  const [saving, setSaving] = useState(false);
  const savingRef = useRef(false);

  const createSupplier = useCreateSupplierMutation();
  const createProduct = useCreateProductMutation();
  const createOrder = useCreatePurchaseOrderMutation();
  const createAndReceive = useCreateAndReceivePurchaseOrderMutation();
  const updateOrder = useUpdatePurchaseOrderMutation();

  // The new page: `?supplierId=` naming an offered supplier chooses it, once per id.
  const askedSupplier = mode === "new" ? params.get("supplierId") : null;
  const appliedSupplier = useRef<string | null>(null);
  useEffect(() => {
    if (!askedSupplier || appliedSupplier.current === askedSupplier) return;
    if (!suppliers.some((supplier) => supplier.id === askedSupplier)) return;
    appliedSupplier.current = askedSupplier;
    setDetails((current) => ({ ...current, vendorId: askedSupplier }));
  }, [askedSupplier, suppliers]);

  // The edit page: the order, loaded into the editor once.
  const orderId = mode === "edit" ? params.get("id") : null;
  const order = useQuery({ ...queryKeys.purchaseOrders.detail(orderId ?? ""), queryFn: () => getPurchaseOrderById(orderId ?? ""), enabled: Boolean(orderId) });
  const loadedFor = useRef<string | null>(null);
  useEffect(() => {
    if (mode !== "edit" || !orderId) return;
    if (order.isError) toast.error("Couldn't load this purchase order", { description: errorDescription(order.error) });
  }, [mode, orderId, order.isError, order.error]);
  useEffect(() => {
    if (mode !== "edit" || !order.isSuccess || loadedFor.current === orderId) return;
    if (!order.data) {
      toast.error("Purchase order not found");
      router.replace("/procurement");
      return;
    }
    loadedFor.current = orderId;
    const loaded = loadOrderIntoEditor(order.data);
    setDetails({ type: loaded.type, vendorId: loaded.vendorId, paymentStatus: loaded.paymentStatus, paymentChosen: true, amountPaid: loaded.amountPaid, dueDate: loaded.dueDate, notes: loaded.notes });
    setLines(loaded.lines);
    setLoadedPrices(loaded.loadedPrices);
  }, [mode, order.isSuccess, order.data, orderId, router]);

  const total = getOrderTotal(lines, details.type);
  const changeDetails = (patch: Partial<OrderDetails>) =>
    setDetails((current) => {
      const next = { ...current, ...patch };
      if (patch.type && patch.type !== current.type && mode === "new" && !current.paymentChosen) next.paymentStatus = paymentStatusForType(patch.type);
      return next;
    });

  const orderSave = (saved: PurchaseOrderLine[]): OrderSave => ({
    supplierId: storedSupplierId(details.vendorId),
    notes: details.notes.trim() ? details.notes : null,
    lines: saved,
    paymentStatus: details.paymentStatus,
    amountPaid: amountPaidToStore(details.paymentStatus, details.amountPaid, total),
    dueDate: details.dueDate || null,
  });
  // The offered products on the order: what the price counts and warnings look up, with no pass over the whole catalog on each key.
  const offeredById = useMemo(() => new Map(offered.map((product) => [product.id, product])), [offered]);
  const lineProducts = useMemo(() => lines.flatMap((line) => offeredById.get(line.product_id) ?? []), [lines, offeredById]);
  const priceChangesOf = (saved: readonly PurchaseOrderLine[]) => countSellingPriceOverrides(saved.filter((line) => line.reprice !== false), lineProducts);

  /** Runs one save at a time; the editor keeps its state when it fails. */
  const guarded = async (work: () => Promise<void>) => {
    if (savingRef.current) return;
    if (lines.length === 0) {
      toast.error("Add at least one item to the order");
      return;
    }
    savingRef.current = true;
    setSaving(true);
    try {
      await work();
    } finally {
      savingRef.current = false;
      setSaving(false);
    }
  };
  const done = (id: string) => {
    void client.invalidateQueries({ queryKey: ["purchase_orders"] });
    router.push(`/procurement?selected=${encodeURIComponent(id)}`);
  };

  const saveDraft = () =>
    guarded(async () => {
      const immediate = details.type === "immediate";
      const changes = immediate ? priceChangesOf(lines) : 0;
      try {
        const id = await createOrder.mutateAsync({ save: orderSave(lines), type: details.type });
        if (immediate) notifySellingPriceUpdates(changes);
        toast.success("Purchase order saved as draft", {
          description: immediate ? "Pick up where you left off any time, receive it whenever you're ready." : "Remember to mark it as sent once it's on its way to the vendor.",
        });
        done(id);
      } catch (error) {
        toast.error(immediate ? "Couldn't save the draft" : "Couldn't save this purchase", { description: errorDescription(error) });
      }
    });

  const receiveNow = () =>
    guarded(async () => {
      const changes = priceChangesOf(lines);
      try {
        const id = await createAndReceive.mutateAsync(orderSave(lines));
        setConfirmingReceive(false);
        toast.success("Purchase received", { description: "Stock has been added to inventory." });
        notifySellingPriceUpdates(changes);
        done(id);
      } catch (error) {
        toast.error("Couldn't save this purchase", { description: errorDescription(error) });
      }
    });

  const saveEdit = () => {
    if (!orderId) {
      toast.error("Purchase order ID is missing");
      return;
    }
    return guarded(async () => {
      const marked = markRepricedLines(lines, loadedPrices);
      const changes = priceChangesOf(marked);
      try {
        await updateOrder.mutateAsync({ orderId, save: orderSave(marked) });
        toast.success("Purchase Order updated successfully");
        notifySellingPriceUpdates(changes);
        done(orderId);
      } catch (error) {
        toast.error("Couldn't save the changes to this order", { description: errorDescription(error) });
      }
    });
  };

  const addSupplier = async (fields: Parameters<typeof createSupplier.mutateAsync>[0]) => {
    try {
      const id = await createSupplier.mutateAsync(fields);
      toast.success(`${fields.name} added to vendors`);
      await suppliersQuery.refetch();
      setDetails((current) => ({ ...current, vendorId: id }));
      setSupplierFormOpen(false);
    } catch (error) {
      toast.error("Couldn't add the vendor", { description: errorDescription(error) });
    }
  };

  const addProduct = async (payload: RecordValues) => {
    try {
      const id = await createProduct.mutateAsync(payload);
      toast.success(`${display(String(payload.name ?? ""))} added to catalog`);
      const refreshed = await products.refetch();
      void client.invalidateQueries({ queryKey: queryKeys.products.all().queryKey.slice(0, 1) });
      const product = refreshed.data?.find((entry) => entry.id === id);
      if (product) setLines((current) => withProduct(current, product));
      setProductName(null);
    } catch (error) {
      toast.error("Couldn't add the product", { description: errorDescription(error) });
    }
  };

  if (!resolved || (mode === "edit" && !loadedFor.current && !order.isError)) {
    return (
      <div className="grid gap-4 p-4 md:p-6">
        {mode === "edit" && resolved && <p className="text-sm text-muted-foreground">Loading order...</p>}
        <Skeleton className="h-10 w-64" />
        <Skeleton className="h-64 w-full" />
      </div>
    );
  }

  const number = order.data ? purchaseOrderNumber(order.data) : "";
  const immediate = details.type === "immediate";
  const busyLabel = "Saving...";
  const detailFields = {
    details,
    onChange: changeDetails,
    total,
    suppliers,
    onCreateSupplier: () => setSupplierFormOpen(true),
  };

  return (
    <div className="grid gap-4 p-4 pb-24 md:p-6" data-slot="po-editor">
      <header className="flex flex-wrap items-start gap-3">
        <POBackButton lineCount={lines.length} />
        <div className="grid min-w-0 flex-1 gap-0.5">
          <h2 className="text-xl font-semibold">{mode === "new" ? "Create Purchase Order" : "Edit Purchase Order"}</h2>
          <p className="text-sm text-muted-foreground">
            {mode === "new"
              ? !confirmed
                ? "Enter the order details to continue"
                : wide
                  ? "Draft a formal request for stock batch replenishment"
                  : `Draft · ${itemsText(lines.length)}`
              : wide
                ? `Modify draft or sent purchase order · ${number} · ${lines.length} items`
                : `${number} · ${itemsText(lines.length)}`}
          </p>
        </div>
        {confirmed && wide && (
          <div className="text-right">
            <span className="block text-xs text-muted-foreground">Estimated total</span>
            <span className={cn("block h-7 w-48 text-lg font-semibold tabular-nums", OWN_LAYOUT)} data-slot="po-estimated-total">
              {format(total)}
            </span>
          </div>
        )}
        {confirmed && (
          <div className="flex gap-2">
            {mode === "edit" ? (
              <Button type="button" disabled={saving || lines.length === 0} onClick={() => void saveEdit()}>
                {saving && <Loader2Icon className="animate-spin" />}
                {saving ? busyLabel : wide ? "Save Purchase Order" : "Save"}
              </Button>
            ) : (
              <>
                <Button type="button" variant={immediate ? "outline" : "default"} disabled={saving || lines.length === 0} onClick={() => void saveDraft()}>
                  {saving ? busyLabel : wide || !immediate ? "Save as Draft" : "Draft"}
                </Button>
                {immediate && (
                  <Button type="button" disabled={saving || lines.length === 0} onClick={() => (lines.length === 0 ? toast.error("Add at least one item to the order") : setConfirmingReceive(true))}>
                    {saving ? busyLabel : wide ? "Receive & Save" : "Receive"}
                  </Button>
                )}
              </>
            )}
          </div>
        )}
      </header>

      {!confirmed ? (
        <section className="grid max-w-2xl gap-4 rounded-lg border p-4">
          <PODetailsFields {...detailFields} />
          <Button type="button" className="justify-self-end" onClick={() => setConfirmed(true)}>
            Continue to Add Items
          </Button>
        </section>
      ) : (
        <>
          <PODetailsSummaryBar details={details} suppliers={suppliers} showType={mode === "new"} showPayment={mode === "edit"} onEdit={() => setDetailsOpen(true)} />
          <POItemBuilder type={details.type} lines={lines} onLinesChange={setLines} products={offered} onCreateProduct={(name) => setProductName(name)} />
          {!wide && <POMobileSummaryDrawer lines={lines} total={total} vendor={vendorName(details.vendorId, suppliers) || "No vendor selected"} type={details.type} />}
        </>
      )}

      <PODetailsDialog open={detailsOpen} onOpenChange={setDetailsOpen} {...detailFields} hideTypeToggle={mode === "edit"} />
      <AddSupplierDialog open={supplierFormOpen} onOpenChange={setSupplierFormOpen} onAddSupplier={addSupplier} isSubmitting={createSupplier.isPending} />
      <AddProductDialog
        open={productName !== null}
        onOpenChange={(open) => !open && setProductName(null)}
        onAddProduct={(payload) => addProduct(payload)}
        initialData={{ name: productName ?? "" }}
        hideAddAnother
        isSubmitting={createProduct.isPending}
      />
      <ReceiveConfirmation
        open={confirmingReceive}
        onOpenChange={setConfirmingReceive}
        lines={lines}
        products={lineProducts}
        priceChanges={priceChangesOf(lines)}
        saving={saving}
        onConfirm={() => void receiveNow()}
      />
    </div>
  );
}

/** Back to the order list; with lines on the order, only after the user agrees to lose them. */
export function POBackButton({ lineCount }: { lineCount: number }) {
  const router = useRouter();
  const [asking, setAsking] = useState(false);
  return (
    <>
      <Button type="button" variant="ghost" size="icon" aria-label="Back to purchase orders" onClick={() => (lineCount > 0 ? setAsking(true) : router.push("/procurement"))}>
        <ArrowLeftIcon />
      </Button>
      <ConfirmDialog
        open={asking}
        onOpenChange={setAsking}
        title="Discard changes?"
        description={lineCount === 1 ? "The item you added to this order will be lost." : `The ${lineCount} items you added to this order will be lost.`}
        cancelLabel="Keep Editing"
        confirmLabel="Discard"
        onConfirm={() => router.push("/procurement")}
      />
    </>
  );
}

/** The narrow screen's bar of line count and total, opening the order's summary. */
export function POMobileSummaryDrawer({ lines, total, vendor, type }: { lines: readonly EditorLine[]; total: number; vendor: string; type: "standard" | "immediate" }) {
  const format = useFormatCurrency();
  const display = useDisplayName();
  return (
    <Drawer>
      <DrawerTrigger asChild>
        <button type="button" className="fixed inset-x-0 bottom-0 z-30 flex items-center justify-between border-t bg-background p-4 text-sm font-medium" data-slot="po-mobile-summary">
          <span>{itemsText(lines.length)}</span>
          <span className="tabular-nums">{format(total)}</span>
        </button>
      </DrawerTrigger>
      <DrawerContent aria-describedby={undefined} className="grid gap-3 p-4">
        <DrawerTitle>Order Summary</DrawerTitle>
        <p className="text-sm text-muted-foreground">{vendor}</p>
        <ul className="grid gap-2 text-sm">
          {lines.map((line) => (
            <li key={line.key} className="flex justify-between gap-2">
              <span className="min-w-0 truncate">{`${display(line.product_name ?? "")} · ${line.bulk_quantity} ${line.bulk_unit || "Carton"}`}</span>
              <span className="tabular-nums">{format(getLineTotal(line, type))}</span>
            </li>
          ))}
        </ul>
        <div className="flex justify-between border-t pt-2 font-semibold">
          <span>Estimated total</span>
          <span className="tabular-nums">{format(total)}</span>
        </div>
      </DrawerContent>
    </Drawer>
  );
}
