"use client";

import { ChevronDownIcon, ScanBarcodeIcon } from "lucide-react";
import { useId, useMemo, useState, type ReactNode } from "react";
import { toast } from "sonner";
import type { RecordValues } from "@/data/writes";
import { cn, getCurrencySymbol } from "@/foundation/format";
import { Button, ConfirmDialog, Input, Label, ResponsiveModal, SearchableInput, Switch } from "@/foundation/ui";
import { useDisplayName, useStore } from "@/identity";
import { CameraScannerDialog } from "../camera-scanner/camera-scanner-dialog";
import { CategoryCombobox } from "./category-combobox";
import {
  emptyProductForm,
  formFromProduct,
  missingDetailsMessage,
  packagingLine,
  productPayload,
  readPrice,
  readWholeNumber,
  type EditableProduct,
  type ProductFormInitialData,
  type ProductFormState,
} from "./form-rules";
import { formFieldSuggestions, type PickerOption } from "./picker-candidates";
import { ProductCombobox } from "./product-combobox";
import { UnitPicker } from "./unit-picker";

export interface AddProductDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  /** Saves the payload; `keepOpen` after "Add Another", then `resetForm` empties the form. */
  onAddProduct: (payload: RecordValues, keepOpen: boolean, resetForm: () => void) => unknown;
  editingProduct?: EditableProduct | null;
  initialData?: ProductFormInitialData | null;
  hideAddAnother?: boolean;
  isSubmitting?: boolean;
}

/** The typed texts of the three number fields, read into numbers only on submitting. */
interface NumberTexts {
  sellingPrice: string;
  reorderLevel: string;
  unitsPerBulk: string;
}

const numberTexts = (form: ProductFormState): NumberTexts => ({
  sellingPrice: form.sellingPrice ? String(form.sellingPrice) : "",
  reorderLevel: form.reorderLevel ? String(form.reorderLevel) : "",
  unitsPerBulk: String(form.unitsPerBulk),
});

function startingForm(editing: EditableProduct | null | undefined, initial: ProductFormInitialData | null | undefined): ProductFormState {
  return editing ? formFromProduct(editing) : emptyProductForm(initial);
}

function Field({ label, htmlFor, hint, children }: { label: string; htmlFor: string; hint?: string; children: ReactNode }) {
  return (
    <div className="flex flex-col gap-1.5">
      <Label htmlFor={htmlFor}>{label}</Label>
      {children}
      {hint && <p className="text-xs text-muted-foreground">{hint}</p>}
    </div>
  );
}

function Section({ title, hint, children }: { title: string; hint?: string; children: ReactNode }) {
  return (
    <section className="flex flex-col gap-3">
      <div>
        <h3 className="text-sm font-semibold">{title}</h3>
        {hint && <p className="text-xs text-muted-foreground">{hint}</p>}
      </div>
      {children}
    </section>
  );
}

function SwitchRow({ id, label, note, checked, onChange }: { id: string; label: string; note?: string; checked: boolean; onChange: (on: boolean) => void }) {
  return (
    <div className="flex items-center justify-between gap-4 rounded-lg border p-3">
      <div className="flex flex-col gap-1">
        <Label htmlFor={id}>{label}</Label>
        {note && (
          <p id={`${id}-note`} className="text-xs text-muted-foreground">
            {note}
          </p>
        )}
      </div>
      <Switch id={id} aria-describedby={note ? `${id}-note` : undefined} checked={checked} onCheckedChange={onChange} />
    </div>
  );
}

/** Creates or edits a product; it only collects and checks values, the opener saves them. */
export function AddProductDialog({
  open,
  onOpenChange,
  onAddProduct,
  editingProduct,
  initialData,
  hideAddAnother,
  isSubmitting = false,
}: AddProductDialogProps) {
  const { storeType, storeProfile, t } = useStore();
  const display = useDisplayName();
  const ids = useId();
  const fieldId = (name: string) => `${ids}-${name}`;
  const pharmacy = storeType === "pharmacy";
  const product = t("product");
  const productLower = product.toLowerCase();
  const suggestions = useMemo(() => formFieldSuggestions(storeType, storeProfile?.show_retail_suggestions), [storeType, storeProfile?.show_retail_suggestions]);

  const [form, setForm] = useState<ProductFormState>(() => startingForm(editingProduct, initialData));
  const [texts, setTexts] = useState<NumberTexts>(() => numberTexts(form));
  const [detailsOpen, setDetailsOpen] = useState(() => !!editingProduct || !!initialData);
  const [notice, setNotice] = useState<"validation" | "missing" | null>(null);
  const [scanning, setScanning] = useState(false);
  const [shownFor, setShownFor] = useState({ open, editingProduct, initialData });

  // Each opening starts from the edited product, the opener's data, or an empty form.
  if (shownFor.open !== open || shownFor.editingProduct !== editingProduct || shownFor.initialData !== initialData) {
    setShownFor({ open, editingProduct, initialData });
    if (open) {
      const next = startingForm(editingProduct, initialData);
      setForm(next);
      setTexts(numberTexts(next));
      setDetailsOpen(!!editingProduct || !!initialData);
      setNotice(null);
    }
  }

  const set = <K extends keyof ProductFormState>(key: K) => (value: ProductFormState[K]) => setForm((current) => ({ ...current, [key]: value }));
  const setText = (key: keyof NumberTexts) => (value: string) => setTexts((current) => ({ ...current, [key]: value }));

  const checkedForm = (): ProductFormState => ({
    ...form,
    sellingPrice: readPrice(texts.sellingPrice),
    reorderLevel: readWholeNumber(texts.reorderLevel, 0, 0),
    unitsPerBulk: readWholeNumber(texts.unitsPerBulk, 1, 1),
  });
  const [keepOpen, setKeepOpen] = useState(false);

  const resetForm = () => {
    const next = emptyProductForm();
    setForm(next);
    setTexts(numberTexts(next));
  };
  const handOver = (keep: boolean) => {
    void onAddProduct(productPayload(checkedForm(), editingProduct?.id), keep, resetForm);
  };
  const submit = (keep: boolean) => {
    if (isSubmitting) return;
    if (form.name.trim() === "") {
      setNotice("validation");
      return;
    }
    setKeepOpen(keep);
    if (missingDetailsMessage(checkedForm())) {
      setNotice("missing");
      return;
    }
    handOver(keep);
  };

  const pickName = (option: PickerOption) => {
    if (option.source === "new") {
      set("name")(option.name);
      return;
    }
    setForm((current) => ({
      ...current,
      name: option.name,
      genericName: option.generic_name ?? "",
      manufacturer: option.manufacturer ?? "",
      strength: option.strength ?? "",
      dosageForm: option.dosageForm ?? "",
      category: option.category ? option.category : current.category,
    }));
  };
  const clearName = () =>
    setForm((current) => ({ ...current, name: "", genericName: "", manufacturer: "", strength: "", dosageForm: "" }));

  const categoryWord = t("category");
  const categoryLabel = pharmacy && categoryWord === "Therapeutic Class" ? "Therapeutic Class / Drug Category" : categoryWord;
  const baseUnit = form.baseUnit.trim();
  const packaging = packagingLine(checkedForm());
  const editing = !!editingProduct;
  const busy = isSubmitting;

  const footer = (
    <>
      <Button variant="outline" disabled={busy} onClick={() => onOpenChange(false)}>
        Cancel
      </Button>
      {!hideAddAnother && (
        <Button variant="secondary" disabled={busy} onClick={() => submit(true)}>
          {editing ? "Update & Add Another" : "Save & Add Another"}
        </Button>
      )}
      <Button disabled={busy} onClick={() => submit(false)}>
        {editing ? `Update ${product}` : `Add ${product}`}
      </Button>
    </>
  );

  return (
    <>
      <ResponsiveModal
        open={open}
        onOpenChange={(next) => !busy && onOpenChange(next)}
        title={editing ? `Edit ${product}` : `Add New ${product}`}
        description={
          editing
            ? `Update the details for ${display(editingProduct.name)}. All fields marked with * are required.`
            : `Enter the details for the new ${productLower}. All fields marked with * are required.`
        }
        className="sm:max-w-2xl md:max-h-[90vh]"
        bodyClassName="md:overflow-y-auto"
        footer={footer}
      >
        <form
          className="flex flex-col gap-6 px-0.5 pb-1"
          data-slot="product-form"
          noValidate
          onSubmit={(event) => {
            event.preventDefault();
            submit(false);
          }}
        >
          <Section title="Basic Information">
            <Field label={`${product} Name *`} htmlFor={fieldId("name")}>
              <ProductCombobox
                id={fieldId("name")}
                value={form.name}
                onChange={pickName}
                onClear={clearName}
                showCreateNewOption={false}
                placeholder={pharmacy ? "e.g., Panadol Extra" : "e.g., Product Name"}
              />
            </Field>
            <Field
              label={categoryLabel}
              htmlFor={fieldId("category")}
              hint={categoryLabel === "Therapeutic Class / Drug Category" ? "What type of medicine is this? E.g., Pain Relief, Antibiotic, Vitamin." : undefined}
            >
              <CategoryCombobox id={fieldId("category")} value={form.category} onValueChange={set("category")} />
            </Field>
            <div className="grid gap-3 sm:grid-cols-2">
              <Field label="Strength / Size" htmlFor={fieldId("strength")}>
                <SearchableInput id={fieldId("strength")} options={suggestions.strengths} value={form.strength} onValueChange={set("strength")} placeholder="e.g., 500mg or 1L" />
              </Field>
              {pharmacy && (
                <Field label="Dosage Form" htmlFor={fieldId("dosage-form")}>
                  <SearchableInput
                    id={fieldId("dosage-form")}
                    options={suggestions.dosageForms}
                    value={form.dosageForm}
                    onValueChange={set("dosageForm")}
                    placeholder="Select or type dosage form"
                  />
                </Field>
              )}
              <Field label={`Selling Price (${getCurrencySymbol(storeProfile?.currency)})`} htmlFor={fieldId("price")}>
                <Input
                  id={fieldId("price")}
                  type="number"
                  min={0}
                  step="0.01"
                  inputMode="decimal"
                  placeholder="e.g., 1500"
                  value={texts.sellingPrice}
                  onChange={(event) => setText("sellingPrice")(event.target.value)}
                />
              </Field>
              <Field
                label={baseUnit ? `Reorder Level (in ${baseUnit}s)` : "Reorder Level (in base units)"}
                htmlFor={fieldId("reorder")}
                hint="Always entered in base units (see Packaging & Units below), not bulk units. You'll be alerted when stock falls to or below this number."
              >
                <Input
                  id={fieldId("reorder")}
                  type="number"
                  min={0}
                  step="1"
                  inputMode="numeric"
                  placeholder="e.g., 10"
                  value={texts.reorderLevel}
                  onChange={(event) => setText("reorderLevel")(event.target.value)}
                />
              </Field>
            </div>
            <Field label="Barcode (Optional)" htmlFor={fieldId("barcode")}>
              <div className="flex gap-2">
                <Input id={fieldId("barcode")} placeholder="Scan or type barcode" value={form.barcode} onChange={(event) => set("barcode")(event.target.value)} />
                <Button type="button" variant="outline" onClick={() => setScanning(true)}>
                  <ScanBarcodeIcon />
                  Scan Barcode
                </Button>
              </div>
            </Field>
          </Section>

          <section className="flex flex-col gap-3">
            <button
              type="button"
              className="flex items-center justify-between text-left text-sm font-semibold"
              aria-expanded={detailsOpen}
              aria-controls={fieldId("details")}
              onClick={() => setDetailsOpen((current) => !current)}
            >
              Additional Details (Optional)
              <ChevronDownIcon className={cn("size-4 transition-transform", detailsOpen && "rotate-180")} />
            </button>
            {detailsOpen && (
              <div id={fieldId("details")} className="flex flex-col gap-3">
                <div className="grid gap-3 sm:grid-cols-2">
                  {pharmacy && (
                    <Field label="Generic Name" htmlFor={fieldId("generic")}>
                      <SearchableInput id={fieldId("generic")} options={suggestions.generics} value={form.genericName} onValueChange={set("genericName")} placeholder="e.g., Acetaminophen" />
                    </Field>
                  )}
                  <Field label="Manufacturer" htmlFor={fieldId("manufacturer")}>
                    <SearchableInput
                      id={fieldId("manufacturer")}
                      options={suggestions.manufacturers}
                      value={form.manufacturer}
                      onValueChange={set("manufacturer")}
                      placeholder="Select or type manufacturer"
                    />
                  </Field>
                  <Field label={t("registration_number")} htmlFor={fieldId("registration")}>
                    <Input id={fieldId("registration")} placeholder="e.g., A4-1234" value={form.nafdacNumber} onChange={(event) => set("nafdacNumber")(event.target.value)} />
                  </Field>
                </div>
                {pharmacy && (
                  <>
                    <SwitchRow id={fieldId("rx")} label="Requires Prescription (Rx)" checked={form.requiresPrescription} onChange={set("requiresPrescription")} />
                    <SwitchRow id={fieldId("controlled")} label="Controlled Substance" checked={form.isControlled} onChange={set("isControlled")} />
                  </>
                )}
                <SwitchRow
                  id={fieldId("online")}
                  label="Show Online"
                  note="List this product on your online store (also requires Online Store enabled in Settings)"
                  checked={form.showOnline}
                  onChange={set("showOnline")}
                />
              </div>
            )}
          </section>

          <Section
            title="Packaging & Units"
            hint="You buy in bulk (e.g., Carton) but sell and track stock in base units (e.g., Tablet). Reorder level, stock counts, and sales are always in base units. This section just defines the conversion."
          >
            <div className="grid gap-3 sm:grid-cols-3">
              <Field label="Bulk Unit (purchasing)" htmlFor={fieldId("bulk")} hint="The unit you order from suppliers in, e.g. Carton, Box, Pack.">
                <UnitPicker id={fieldId("bulk")} value={form.bulkUnit} onChange={set("bulkUnit")} placeholder="e.g., Carton" />
              </Field>
              <Field label="Contains how many base units?" htmlFor={fieldId("per-bulk")}>
                <div className="flex items-center gap-2">
                  <span className="text-sm whitespace-nowrap text-muted-foreground">{`1 ${form.bulkUnit.trim() || "Bulk"} =`}</span>
                  <Input
                    id={fieldId("per-bulk")}
                    type="number"
                    min={1}
                    step="1"
                    inputMode="numeric"
                    value={texts.unitsPerBulk}
                    onChange={(event) => setText("unitsPerBulk")(event.target.value)}
                  />
                </div>
              </Field>
              <Field
                label="Base Unit (selling & stock)"
                htmlFor={fieldId("base")}
                hint="The smallest unit you sell, e.g. Tablet, Capsule, Softgel. Stock levels and Reorder Level are always shown in this unit."
              >
                <UnitPicker id={fieldId("base")} value={form.baseUnit} onChange={set("baseUnit")} placeholder="e.g., Tablet" />
              </Field>
            </div>
            {packaging && (
              <p className="text-sm font-medium" data-slot="packaging-line">
                {packaging}
              </p>
            )}
          </Section>
          <button type="submit" hidden aria-hidden tabIndex={-1} />
        </form>
      </ResponsiveModal>

      <ConfirmDialog
        open={notice === "validation"}
        onOpenChange={(next) => !next && setNotice(null)}
        title="Validation Error"
        description="Please enter a name"
        confirmLabel="OK"
        hideCancel
        variant="default"
        onConfirm={() => setNotice(null)}
      />
      <ConfirmDialog
        open={notice === "missing"}
        onOpenChange={(next) => !next && setNotice(null)}
        title="Missing details"
        description={missingDetailsMessage(checkedForm()) ?? ""}
        confirmLabel="Continue Anyway"
        variant="default"
        onConfirm={() => {
          setNotice(null);
          handOver(keepOpen);
        }}
      />
      <CameraScannerDialog
        isOpen={scanning}
        onClose={() => setScanning(false)}
        onScanSuccess={(code) => {
          set("barcode")(code);
          toast.success("Barcode scanned successfully");
        }}
      />
    </>
  );
}
