"use client";

/**
 * The adjust flow: a reason (and a note), then the products and their quantities, posted as one
 * adjustment. Everything typed lives in the store's adjustment draft until it is submitted.
 */
import { ArrowLeftIcon, Trash2Icon } from "lucide-react";
import { useMemo, useState } from "react";
import { toast } from "sonner";
import { ProductCombobox } from "@/catalog/product-form/product-combobox";
import type { PickerOption } from "@/catalog/product-form/picker-candidates";
import { useProductsWithDetails } from "@/catalog/use-catalog-queries";
import { Button, Input, Label, Textarea, useMediaQuery } from "@/foundation/ui";
import { useAuth, useDisplayName } from "@/identity";
import { draftItemDelta, draftSubmissionItems, typeAdjustmentQuantity, useStockAdjustmentDraftStore, type AdjustmentDraftItem } from "../adjustment-drafts";
import { ADJUSTMENT_REASONS, adjustmentQuantityLabel, adjustmentReasonLabel, buildAdjustmentReason, computeStockAfter } from "../adjustment-reasons";
import { getProductsMovedBy, submitStockAdjustment } from "../stock-adjustments";

const NOTE_LIMIT = 200;

export function AdjustStockFlow({ onClose }: { onClose: () => void }) {
  const [step, setStep] = useState<1 | 2>(1);
  const reason = useStockAdjustmentDraftStore((state) => state.draft.reason);

  return (
    <div className="flex flex-col gap-4" data-slot="adjust-stock-flow">
      <header className="flex items-center gap-3">
        <Button variant="ghost" size="icon" aria-label="Back" onClick={() => (step === 2 ? setStep(1) : onClose())}>
          <ArrowLeftIcon />
        </Button>
        <div>
          <h2 className="text-lg font-semibold">Adjust Stock</h2>
          <p className="text-sm text-muted-foreground">{step === 1 ? "Step 1 of 2 - Pick a reason" : `Step 2 of 2 - ${adjustmentReasonLabel(reason)}`}</p>
        </div>
      </header>
      {step === 1 ? <ReasonStep onContinue={() => setStep(2)} /> : <ItemsStep onDone={onClose} />}
    </div>
  );
}

function ReasonStep({ onContinue }: { onContinue: () => void }) {
  const { draft, setReason, setNote } = useStockAdjustmentDraftStore();
  return (
    <section className="grid max-w-xl gap-4 rounded-md border p-4" aria-labelledby="adjust-preferences">
      <div>
        <h3 id="adjust-preferences" className="font-medium">
          Adjustment preferences
        </h3>
        <p className="text-sm text-muted-foreground">Why is this stock being adjusted?</p>
      </div>
      <fieldset className="grid gap-2">
        <legend className="mb-1 text-sm font-medium">Reason for adjustment</legend>
        {ADJUSTMENT_REASONS.map((option) => (
          <label key={option.value} className="flex cursor-pointer items-start gap-3 rounded-md border p-3 has-[:checked]:border-primary">
            <input type="radio" name="adjustment-reason" value={option.value} checked={draft.reason === option.value} onChange={() => setReason(option.value)} className="mt-1" />
            <span className="grid">
              <span className="text-sm font-medium">{option.label}</span>
              <span className="text-xs text-muted-foreground">{option.hint}</span>
            </span>
          </label>
        ))}
      </fieldset>
      <div className="grid gap-1.5">
        <Label htmlFor="adjustment-note">Note (optional)</Label>
        <Textarea
          id="adjustment-note"
          maxLength={NOTE_LIMIT}
          placeholder="Anything worth recording about this adjustment"
          value={draft.note}
          onChange={(event) => setNote(event.target.value.slice(0, NOTE_LIMIT))}
          rows={3}
        />
      </div>
      <Button className="w-fit" onClick={onContinue}>
        Continue
      </Button>
    </section>
  );
}

const skuOf = (product: { id: string; barcode: string | null }) => product.barcode || `SKU-${product.id.slice(0, 6)}`;

function ItemsStep({ onDone }: { onDone: () => void }) {
  const { user } = useAuth();
  const display = useDisplayName();
  const table = useMediaQuery("(min-width: 640px)");
  const { draft, addItem, removeItem, clearDraft } = useStockAdjustmentDraftStore();
  const { data: catalog } = useProductsWithDetails();
  const [pickerText, setPickerText] = useState("");
  const [submitting, setSubmitting] = useState(false);

  const inDraft = useMemo(() => new Set(draft.items.map((item) => item.productId)), [draft.items]);
  const offered = useMemo<PickerOption[]>(
    () =>
      (catalog ?? [])
        .filter((product) => !inDraft.has(product.id))
        .map((product) => ({ name: product.name, source: "local", localId: product.id, generic_name: product.generic_name, barcode: product.barcode, stock_quantity: product.stock_quantity })),
    [catalog, inDraft],
  );
  const submission = draftSubmissionItems(draft);

  const pick = (option: PickerOption) => {
    // Typed text comes back as a "new" option; only a catalog product is added.
    if (option.source !== "local") {
      setPickerText(option.name);
      return;
    }
    setPickerText("");
    const product = catalog?.find((row) => row.id === option.localId);
    if (!product) return;
    addItem({
      productId: product.id,
      name: product.name,
      sku: skuOf(product),
      currentStock: Number(product.stock_quantity) || 0,
      ...(product.cost_price !== null && Number.isFinite(Number(product.cost_price)) ? { unitCost: Number(product.cost_price) } : {}),
    });
  };

  const type = (productId: string, text: string) => {
    const quantity = text === "" ? null : Number(text);
    if (quantity === null || Number.isSafeInteger(quantity)) void typeAdjustmentQuantity(productId, quantity);
  };

  const submit = async () => {
    setSubmitting(true);
    try {
      const referenceId = await submitStockAdjustment(submission, { reason: buildAdjustmentReason(draft.reason, draft.note), performedBy: user?.id });
      const moved = await getProductsMovedBy(referenceId);
      const posted = submission.filter((item) => moved.has(item.productId));
      if (posted.length > 0) toast.success(`Stock adjusted for ${posted.length} ${posted.length === 1 ? "item" : "items"}.`);
      for (const item of submission.filter((entry) => !moved.has(entry.productId))) toast.warning(`${display(item.name)}: no stock batch, nothing was removed`);
      clearDraft();
      onDone();
    } catch (error) {
      console.error("Recording the stock adjustment failed", error);
      toast.error("Couldn't record this adjustment. Please try again.");
    } finally {
      setSubmitting(false);
    }
  };

  const quantityLabel = adjustmentQuantityLabel(draft.reason);
  const row = (item: AdjustmentDraftItem) => {
    const after = computeStockAfter(item.currentStock, draftItemDelta(draft.reason, item));
    const field = (
      <Input
        aria-label={`${quantityLabel} of ${display(item.name)}`}
        inputMode="numeric"
        className="h-8 w-24"
        value={item.typed && item.quantity !== null ? String(item.quantity) : ""}
        onChange={(event) => type(item.productId, event.target.value.replace(/\D/g, ""))}
      />
    );
    const remove = (
      <Button variant="ghost" size="icon" aria-label={`Remove ${display(item.name)}`} onClick={() => removeItem(item.productId)}>
        <Trash2Icon />
      </Button>
    );
    return { after, field, remove };
  };

  return (
    <section className="grid gap-4 rounded-md border p-4" aria-labelledby="adjust-items">
      <div>
        <h3 id="adjust-items" className="font-medium">
          Items to adjust
        </h3>
        <p className="text-sm text-muted-foreground">Add each item this adjustment affects and enter the quantity.</p>
      </div>
      <ProductCombobox
        aria-label="Add an item"
        value={pickerText}
        onChange={pick}
        onClear={() => setPickerText("")}
        products={offered}
        showGlobalSuggestions={false}
        showCreateNewOption={false}
        placeholder="Search by name, SKU or barcode"
        showSearchIcon
      />
      {draft.items.length === 0 ? (
        <p className="py-6 text-center text-sm text-muted-foreground">No items added yet. Search above to add the first one.</p>
      ) : table ? (
        <table className="w-full text-sm" aria-label="Items to adjust">
          <thead>
            <tr className="border-b text-left">
              <th className="py-2 font-medium">Item</th>
              <th className="py-2 font-medium" title="Quantity currently on hand, before this adjustment">
                Current
              </th>
              <th className="py-2 font-medium">{quantityLabel}</th>
              <th className="py-2 font-medium">Stock After</th>
              <th className="py-2">
                <span className="sr-only">Remove</span>
              </th>
            </tr>
          </thead>
          <tbody>
            {draft.items.map((item) => {
              const cells = row(item);
              return (
                <tr key={item.productId} className="border-b" data-slot="adjust-item">
                  <td className="py-2">
                    <span className="block font-medium">{display(item.name)}</span>
                    <span className="text-xs text-muted-foreground">{item.sku}</span>
                  </td>
                  <td className="py-2 tabular-nums">{item.currentStock}</td>
                  <td className="py-2">{cells.field}</td>
                  <td className="py-2 tabular-nums">{cells.after}</td>
                  <td className="py-2 text-right">{cells.remove}</td>
                </tr>
              );
            })}
          </tbody>
        </table>
      ) : (
        <ul className="grid gap-2">
          {draft.items.map((item) => {
            const cells = row(item);
            return (
              <li key={item.productId} className="grid gap-2 rounded-md border p-3" data-slot="adjust-item">
                <div className="flex items-start justify-between gap-2">
                  <span>
                    <span className="block font-medium">{display(item.name)}</span>
                    <span className="text-xs text-muted-foreground">{item.sku}</span>
                  </span>
                  {cells.remove}
                </div>
                <div className="flex items-center justify-between gap-2 text-sm">
                  <span>Current {item.currentStock}</span>
                  {cells.field}
                  <span>Stock After {cells.after}</span>
                </div>
              </li>
            );
          })}
        </ul>
      )}
      <Button className="w-fit" disabled={submission.length === 0 || submitting} onClick={() => void submit()}>
        {submitting ? "Submitting..." : "Submit adjustment"}
      </Button>
    </section>
  );
}
