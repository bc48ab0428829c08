"use client";

/** Moving units of one product from one store on this device to another, as one paired transfer. */
import { useEffect, useState } from "react";
import { toast } from "sonner";
import {
  Button,
  Input,
  Label,
  ResponsiveModal,
  Select,
  SelectContent,
  SelectItem,
  SelectTrigger,
  SelectValue,
  Textarea,
} from "@/foundation/ui";
import { useAuth, useDisplayName, useHasPermission, useStore } from "@/identity";
import { getTransferableProducts, isInsufficientTransferStock, transferStock, type TransferableProduct } from "../transfers";
import { TransferProductPicker, unitOf } from "./transfer-product-picker";

export interface TransferStockDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  onTransferred?: () => void;
}

type Products = { storeId: string; loading: boolean; rows: TransferableProduct[] };

function StoreSelect({ id, stores, except, value, onChange }: { id: string; stores: readonly { id: string; name?: unknown }[]; except: string; value: string; onChange: (storeId: string) => void }) {
  return (
    <Select value={value} onValueChange={onChange}>
      <SelectTrigger id={id}>
        <SelectValue placeholder="Select a store" />
      </SelectTrigger>
      <SelectContent>
        {stores
          .filter((store) => store.id !== except)
          .map((store) => (
            <SelectItem key={store.id} value={store.id}>
              {typeof store.name === "string" && store.name ? store.name : store.id}
            </SelectItem>
          ))}
      </SelectContent>
    </Select>
  );
}

export function TransferStockDialog({ open, onOpenChange, onTransferred }: TransferStockDialogProps) {
  const { user } = useAuth();
  const { availableStores, activeStoreId, storeProfile } = useStore();
  const display = useDisplayName();
  const chooseDestination = useHasPermission("manage_products");
  const showQuantities = useHasPermission("view_stock_quantities");

  const [source, setSource] = useState("");
  const [chosenDest, setChosenDest] = useState("");
  const [products, setProducts] = useState<Products | null>(null);
  const [product, setProduct] = useState<TransferableProduct | null>(null);
  const [quantityText, setQuantityText] = useState("");
  const [reason, setReason] = useState("");
  const [running, setRunning] = useState(false);
  const dest = chooseDestination ? chosenDest : (activeStoreId ?? "");

  const reset = () => {
    setSource("");
    setChosenDest("");
    setProducts(null);
    setProduct(null);
    setQuantityText("");
    setReason("");
  };
  const close = (next: boolean) => {
    if (!next) reset();
    onOpenChange(next);
  };

  useEffect(() => {
    if (!source) return;
    let current = true;
    setProducts({ storeId: source, loading: true, rows: [] });
    getTransferableProducts(source).then(
      (rows) => current && setProducts({ storeId: source, loading: false, rows }),
      (error: unknown) => {
        console.error("Loading the transferable products failed", error);
        if (current) setProducts({ storeId: source, loading: false, rows: [] });
        toast.error("Failed to load products for that store");
      },
    );
    return () => {
      current = false;
    };
  }, [source]);

  const quantity = /^\d+$/.test(quantityText) ? Number(quantityText) : 0;
  const available = product?.available_quantity ?? 0;
  const tooMuch = !!product && quantity > available;
  const ready = !!source && !!dest && source !== dest && !!product && quantity > 0 && !tooMuch;
  const loading = !!products?.loading;
  const placeholder = !source ? "Select a source store first" : loading ? "Loading products..." : "Select a product";
  const emptyText = source && products && !loading && products.rows.length === 0 ? "No transferable stock in that store" : "No option found.";
  const storeName = (id: string) => availableStores.find((store) => store.id === id)?.name;

  const submit = async () => {
    if (!ready || !product || !user) return;
    setRunning(true);
    try {
      await transferStock({
        sourceStoreId: source,
        destStoreId: dest,
        productId: product.id,
        quantity,
        performedBy: user.id,
        reason: reason.trim() || undefined,
        initiatedByRole: user.role,
      });
      toast.success(`Transferred ${quantity} unit(s) of ${product.name ? display(product.name) : "product"}`);
      onTransferred?.();
      close(false);
    } catch (error) {
      const message = !showQuantities && isInsufficientTransferStock(error) ? "Not enough stock in that store for that quantity" : error instanceof Error && error.message ? error.message : "Transfer failed";
      toast.error(message);
    } finally {
      setRunning(false);
    }
  };

  return (
    <ResponsiveModal
      open={open}
      onOpenChange={close}
      title="Transfer stock"
      description="Move stock from one store to another. This creates a paired transfer entry in both stores' movement history."
      footer={
        <>
          <Button variant="outline" onClick={() => close(false)}>
            Cancel
          </Button>
          <Button disabled={!ready || running} onClick={() => void submit()}>
            {running ? "Transferring..." : "Transfer Stock"}
          </Button>
        </>
      }
    >
      <div className="grid gap-4 overflow-y-auto p-1" data-slot="transfer-stock">
        <div className="grid gap-1.5">
          <Label htmlFor="transfer-source">From store</Label>
          <StoreSelect
            id="transfer-source"
            stores={availableStores}
            except={dest}
            value={source}
            onChange={(next) => {
              if (next === source) return;
              setSource(next);
              setProduct(null);
            }}
          />
        </div>

        <div className="grid gap-1.5">
          <Label htmlFor="transfer-dest">To store</Label>
          {chooseDestination ? (
            <StoreSelect id="transfer-dest" stores={availableStores} except={source} value={chosenDest} onChange={setChosenDest} />
          ) : (
            <Input id="transfer-dest" readOnly value={storeName(dest) || storeProfile?.name || "Your store"} />
          )}
        </div>

        <div className="grid gap-1.5">
          <Label htmlFor="transfer-product">Product</Label>
          <TransferProductPicker
            id="transfer-product"
            products={products?.rows ?? []}
            value={product}
            onChange={setProduct}
            placeholder={placeholder}
            emptyText={emptyText}
            showQuantities={showQuantities}
            disabled={!source || loading}
          />
        </div>

        <div className="grid gap-1.5">
          <Label htmlFor="transfer-quantity">Quantity</Label>
          <Input
            id="transfer-quantity"
            inputMode="numeric"
            disabled={!product}
            value={quantityText}
            onChange={(event) => setQuantityText(event.target.value.replace(/\D/g, "").replace(/^0+/, ""))}
            aria-describedby={product ? "transfer-available" : undefined}
          />
          {product && (
            <p id="transfer-available" className={tooMuch ? "text-xs text-destructive" : "text-xs text-muted-foreground"}>
              {showQuantities
                ? tooMuch
                  ? `Only ${available} available - reduce the quantity.`
                  : `${available} ${unitOf(product)}(s) available`
                : tooMuch
                  ? "Not enough for that quantity"
                  : "Available"}
            </p>
          )}
        </div>

        <div className="grid gap-1.5">
          <Label htmlFor="transfer-reason">Reason (optional)</Label>
          <Textarea id="transfer-reason" placeholder="e.g. Rebalancing low stock" value={reason} onChange={(event) => setReason(event.target.value)} rows={2} />
        </div>
      </div>
    </ResponsiveModal>
  );
}
