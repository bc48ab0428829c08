"use client";

/**
 * The full-screen prescription form: patient, prescriber, the medications with their entry box,
 * and the clinical notes. It creates a prescription, or edits the one named by `editId`.
 */
import { XIcon } from "lucide-react";
import { useEffect, useState } from "react";
import { toast } from "sonner";
import { logCrash } from "@/foundation/crash-log";
import { Button, Input, Select, SelectContent, SelectItem, SelectTrigger, SelectValue, Textarea } from "@/foundation/ui";
import { getPrescriptionItems } from "../prescription-dispensing";
import { getPrescriptionById, type PrescriptionItemFields, type PrescriptionPriority } from "../prescription-records";
import { MedicationEntryBox, MedicationList } from "./medication-entry";
import { Field, SectionCard } from "./prescription-chips";
import {
  clampAgeInput,
  EMPTY_PATIENT_FORM,
  entryFromMedication,
  FORM_INCOMPLETE_MESSAGE,
  formOfPrescription,
  NEW_MEDICATION_ENTRY,
  prescriptionFromForm,
  type MedicationEntry,
  type PatientForm,
} from "./prescription-form-rules";
import { PRIORITY_LABELS } from "./prescription-view";
import { useSavePrescriptionMutation } from "./use-prescription-queries";

export interface PrescriptionFormProps {
  /** The prescription to edit, or null for a new one. */
  editId: string | null;
  /** Back to the queue; `afterEdit` also sets the queue tab in the address. */
  onLeave: (afterEdit: boolean) => void;
}

export function PrescriptionForm({ editId, onLeave }: PrescriptionFormProps) {
  const save = useSavePrescriptionMutation();
  const [form, setForm] = useState<PatientForm>(EMPTY_PATIENT_FORM);
  const [medications, setMedications] = useState<PrescriptionItemFields[]>([]);
  const [entry, setEntry] = useState<MedicationEntry>(NEW_MEDICATION_ENTRY);
  const [number, setNumber] = useState<string | null>(null);

  useEffect(() => {
    if (!editId) return;
    let live = true;
    void (async () => {
      try {
        const row = await getPrescriptionById(editId);
        if (!live) return;
        if (!row) {
          toast.error("Prescription not found");
          onLeave(true);
          return;
        }
        const stored = formOfPrescription(row, await getPrescriptionItems(editId));
        if (!live) return;
        setNumber(row.prescription_number);
        setForm(stored.form);
        setMedications(stored.medications);
      } catch (error) {
        console.error("Failed to load prescription for editing", error);
        void logCrash(error, false, { area: "prescription-edit" });
        if (live) toast.error("Failed to load prescription for editing");
      }
    })();
    return () => {
      live = false;
    };
    // The form loads its prescription once; leaving is the parent's.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [editId]);

  const set = (key: keyof PatientForm, value: string) => setForm((current) => ({ ...current, [key]: value }));
  const editing = editId !== null;

  const clear = () => {
    setForm(EMPTY_PATIENT_FORM);
    setMedications([]);
    setEntry(NEW_MEDICATION_ENTRY);
  };

  const submit = async () => {
    const fields = prescriptionFromForm(form, medications);
    if (!fields) {
      toast.error(FORM_INCOMPLETE_MESSAGE);
      return;
    }
    try {
      await save.mutateAsync({ id: editId, fields, medications });
    } catch (error) {
      console.error("Failed to save prescription", error);
      void logCrash(error, false, { area: "prescription-save" });
      toast.error("Failed to save prescription");
      return;
    }
    if (editing) {
      toast.success("Prescription updated successfully!");
      onLeave(true);
    } else {
      toast.success("Prescription created successfully!");
      clear();
      onLeave(false);
    }
  };

  return (
    <div data-slot="prescription-form" className="fixed inset-0 z-40 flex flex-col bg-background">
      <div className="flex h-14 shrink-0 items-center justify-between border-b px-4">
        <p className="font-semibold">New Prescription</p>
        <Button type="button" variant="ghost" size="icon" aria-label="Close the form" onClick={() => onLeave(editing)}>
          <XIcon />
        </Button>
      </div>
      <form
        className="mx-auto grid w-full max-w-5xl gap-4 overflow-y-auto p-4 md:p-6"
        aria-labelledby="prescription-form-heading"
        noValidate
        onSubmit={(event) => {
          event.preventDefault();
          void submit();
        }}
      >
        <div className="grid gap-1">
          <h1 id="prescription-form-heading" className="text-xl font-semibold">
            {editing ? `Edit Prescription ${number ?? ""}`.trim() : "Create New Prescription"}
          </h1>
          <p className="text-sm text-muted-foreground">
            {editing ? "Modify existing prescription details" : "Enter prescription details and medications for processing"}
          </p>
        </div>

        <div className="grid gap-4 md:grid-cols-2">
          <SectionCard title="Patient Information">
            <Field id="rx-patient-name" label="Patient Name *">
              <Input id="rx-patient-name" placeholder="Enter patient name" value={form.patientName} onChange={(e) => set("patientName", e.target.value)} />
            </Field>
            <Field id="rx-patient-phone" label="Phone Number *">
              <Input id="rx-patient-phone" type="tel" placeholder="08012345678" value={form.patientPhone} onChange={(e) => set("patientPhone", e.target.value)} />
            </Field>
            <Field id="rx-patient-age" label="Age">
              <Input
                id="rx-patient-age"
                type="number"
                inputMode="numeric"
                min={0}
                max={120}
                value={form.patientAge}
                onChange={(e) => set("patientAge", clampAgeInput(e.target.value))}
              />
            </Field>
          </SectionCard>
          <SectionCard title="Prescriber Information">
            <Field id="rx-doctor-name" label="Doctor Name *">
              <Input id="rx-doctor-name" value={form.doctorName} onChange={(e) => set("doctorName", e.target.value)} />
            </Field>
            <Field id="rx-doctor-license" label="License Number *">
              <Input id="rx-doctor-license" placeholder="MDCN/12345" value={form.doctorLicense} onChange={(e) => set("doctorLicense", e.target.value)} />
            </Field>
            <Field id="rx-priority" label="Priority">
              <Select value={form.priority} onValueChange={(value) => set("priority", value as PrescriptionPriority)}>
                <SelectTrigger id="rx-priority" className="w-full">
                  <SelectValue />
                </SelectTrigger>
                <SelectContent>
                  {(Object.keys(PRIORITY_LABELS) as PrescriptionPriority[]).map((priority) => (
                    <SelectItem key={priority} value={priority}>
                      {PRIORITY_LABELS[priority]}
                    </SelectItem>
                  ))}
                </SelectContent>
              </Select>
            </Field>
            <Field id="rx-insurance" label="Insurance (Optional)">
              <Input id="rx-insurance" placeholder="NHIS, HMO, etc." value={form.insurance} onChange={(e) => set("insurance", e.target.value)} />
            </Field>
          </SectionCard>
        </div>

        <SectionCard title="Medications" description="Add each prescribed medication from the products in stock.">
          <MedicationEntryBox entry={entry} onChange={setEntry} onAdd={(medication) => setMedications((current) => [...current, medication])} />
          <MedicationList
            medications={medications}
            onEdit={(index) => {
              setEntry(entryFromMedication(medications[index]));
              setMedications((current) => current.filter((_, position) => position !== index));
            }}
            onRemove={(index) => setMedications((current) => current.filter((_, position) => position !== index))}
          />
        </SectionCard>

        <SectionCard title="Clinical Notes">
          <Field id="rx-notes" label="Additional Notes (Optional)">
            <Textarea
              id="rx-notes"
              placeholder="Any special instructions, allergies, or clinical notes..."
              value={form.notes}
              onChange={(e) => set("notes", e.target.value)}
            />
          </Field>
        </SectionCard>

        <div className="flex flex-wrap gap-2 pb-6">
          <Button type="submit" disabled={save.isPending}>
            {editing ? "Update Prescription" : "Create Prescription"}
          </Button>
          <Button type="button" variant="outline" onClick={clear}>
            {editing ? "Reset Form" : "Clear Form"}
          </Button>
          {editing ? (
            <Button type="button" variant="ghost" onClick={() => onLeave(true)}>
              Cancel Edit
            </Button>
          ) : null}
        </div>
      </form>
    </div>
  );
}
