"use client";

import { useState } from "react";
import { Alert, AlertDescription, Button, Input, Label, ResponsiveModal, Switch, Textarea } from "@/foundation/ui";
import type { RecordValues } from "@/data/writes";
import type { ServiceRow } from "./services";

export interface ServiceFormValues {
  name: string;
  code: string;
  category: string;
  price: string;
  description: string;
  isActive: boolean;
}

const EMPTY_FORM: ServiceFormValues = { name: "", code: "", category: "", price: "", description: "", isActive: true };

function formFrom(service: ServiceRow | null): ServiceFormValues {
  if (!service) return EMPTY_FORM;
  return {
    name: service.name ?? "",
    code: service.code ?? "",
    category: service.category ?? "",
    price: String(service.price ?? 0),
    description: service.description ?? "",
    isActive: Number(service.is_active) === 1,
  };
}

const orNull = (text: string) => (text.trim() === "" ? null : text.trim());

/** The fields to write, or the message that keeps the dialog open. */
export function serviceFieldsFrom(form: ServiceFormValues): { fields: RecordValues } | { error: string } {
  const name = form.name.trim();
  if (name === "") return { error: "Service name is required." };
  const price = form.price.trim() === "" ? Number.NaN : Number(form.price);
  if (!Number.isFinite(price) || price < 0) return { error: "Please enter a valid price (≥ 0)." };
  return {
    fields: {
      name,
      code: orNull(form.code),
      category: orNull(form.category),
      description: orNull(form.description),
      price,
      is_active: form.isActive ? 1 : 0,
    },
  };
}

export interface ServiceDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  /** The service being edited; null adds one. */
  service: ServiceRow | null;
  onSave: (fields: RecordValues) => Promise<unknown>;
}

/** Adds or edits a service; validation and save failures show in a red box at the top. */
export function ServiceDialog({ open, onOpenChange, service, onSave }: ServiceDialogProps) {
  const [form, setForm] = useState<ServiceFormValues>(() => formFrom(service));
  const [error, setError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const [shownFor, setShownFor] = useState<{ open: boolean; service: ServiceRow | null }>({ open, service });

  // Each opening starts from the service being edited, or from an empty form.
  if (shownFor.open !== open || shownFor.service !== service) {
    setShownFor({ open, service });
    if (open) {
      setForm(formFrom(service));
      setError(null);
    }
  }

  const set = <K extends keyof ServiceFormValues>(key: K) => (value: ServiceFormValues[K]) => setForm((current) => ({ ...current, [key]: value }));

  const save = async () => {
    const checked = serviceFieldsFrom(form);
    if ("error" in checked) {
      setError(checked.error);
      return;
    }
    setSaving(true);
    setError(null);
    try {
      await onSave(checked.fields);
      onOpenChange(false);
    } catch (failure) {
      setError(failure instanceof Error && failure.message ? failure.message : "Failed to save service.");
    } finally {
      setSaving(false);
    }
  };

  return (
    <ResponsiveModal
      open={open}
      onOpenChange={(next) => !saving && onOpenChange(next)}
      title={service ? "Edit Service" : "Add New Service"}
      footer={
        <>
          <Button variant="outline" disabled={saving} onClick={() => onOpenChange(false)}>
            Cancel
          </Button>
          <Button disabled={saving} onClick={save}>
            {saving ? "Saving..." : service ? "Save Changes" : "Create Service"}
          </Button>
        </>
      }
    >
      <form
        className="flex flex-col gap-4 px-0.5 pb-1"
        noValidate
        onSubmit={(event) => {
          event.preventDefault();
          void save();
        }}
      >
        {error && (
          // A filled red box: the destructive colour as text lacks contrast on the dark background.
          <Alert
            variant="destructive"
            data-slot="service-dialog-error"
            className="border-destructive bg-destructive text-destructive-foreground *:data-[slot=alert-description]:text-destructive-foreground"
          >
            <AlertDescription>{error}</AlertDescription>
          </Alert>
        )}
        <div className="flex flex-col gap-2">
          <Label htmlFor="service-name">Service Name *</Label>
          <Input id="service-name" value={form.name} onChange={(e) => set("name")(e.target.value)} placeholder="e.g. Deep Tissue Massage, Consultation, Hair Styling" />
        </div>
        <div className="grid gap-4 sm:grid-cols-2">
          <div className="flex flex-col gap-2">
            <Label htmlFor="service-code">Service Code / SKU</Label>
            <Input id="service-code" value={form.code} onChange={(e) => set("code")(e.target.value)} placeholder="e.g. SRV-SPA-01" />
          </div>
          <div className="flex flex-col gap-2">
            <Label htmlFor="service-category">Category</Label>
            <Input id="service-category" value={form.category} onChange={(e) => set("category")(e.target.value)} placeholder="e.g. Spa, Clinic, Salon" />
          </div>
        </div>
        <div className="flex flex-col gap-2">
          <Label htmlFor="service-price">Standard Price *</Label>
          <Input id="service-price" type="number" min={0} step="any" inputMode="decimal" value={form.price} onChange={(e) => set("price")(e.target.value)} placeholder="0.00" />
        </div>
        <div className="flex flex-col gap-2">
          <Label htmlFor="service-description">Description</Label>
          <Textarea id="service-description" rows={2} value={form.description} onChange={(e) => set("description")(e.target.value)} placeholder="Brief notes or scope of this service (optional)" />
        </div>
        <div className="flex items-center justify-between gap-4 rounded-lg border p-3">
          <div className="flex flex-col gap-1">
            <Label htmlFor="service-active">Available for Sale</Label>
            <p id="service-active-hint" className="text-sm text-muted-foreground">
              Active services appear immediately in POS.
            </p>
          </div>
          <Switch id="service-active" aria-describedby="service-active-hint" checked={form.isActive} onCheckedChange={set("isActive")} />
        </div>
        <button type="submit" hidden aria-hidden tabIndex={-1} />
      </form>
    </ResponsiveModal>
  );
}
