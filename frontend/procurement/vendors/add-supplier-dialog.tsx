"use client";

/**
 * The supplier form, for adding a supplier or editing one: its name offered from the makers the
 * store type knows, contact details, payment terms and whether it is active. A name another live
 * supplier of the store already has is refused.
 */
import { useState, type ReactNode } from "react";
import { FORM_SUGGESTIONS, suggestionSetFor } from "@/catalog/suggestions";
import { Button, ConfirmDialog, Input, Label, ResponsiveModal, SearchableInput, Switch } from "@/foundation/ui";
import { useStore } from "@/identity";
import { getActiveSuppliersForPO, type SupplierFields } from "../suppliers";
import { isDuplicateSupplierName, type SupplierView } from "./supplier-view";

export interface AddSupplierDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  onAddSupplier: (fields: SupplierFields) => unknown;
  initialSupplier?: SupplierView | null;
  isSubmitting?: boolean;
}

interface SupplierForm {
  name: string;
  contact_person: string;
  email: string;
  phone: string;
  address: string;
  tax_id: string;
  payment_terms: string;
  is_active: boolean;
}

const EMPTY: SupplierForm = { name: "", contact_person: "", email: "", phone: "", address: "", tax_id: "", payment_terms: "", is_active: true };

function formOf(supplier: SupplierView | null | undefined): SupplierForm {
  if (!supplier) return EMPTY;
  return {
    name: supplier.name,
    contact_person: supplier.contactPerson,
    email: supplier.email,
    phone: supplier.phone,
    address: supplier.address,
    tax_id: supplier.taxId,
    payment_terms: Number.parseInt(supplier.paymentTerms, 10) ? String(Number.parseInt(supplier.paymentTerms, 10)) : "",
    is_active: supplier.status === "active",
  };
}

const NAME_EXAMPLES: Record<string, string> = {
  pharmacy: "e.g. Emzor Pharmaceuticals",
  grocery: "e.g. Dangote Foods",
  supermarket: "e.g. Nestle Nigeria",
  retail: "e.g. Unilever Nigeria",
};

const blankAsNull = (text: string) => (text.trim() === "" ? null : text.trim());

function Field({ id, label, children }: { id: string; label: string; children: ReactNode }) {
  return (
    <div className="grid gap-1.5">
      <Label htmlFor={id}>{label}</Label>
      {children}
    </div>
  );
}

export function AddSupplierDialog({ open, onOpenChange, onAddSupplier, initialSupplier, isSubmitting = false }: AddSupplierDialogProps) {
  const { storeType } = useStore();
  const editing = Boolean(initialSupplier);
  const [form, setForm] = useState<SupplierForm>(EMPTY);
  const [shown, setShown] = useState(false);
  const [problem, setProblem] = useState<string | null>(null);
  const [checking, setChecking] = useState(false);
  // Opening fills the form from the supplier being edited, or empties it.
  if (open !== shown) {
    setShown(open);
    if (open) setForm(formOf(initialSupplier));
  }
  const set = <K extends keyof SupplierForm>(key: K, value: SupplierForm[K]) => setForm((current) => ({ ...current, [key]: value }));
  const manufacturers = FORM_SUGGESTIONS[suggestionSetFor(storeType)].manufacturers;

  const submit = async () => {
    const name = form.name.trim();
    if (!name) {
      setProblem("Please fill in the supplier name");
      return;
    }
    setChecking(true);
    try {
      if (isDuplicateSupplierName(await getActiveSuppliersForPO(), name, initialSupplier?.id)) {
        setProblem(`A supplier with the name "${name}" already exists.`);
        return;
      }
    } catch (error) {
      // The check only guards against a slip; saving goes ahead without it.
      console.error("[Suppliers] Couldn't check the supplier name", error);
    } finally {
      setChecking(false);
    }
    const terms = Number.parseInt(form.payment_terms, 10);
    await onAddSupplier({
      name,
      contact_person: blankAsNull(form.contact_person),
      email: blankAsNull(form.email),
      phone: blankAsNull(form.phone),
      address: blankAsNull(form.address),
      tax_id: blankAsNull(form.tax_id),
      payment_terms: Number.isFinite(terms) ? terms : null,
      is_active: form.is_active ? 1 : 0,
    });
    setForm(EMPTY);
  };

  const busy = isSubmitting || checking;
  const description = editing
    ? "Update the supplier's details below."
    : `Add a new ${storeType === "pharmacy" ? "supplier or distributor" : "supplier"} to your database.`;
  return (
    <>
      <ResponsiveModal
        open={open}
        onOpenChange={(next) => !busy && onOpenChange(next)}
        title={editing ? "Edit Supplier" : "Add New Supplier"}
        description={description}
        footer={
          <>
            <Button type="button" variant="outline" disabled={busy} onClick={() => onOpenChange(false)}>
              Cancel
            </Button>
            <Button type="submit" form="supplier-form" disabled={busy}>
              {editing ? "Save Changes" : "Add Supplier"}
            </Button>
          </>
        }
      >
        <form
          id="supplier-form"
          data-slot="supplier-form"
          className="grid gap-4 px-0.5 pb-1"
          onSubmit={(event) => {
            event.preventDefault();
            void submit();
          }}
        >
          <Field id="supplier-name" label="Supplier Name *">
            <SearchableInput
              id="supplier-name"
              options={manufacturers}
              value={form.name}
              onValueChange={(value) => set("name", value)}
              placeholder={NAME_EXAMPLES[storeType] ?? NAME_EXAMPLES.retail}
            />
          </Field>
          <div className="grid gap-4 sm:grid-cols-2">
            <Field id="supplier-contact" label="Contact Person">
              <Input id="supplier-contact" placeholder="Full Name" value={form.contact_person} onChange={(e) => set("contact_person", e.target.value)} />
            </Field>
            <Field id="supplier-email" label="Email">
              <Input id="supplier-email" type="email" placeholder="orders@supplier.com" value={form.email} onChange={(e) => set("email", e.target.value)} />
            </Field>
            <Field id="supplier-phone" label="Phone">
              <Input id="supplier-phone" type="tel" placeholder="+234..." value={form.phone} onChange={(e) => set("phone", e.target.value)} />
            </Field>
            <Field id="supplier-tax-id" label="Tax ID (TIN)">
              <Input id="supplier-tax-id" placeholder="Tax Identification Number" value={form.tax_id} onChange={(e) => set("tax_id", e.target.value)} />
            </Field>
          </div>
          <Field id="supplier-address" label="Address">
            <Input id="supplier-address" placeholder="Office Address" value={form.address} onChange={(e) => set("address", e.target.value)} />
          </Field>
          <Field id="supplier-terms" label="Payment Terms">
            <Input
              id="supplier-terms"
              type="number"
              min={0}
              placeholder="Days (e.g., 30)"
              value={form.payment_terms}
              onChange={(e) => set("payment_terms", e.target.value)}
            />
          </Field>
          <div className="flex items-center justify-between gap-2">
            <Label htmlFor="supplier-active">Active Supplier</Label>
            <Switch id="supplier-active" checked={form.is_active} onCheckedChange={(checked) => set("is_active", checked)} />
          </div>
        </form>
      </ResponsiveModal>
      <ConfirmDialog
        open={problem !== null}
        onOpenChange={(next) => !next && setProblem(null)}
        title="Validation Error"
        description={problem ?? undefined}
        hideCancel
        confirmLabel="OK"
        variant="default"
        onConfirm={() => setProblem(null)}
      />
    </>
  );
}
