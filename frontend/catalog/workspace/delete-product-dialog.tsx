"use client";

import { useQuery } from "@tanstack/react-query";
import { useState } from "react";
import { toast } from "sonner";
import { queryKeys } from "@/foundation/query/query-keys";
import { Button, Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle, errorDescription } from "@/foundation/ui";
import { useDisplayName } from "@/identity";
import { getProductDeletionBlockers } from "../product-reads";
import { deleteProduct } from "../product-writes";
import type { CatalogRow } from "./catalog-rows";

export interface DeleteProductDialogProps {
  product: CatalogRow | null;
  onClose: () => void;
  onDeleted: (product: CatalogRow) => void;
}

/** Asks before deleting a product, or says why it cannot go yet (stock on hand, open orders). */
export function DeleteProductDialog({ product, onClose, onDeleted }: DeleteProductDialogProps) {
  const display = useDisplayName();
  const [deleting, setDeleting] = useState(false);
  const blockers = useQuery({
    ...queryKeys.products.deletionBlockers(product?.id ?? ""),
    queryFn: () => getProductDeletionBlockers(product!.id),
    enabled: !!product,
    staleTime: 0,
  });
  if (!product) return null;
  const name = display(product.name);
  const stock = blockers.data?.stockOnHand ?? 0;
  const orders = blockers.data?.openPurchaseOrders ?? 0;
  const one = orders === 1;

  let title = "Delete Product";
  let text: string;
  let blocked = false;
  if (blockers.isPending) text = "Checking whether anything still depends on this product...";
  else if (stock > 0) {
    title = "Can't Delete Product";
    blocked = true;
    text = `${name} still has ${stock} in stock. Clear the shelf or write the stock off with a stock audit first - deleting it now would leave those units counted in your stock value with no product to show for them.`;
  } else if (orders > 0) {
    title = "Can't Delete Product";
    blocked = true;
    text = `${name} is on ${orders} open purchase ${one ? "order" : "orders"}. Receive or cancel ${one ? "it" : "them"} before deleting the product, or the delivery will have nowhere to book in.`;
  } else {
    text = `Are you sure you want to delete ${name}? It will be removed from the catalog and the till. Past sales and purchase orders stay on record. This can't be undone from here.`;
  }

  const remove = async () => {
    setDeleting(true);
    try {
      await deleteProduct(product.id);
      toast.success("Product deleted");
      onDeleted(product);
      onClose();
    } catch (error) {
      toast.error(errorDescription(error) ?? "Failed to delete product");
    } finally {
      setDeleting(false);
    }
  };

  return (
    <Dialog open onOpenChange={(open) => !open && !deleting && onClose()}>
      <DialogContent showCloseButton={false} data-slot="delete-product-dialog">
        <DialogHeader>
          <DialogTitle>{title}</DialogTitle>
          <DialogDescription>{text}</DialogDescription>
        </DialogHeader>
        {!blockers.isPending && (
          <DialogFooter>
            {blocked ? (
              <Button onClick={onClose}>OK</Button>
            ) : (
              <>
                <Button variant="outline" disabled={deleting} onClick={onClose}>
                  Cancel
                </Button>
                <Button variant="destructive" disabled={deleting} onClick={remove}>
                  Delete Product
                </Button>
              </>
            )}
          </DialogFooter>
        )}
      </DialogContent>
    </Dialog>
  );
}
