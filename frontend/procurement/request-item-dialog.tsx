"use client";

/**
 * "Log Missing Product": staff note an item a customer asked for. The till opens it with the
 * searched name filled in; the requests tab opens it empty. While the name looks like something
 * the catalog already holds, a hint says so before a needless request is logged.
 */
import { useQuery } from "@tanstack/react-query";
import { useMemo, useState } from "react";
import { toast } from "sonner";
import { getProductList } from "@/catalog/product-reads";
import { useAllCustomers } from "@/customers/use-customer-queries";
import { queryKeys } from "@/foundation/query/query-keys";
import { genericFuzzySearch } from "@/foundation/search";
import {
  Button,
  Dialog,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogTitle,
  Input,
  Label,
  SearchableInput,
  useDebouncedValue,
} from "@/foundation/ui";
import { useDisplayName } from "@/identity";
import { logRequestedProduct } from "./requested-products";

const PRODUCT_NAMES_FRESH_MS = 5 * 60_000;
const HINT_DELAY_MS = 250;
const HINT_MIN_LENGTH = 3;

export interface RequestItemDialogProps {
  open?: boolean;
  onOpenChange?(open: boolean): void;
  initialProductName?: string;
}

/** Whole units asked for: 1 when the text is not a number. */
export function requestedQuantity(text: string): number {
  const value = Number.parseInt(text, 10);
  return Number.isFinite(value) ? value : 1;
}

export function RequestItemDialog({ open: openProp, onOpenChange, initialProductName = "" }: RequestItemDialogProps) {
  const [ownOpen, setOwnOpen] = useState(false);
  const open = openProp ?? ownOpen;
  const [wasOpen, setWasOpen] = useState(false);
  const [productName, setProductName] = useState("");
  const [quantity, setQuantity] = useState("1");
  const [customer, setCustomer] = useState("");
  const [note, setNote] = useState("");
  const [saving, setSaving] = useState(false);
  const shown = useDisplayName();

  // Opening fills in the name the caller searched for.
  if (open !== wasOpen) {
    setWasOpen(open);
    if (open) setProductName(initialProductName);
  }

  const setOpen = (next: boolean) => {
    if (openProp === undefined) setOwnOpen(next);
    onOpenChange?.(next);
  };

  const products = useQuery({ ...queryKeys.products.list(), queryFn: getProductList, staleTime: PRODUCT_NAMES_FRESH_MS, enabled: open });
  const customers = useAllCustomers();
  const names = useMemo(() => (products.data ?? []).map((product) => ({ name: shown(product.name) })), [products.data, shown]);
  const productOptions = useMemo(() => names.map((entry) => entry.name), [names]);
  const customerOptions = useMemo(
    () =>
      (customers.data ?? []).map((row) => {
        const name = `${row.first_name} ${row.last_name ?? ""}`.trim();
        return { label: row.phone ? `${name} (${row.phone})` : name, value: name };
      }),
    [customers.data],
  );

  const settledName = useDebouncedValue(productName, HINT_DELAY_MS).trim();
  const carried = useMemo(() => {
    if (settledName.length < HINT_MIN_LENGTH) return null;
    return genericFuzzySearch(settledName, names, ["name"]).results[0]?.name ?? null;
  }, [settledName, names]);

  const reset = () => {
    setProductName("");
    setQuantity("1");
    setCustomer("");
    setNote("");
  };

  const save = async () => {
    const name = productName.trim();
    if (!name) {
      toast.error("Product name is required");
      return;
    }
    setSaving(true);
    try {
      await logRequestedProduct(name, customer.trim() || undefined, requestedQuantity(quantity), note.trim() || undefined);
      toast.success("Request logged successfully");
      reset();
      setOpen(false);
    } catch (error) {
      console.error("Failed to log the request", error);
      toast.error("An error occurred");
    } finally {
      setSaving(false);
    }
  };

  return (
    <Dialog open={open} onOpenChange={(next) => !saving && setOpen(next)}>
      <DialogContent className="sm:max-w-md">
        <DialogHeader>
          <DialogTitle>Log Missing Product</DialogTitle>
          <DialogDescription>This gets logged for restocking and sent to your manager right away.</DialogDescription>
        </DialogHeader>
        <form
          className="grid gap-3"
          onSubmit={(event) => {
            event.preventDefault();
            void save();
          }}
        >
          <div className="grid gap-1.5">
            <Label htmlFor="request-product-name">Product Name *</Label>
            <SearchableInput
              id="request-product-name"
              options={productOptions}
              value={productName}
              onValueChange={setProductName}
              placeholder="e.g. Amoxicillin 500mg Capsules"
            />
            {carried && (
              <p className="text-xs text-amber-800 dark:text-amber-200" role="status">
                We may already carry <span className="font-semibold">{carried}</span>. Check the catalog before logging a new request; continue anyway
                if this is genuinely a different or out-of-stock item.
              </p>
            )}
          </div>
          <div className="grid gap-1.5">
            <Label htmlFor="request-quantity">Quantity Asked For</Label>
            <Input id="request-quantity" type="number" min={1} step={1} value={quantity} onChange={(event) => setQuantity(event.target.value)} />
          </div>
          <div className="grid gap-1.5">
            <Label htmlFor="request-customer">Customer (Optional)</Label>
            <SearchableInput id="request-customer" options={customerOptions} value={customer} onValueChange={setCustomer} placeholder="Select or type..." />
          </div>
          <div className="grid gap-1.5">
            <Label htmlFor="request-note">Note (Optional)</Label>
            <Input id="request-note" value={note} onChange={(event) => setNote(event.target.value)} placeholder="Brand preference, urgency, etc." />
          </div>
          <DialogFooter>
            <Button type="button" variant="outline" disabled={saving} onClick={() => setOpen(false)}>
              Cancel
            </Button>
            <Button type="submit" disabled={saving}>
              {saving ? "Saving..." : "Save Request"}
            </Button>
          </DialogFooter>
        </form>
      </DialogContent>
    </Dialog>
  );
}
