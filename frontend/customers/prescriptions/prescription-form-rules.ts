/**
 * The prescription form's rules: the age kept in range while typing, the medication entry's checks
 * and costs, the submit check, and the form state of a prescription being edited.
 */
import type { PrescriptionItemRow } from "../prescription-dispensing";
import {
  medicationCost,
  sameStrength,
  type PrescriptionFields,
  type PrescriptionItemFields,
  type PrescriptionPriority,
  type PrescriptionRow,
} from "../prescription-records";
import { priorityOf } from "./prescription-view";

export const MEDICATION_INCOMPLETE_MESSAGE = "Please fill in medication name and dosage";
export const INVALID_QUANTITY_MESSAGE = "Please enter a valid quantity";
export const PRODUCT_NOT_FOUND_MESSAGE = "Selected product not found";
export const FORM_INCOMPLETE_MESSAGE = "Please fill in all required fields and add at least one medication";

const MAX_AGE = 120;
const DEFAULT_INTERVAL_DAYS = 30;

/** The age as typed, kept within 0 to 120; empty stays empty. */
export function clampAgeInput(typed: string): string {
  if (typed.trim() === "") return "";
  const age = Math.trunc(Number(typed));
  if (!Number.isFinite(age)) return "";
  return String(Math.min(MAX_AGE, Math.max(0, age)));
}

export interface PatientForm {
  patientName: string;
  patientPhone: string;
  patientAge: string;
  doctorName: string;
  doctorLicense: string;
  priority: PrescriptionPriority;
  insurance: string;
  notes: string;
}

export const EMPTY_PATIENT_FORM: PatientForm = {
  patientName: "",
  patientPhone: "",
  patientAge: "",
  doctorName: "",
  doctorLicense: "",
  priority: "normal",
  insurance: "",
  notes: "",
};

/** The medication being entered, as typed. */
export interface MedicationEntry {
  productName: string;
  strength: string;
  dosage: string;
  quantity: string;
  instructions: string;
  refillsAuthorized: string;
  refillIntervalDays: string;
  unitCost: string;
}

export const NEW_MEDICATION_ENTRY: MedicationEntry = {
  productName: "",
  strength: "",
  dosage: "",
  quantity: "1",
  instructions: "",
  refillsAuthorized: "0",
  refillIntervalDays: "30",
  unitCost: "",
};

/** The entry box after a medication was added from it. */
export const CLEARED_MEDICATION_ENTRY: MedicationEntry = { ...NEW_MEDICATION_ENTRY, quantity: "" };

/** A stocked entry the product and strength pickers offer. */
export interface StockedProduct {
  product_name: string;
  m_strength: string | null;
  selling_price: number | null;
}

const wholeNumber = (typed: string) => Math.trunc(Number(typed.trim() === "" ? NaN : typed));

/** The read-only line cost the entry box shows, or null while the unit cost or quantity is not typed. */
export function entryCost(entry: MedicationEntry): number | null {
  if (entry.unitCost.trim() === "" || entry.quantity.trim() === "") return null;
  const unit = Number(entry.unitCost);
  const quantity = Number(entry.quantity);
  if (!Number.isFinite(unit) || !Number.isFinite(quantity)) return null;
  return medicationCost(unit, quantity);
}

/**
 * The medication the entry describes, or the message that refuses it: name and dosage are needed,
 * a quantity above 0, and a stocked entry of exactly that name and strength, whose selling price is
 * the unit cost when none is typed.
 */
export function medicationFromEntry(
  entry: MedicationEntry,
  stocked: readonly StockedProduct[],
): { medication: PrescriptionItemFields } | { error: string } {
  const productName = entry.productName.trim();
  const dosage = entry.dosage.trim();
  if (!productName || !dosage) return { error: MEDICATION_INCOMPLETE_MESSAGE };
  const quantity = wholeNumber(entry.quantity);
  if (!(quantity > 0)) return { error: INVALID_QUANTITY_MESSAGE };
  const strength = entry.strength.trim();
  const product = stocked.find((candidate) => candidate.product_name === productName && sameStrength(candidate.m_strength, strength));
  if (!product) return { error: PRODUCT_NOT_FOUND_MESSAGE };
  const typedCost = entry.unitCost.trim() === "" ? NaN : Number(entry.unitCost);
  const unitCost = Number.isFinite(typedCost) ? typedCost : Number(product.selling_price) || 0;
  const refills = wholeNumber(entry.refillsAuthorized);
  const interval = wholeNumber(entry.refillIntervalDays);
  return {
    medication: {
      product_name: productName,
      strength: strength === "" ? null : strength,
      dosage,
      quantity,
      instructions: entry.instructions.trim() === "" ? null : entry.instructions.trim(),
      unit_cost: unitCost,
      cost: medicationCost(unitCost, quantity),
      refills_authorized: Number.isFinite(refills) && refills > 0 ? refills : 0,
      refill_interval_days: Number.isFinite(interval) ? interval : DEFAULT_INTERVAL_DAYS,
    },
  };
}

/** A listed medication moved back into the entry box for editing. */
export function entryFromMedication(medication: PrescriptionItemFields): MedicationEntry {
  return {
    productName: medication.product_name,
    strength: medication.strength ?? "",
    dosage: medication.dosage ?? "",
    quantity: String(medication.quantity),
    instructions: medication.instructions ?? "",
    refillsAuthorized: String(medication.refills_authorized),
    refillIntervalDays: String(medication.refill_interval_days),
    unitCost: String(medication.unit_cost),
  };
}

/** The prescription's fields for writing, or null when a required field or every medication is missing. */
export function prescriptionFromForm(form: PatientForm, medications: readonly PrescriptionItemFields[]): PrescriptionFields | null {
  const required = [form.patientName, form.patientPhone, form.doctorName, form.doctorLicense];
  if (required.some((value) => value.trim() === "") || medications.length === 0) return null;
  const optional = (value: string) => (value.trim() === "" ? null : value.trim());
  return {
    patient_name: form.patientName.trim(),
    patient_phone: form.patientPhone.trim(),
    patient_age: Math.trunc(Number(form.patientAge)) || 0,
    doctor_name: form.doctorName.trim(),
    doctor_license: form.doctorLicense.trim(),
    priority: form.priority,
    insurance: optional(form.insurance),
    notes: optional(form.notes),
  };
}

/** The form of a stored prescription: its fields, and its items with the unit cost (cost / quantity when none was kept). */
export function formOfPrescription(
  row: PrescriptionRow,
  items: readonly PrescriptionItemRow[],
): { form: PatientForm; medications: PrescriptionItemFields[] } {
  const text = (value: unknown) => (typeof value === "string" ? value : "");
  const age = Number(row.patient_age) || 0;
  return {
    form: {
      patientName: text(row.patient_name),
      patientPhone: text(row.patient_phone),
      patientAge: age > 0 ? String(age) : "",
      doctorName: text(row.doctor_name),
      doctorLicense: text(row.doctor_license),
      priority: priorityOf(row.priority),
      insurance: text(row.insurance),
      notes: text(row.notes),
    },
    medications: items.map((item) => {
      const quantity = Number(item.quantity) || 0;
      const cost = Number(item.cost) || 0;
      const stored = Number(item.unit_cost) || 0;
      return {
        product_name: item.product_name,
        strength: item.strength,
        dosage: item.dosage,
        quantity,
        instructions: item.instructions,
        unit_cost: stored !== 0 ? stored : quantity > 0 ? cost / quantity : 0,
        cost,
        refills_authorized: Number(item.refills_authorized) || 0,
        refill_interval_days: item.refill_interval_days === null ? DEFAULT_INTERVAL_DAYS : Number(item.refill_interval_days) || 0,
      };
    }),
  };
}
