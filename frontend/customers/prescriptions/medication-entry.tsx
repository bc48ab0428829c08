"use client";

/**
 * The form's medication entry box, its product and strength picked from what is in stock, and the
 * list of the medications added so far with their total.
 */
import { useQuery } from "@tanstack/react-query";
import { PencilIcon, PlusIcon, Trash2Icon } from "lucide-react";
import { useMemo } from "react";
import { toast } from "sonner";
import { getCurrencySymbol } from "@/foundation/format/currency";
import { useFormatCurrency } from "@/foundation/format/use-format-currency";
import { roundMoney } from "@/foundation/money";
import { queryKeys } from "@/foundation/query/query-keys";
import { Button, Combobox, Input, Textarea } from "@/foundation/ui";
import { useDisplayName, useStore } from "@/identity";
import { getAvailableStockBatches } from "@/stock";
import type { PrescriptionItemFields } from "../prescription-records";
import { Field } from "./prescription-chips";
import { CLEARED_MEDICATION_ENTRY, entryCost, medicationFromEntry, type MedicationEntry } from "./prescription-form-rules";

export interface MedicationEntryBoxProps {
  entry: MedicationEntry;
  onChange: (entry: MedicationEntry) => void;
  onAdd: (medication: PrescriptionItemFields) => void;
}

export function MedicationEntryBox({ entry, onChange, onAdd }: MedicationEntryBoxProps) {
  const { storeProfile } = useStore();
  const symbol = getCurrencySymbol(storeProfile?.currency);
  const displayName = useDisplayName();
  const stock = useQuery({ ...queryKeys.stockBatches.available(), queryFn: getAvailableStockBatches });
  const stocked = useMemo(() => stock.data ?? [], [stock.data]);

  // Names are stored lower-case: the picker shows them in the store's case and answers the stored name.
  const products = useMemo(() => {
    const byShown = new Map<string, string>();
    for (const batch of stocked) byShown.set(displayName(batch.product_name), batch.product_name);
    return byShown;
  }, [stocked, displayName]);
  const strengths = useMemo(() => {
    const found = new Set<string>();
    for (const batch of stocked) if (batch.product_name === entry.productName && batch.m_strength) found.add(batch.m_strength);
    return [...found];
  }, [stocked, entry.productName]);

  const set = (key: keyof MedicationEntry, value: string) => onChange({ ...entry, [key]: value });
  const cost = entryCost(entry);

  const add = () => {
    const result = medicationFromEntry(entry, stocked);
    if ("error" in result) {
      toast.error(result.error);
      return;
    }
    onAdd(result.medication);
    onChange(CLEARED_MEDICATION_ENTRY);
  };

  return (
    <fieldset data-slot="medication-entry" className="grid gap-3 rounded-md border p-4">
      <legend className="px-1 text-sm font-semibold">Add Medication</legend>
      <div className="grid gap-3 md:grid-cols-2">
        <Field id="rx-product" label="Product Name *">
          <Combobox
            id="rx-product"
            options={[...products.keys()]}
            value={entry.productName ? displayName(entry.productName) : ""}
            onChange={(shown) => onChange({ ...entry, productName: products.get(shown) ?? "", strength: "" })}
            placeholder="Select product"
            emptyText="No product found."
          />
        </Field>
        <Field id="rx-strength" label="Strength *">
          {strengths.length > 0 ? (
            <Combobox
              id="rx-strength"
              options={strengths}
              value={entry.strength}
              onChange={(value) => set("strength", value)}
              placeholder="Select strength"
              emptyText="No strength found."
            />
          ) : (
            <Input id="rx-strength" placeholder="Enter strength (e.g. 500mg)" value={entry.strength} onChange={(e) => set("strength", e.target.value)} />
          )}
        </Field>
        <Field id="rx-quantity" label="Quantity *">
          <Input id="rx-quantity" type="number" inputMode="numeric" min={1} step={1} placeholder="e.g., 10" value={entry.quantity} onChange={(e) => set("quantity", e.target.value)} />
        </Field>
        <Field id="rx-dosage" label="Dosage *">
          <Input id="rx-dosage" placeholder="e.g., 3 times daily" value={entry.dosage} onChange={(e) => set("dosage", e.target.value)} />
        </Field>
        <Field id="rx-unit-cost" label={`Unit Cost (${symbol})`}>
          <Input
            id="rx-unit-cost"
            type="number"
            inputMode="decimal"
            step="0.01"
            placeholder="Leave empty to use catalog price"
            value={entry.unitCost}
            onChange={(e) => set("unitCost", e.target.value)}
          />
        </Field>
        <Field id="rx-line-cost" label={`Total Cost (${symbol})`}>
          <Input id="rx-line-cost" readOnly placeholder="Unit cost × quantity" value={cost === null ? "" : cost.toFixed(2)} />
        </Field>
        <Field id="rx-refills" label="Refills Authorized">
          <Input id="rx-refills" type="number" inputMode="numeric" min={0} step={1} placeholder="e.g., 0" value={entry.refillsAuthorized} onChange={(e) => set("refillsAuthorized", e.target.value)} />
        </Field>
        <Field id="rx-interval" label="Refill Interval (Days)">
          <Input id="rx-interval" type="number" inputMode="numeric" min={0} step={1} placeholder="e.g., 30" value={entry.refillIntervalDays} onChange={(e) => set("refillIntervalDays", e.target.value)} />
        </Field>
      </div>
      <Field id="rx-instructions" label="Instructions">
        <Textarea id="rx-instructions" placeholder="e.g., Take with food after meals" value={entry.instructions} onChange={(e) => set("instructions", e.target.value)} />
      </Field>
      <div>
        <Button type="button" variant="secondary" onClick={add}>
          <PlusIcon aria-hidden />
          Add Medication
        </Button>
      </div>
    </fieldset>
  );
}

export interface MedicationListProps {
  medications: readonly PrescriptionItemFields[];
  onEdit: (index: number) => void;
  onRemove: (index: number) => void;
}

export function MedicationList({ medications, onEdit, onRemove }: MedicationListProps) {
  const format = useFormatCurrency();
  const displayName = useDisplayName();
  if (medications.length === 0) return null;
  const total = roundMoney(medications.reduce((sum, medication) => sum + medication.cost, 0));
  return (
    <section aria-labelledby="rx-medication-list" className="grid gap-2">
      <h3 id="rx-medication-list" className="text-sm font-semibold">{`Prescribed Medications (${medications.length})`}</h3>
      <ul className="grid gap-2" data-slot="form-medications">
        {medications.map((medication, index) => {
          const name = displayName(medication.product_name);
          return (
            <li key={`${medication.product_name}|${medication.strength ?? ""}|${medication.dosage ?? ""}|${index}`} className="flex items-start justify-between gap-3 rounded-md border p-3">
              <div className="grid min-w-0 gap-0.5">
                <span className="font-medium">
                  {name}
                  {medication.strength ? <span className="font-normal text-muted-foreground">{` ${medication.strength}`}</span> : null}
                </span>
                <span className="text-sm text-muted-foreground">{`Quantity: ${medication.quantity} • Dosage: ${medication.dosage ?? ""}`}</span>
                {medication.instructions ? <span className="text-sm text-muted-foreground">{`Instructions: ${medication.instructions}`}</span> : null}
              </div>
              <div className="flex shrink-0 items-center gap-1">
                <span className="mr-2 font-medium">{format(medication.cost)}</span>
                <Button type="button" variant="outline" size="sm" aria-label={`Edit ${name}`} onClick={() => onEdit(index)}>
                  <PencilIcon aria-hidden />
                  Edit
                </Button>
                <Button type="button" variant="ghost" size="icon" aria-label={`Remove ${name}`} onClick={() => onRemove(index)}>
                  <Trash2Icon />
                </Button>
              </div>
            </li>
          );
        })}
      </ul>
      <p className="flex justify-between border-t pt-2 font-semibold">
        <span>Total Cost:</span>
        <span>{format(total)}</span>
      </p>
    </section>
  );
}
