"use client";

import { useState } from "react";
import { toast } from "sonner";
import { CategoryCombobox } from "@/catalog/product-form/category-combobox";
import { useQuickEditProductMutation } from "@/catalog/use-catalog-queries";
import { Button, Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle, errorDescription, Label } from "@/foundation/ui";
import { useDisplayName } from "@/identity/store/display-case";

export interface EditCategoryTarget {
  productId: string;
  productName: string;
  categoryName: string | null;
}

/** Files a product under another category from the receive panel: the product changes, not the delivery. */
export function EditCategoryDialog({ target, onClose }: { target: EditCategoryTarget | null; onClose: () => void }) {
  const displayName = useDisplayName();
  const [category, setCategory] = useState("");
  const [shownFor, setShownFor] = useState<string | null>(null);
  const edit = useQuickEditProductMutation();
  if ((target?.productId ?? null) !== shownFor) {
    setShownFor(target?.productId ?? null);
    setCategory(target?.categoryName ?? "");
  }

  const save = async () => {
    if (!target) return;
    try {
      await edit.mutateAsync({ id: target.productId, category });
      toast.success("Category updated");
      onClose();
    } catch (error) {
      toast.error("Couldn't update the category", { description: errorDescription(error) });
    }
  };

  return (
    <Dialog open={target !== null} onOpenChange={(open) => !open && onClose()}>
      <DialogContent>
        <DialogHeader>
          <DialogTitle>Edit category</DialogTitle>
          <DialogDescription>
            {`Change the category ${displayName(target?.productName ?? "")} is filed under. This updates the product itself, not just this delivery.`}
          </DialogDescription>
        </DialogHeader>
        <div className="grid gap-1">
          <Label htmlFor="receive-edit-category">Category</Label>
          <CategoryCombobox id="receive-edit-category" value={category} onValueChange={setCategory} />
        </div>
        <DialogFooter>
          <Button type="button" disabled={edit.isPending} onClick={save}>
            Save category
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
