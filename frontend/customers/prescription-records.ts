/**
 * The prescription record: its number, the queue's reads, creation and the form's edit. Reads cover
 * the active store's live rows; every write goes through the record writes.
 */
import { getCurrentUserId, query, transaction, type Row, type SqlParam, type Tx } from "@/data/db";
import { activeStoreFilter } from "@/data/services/scope";
import { insert, softDelete, update } from "@/data/writes";
import { roundMoney } from "@/foundation/money";
import { getPrescriptionItems, type PrescriptionItemRow, type PrescriptionStatus } from "./prescription-dispensing";

const DAY_MS = 86_400_000;
/** How many ids one read binds: well under every engine's limit on bound parameters. */
const IDS_PER_QUERY = 400;

export type PrescriptionPriority = "normal" | "urgent" | "stat";

export interface PrescriptionRow extends Row {
  id: string;
  prescription_number: string | null;
  customer_id: string | null;
  user_id: string | null;
  patient_name: string | null;
  patient_phone: string | null;
  patient_age: number | null;
  doctor_name: string | null;
  doctor_license: string | null;
  status: string | null;
  priority: string | null;
  insurance: string | null;
  total_cost: number | null;
  notes: string | null;
  issued_at: string | null;
  dispensed_at: string | null;
  created_at: string | null;
}

/** What the form writes on the prescription itself. */
export interface PrescriptionFields {
  patient_name: string;
  patient_phone: string;
  patient_age: number;
  doctor_name: string;
  doctor_license: string;
  priority: PrescriptionPriority;
  insurance: string | null;
  notes: string | null;
}

/** One prescribed medication as the form writes it. */
export interface PrescriptionItemFields {
  product_name: string;
  strength: string | null;
  dosage: string | null;
  quantity: number;
  instructions: string | null;
  unit_cost: number;
  cost: number;
  refills_authorized: number;
  refill_interval_days: number;
}

/** "RX-", the year, "-" and the last 3 digits of the millisecond clock: a display number, not a key. */
export function prescriptionNumber(now: Date = new Date()): string {
  return `RX-${now.getFullYear()}-${String(now.getTime()).slice(-3)}`;
}

/** The medication's cost: unit cost x quantity to the cent, 0 when either is negative. */
export function medicationCost(unitCost: number, quantity: number): number {
  if (!(unitCost >= 0) || !(quantity >= 0)) return 0;
  return roundMoney(unitCost * quantity);
}

/** A missing strength and an empty one are the same strength. */
export function sameStrength(a: string | null | undefined, b: string | null | undefined): boolean {
  return (a ?? "") === (b ?? "");
}

const plusDays = (now: Date, days: number) => new Date(now.getTime() + days * DAY_MS).toISOString();
const intervalAtCreation = (item: { refill_interval_days?: number | null }) => Number(item.refill_interval_days ?? 30) || 0;

/**
 * True when a handed-out prescription ("dispensed" or "completed") has a live item with refills left
 * whose next refill date is not later than now (ISO text order).
 */
export function hasRefillDue(status: string | null | undefined, items: readonly PrescriptionItemRow[], now: Date = new Date()): boolean {
  if (status !== "dispensed" && status !== "completed") return false;
  const nowText = now.toISOString();
  return items.some(
    (item) =>
      (Number(item.refills_used) || 0) < (Number(item.refills_authorized) || 0) &&
      typeof item.next_refill_date === "string" &&
      item.next_refill_date <= nowText,
  );
}

/** The columns the queue and the detail read: no bookkeeping, which the queue would only decode and drop. */
const PRESCRIPTION_COLUMNS = `p.id, p.prescription_number, p.customer_id, p.user_id, p.patient_name, p.patient_phone, p.patient_age,
  p.doctor_name, p.doctor_license, p.status, p.priority, p.insurance, p.total_cost, p.notes, p.issued_at, p.dispensed_at, p.created_at`;
const ITEM_COLUMNS = `i.id, i.prescription_id, i.product_name, i.strength, i.dosage, i.quantity, i.instructions, i.unit_cost, i.cost,
  i.refills_authorized, i.refills_used, i.refill_interval_days, i.next_refill_date`;

/** The active store's live prescriptions, newest first. */
export function getActivePrescriptions(): Promise<PrescriptionRow[]> {
  const store = activeStoreFilter("p");
  return query<PrescriptionRow>(
    `SELECT ${PRESCRIPTION_COLUMNS} FROM prescriptions p WHERE p._deleted = 0${store.sql} ORDER BY p.created_at DESC, p.rowid DESC`,
    store.params,
  );
}

/** The live prescription of the active store, or null. */
export async function getPrescriptionById(id: string): Promise<PrescriptionRow | null> {
  const store = activeStoreFilter("p");
  const [row] = await query<PrescriptionRow>(`SELECT ${PRESCRIPTION_COLUMNS} FROM prescriptions p WHERE p.id = ? AND p._deleted = 0${store.sql}`, [
    id,
    ...store.params,
  ]);
  return row ?? null;
}

/**
 * The live items of the active store for all the given prescriptions, read a few hundred ids at a
 * time, each prescription's items in the order this device stored them (the table's own order, so
 * no read has to sort).
 */
export async function getPrescriptionItemsFor(prescriptionIds: readonly string[]): Promise<PrescriptionItemRow[]> {
  const store = activeStoreFilter("i");
  const reads: Promise<PrescriptionItemRow[]>[] = [];
  for (let start = 0; start < prescriptionIds.length; start += IDS_PER_QUERY) {
    const ids = prescriptionIds.slice(start, start + IDS_PER_QUERY);
    reads.push(
      query<PrescriptionItemRow>(
        `SELECT ${ITEM_COLUMNS} FROM prescription_items i
         WHERE i.prescription_id IN (${ids.map(() => "?").join(", ")}) AND i._deleted = 0${store.sql}
         ORDER BY i.rowid`,
        [...ids, ...store.params],
      ),
    );
  }
  return (await Promise.all(reads)).flat();
}

function itemValues(item: Partial<PrescriptionItemFields>): Record<string, SqlParam> {
  return {
    product_name: item.product_name ?? null,
    strength: item.strength ?? null,
    dosage: item.dosage ?? null,
    quantity: item.quantity ?? null,
    instructions: item.instructions ?? null,
    cost: item.cost ?? null,
    unit_cost: item.unit_cost ?? null,
    refills_authorized: item.refills_authorized ?? null,
    refill_interval_days: item.refill_interval_days ?? null,
  };
}

const totalOf = (items: readonly { cost: number }[]) => roundMoney(items.reduce((sum, item) => sum + (Number(item.cost) || 0), 0));

/**
 * Writes a new prescription ("pending") with its items in one transaction, each item's next refill
 * date its interval from now; answers the prescription's id.
 */
export async function createPrescription(prescription: PrescriptionFields, items: readonly PrescriptionItemFields[]): Promise<string> {
  const now = new Date();
  const stamp = now.toISOString();
  return transaction(async (tx) => {
    const id = await insert(
      "prescriptions",
      {
        prescription_number: prescriptionNumber(now),
        user_id: getCurrentUserId(),
        patient_name: prescription.patient_name,
        patient_phone: prescription.patient_phone,
        patient_age: Math.trunc(Number(prescription.patient_age)) || 0,
        doctor_name: prescription.doctor_name,
        doctor_license: prescription.doctor_license,
        priority: prescription.priority,
        insurance: prescription.insurance,
        notes: prescription.notes,
        status: "pending" satisfies PrescriptionStatus,
        total_cost: totalOf(items),
        issued_at: stamp,
        created_at: stamp,
      },
      { tx },
    );
    for (const item of items) {
      await insertPrescriptionItem({ ...item, prescription_id: id, next_refill_date: plusDays(now, intervalAtCreation(item)) }, tx);
    }
    return id;
  });
}

/** Writes the form's fields and the total on the prescription; a missing field is written as NULL. */
export async function updatePrescriptionRecord(
  id: string,
  fields: Partial<PrescriptionFields> & { total_cost?: number },
  tx?: Tx,
): Promise<void> {
  await update(
    "prescriptions",
    id,
    {
      patient_name: fields.patient_name ?? null,
      patient_phone: fields.patient_phone ?? null,
      patient_age: fields.patient_age ?? null,
      doctor_name: fields.doctor_name ?? null,
      doctor_license: fields.doctor_license ?? null,
      priority: fields.priority ?? null,
      insurance: fields.insurance ?? null,
      notes: fields.notes ?? null,
      total_cost: fields.total_cost ?? null,
    },
    { tx },
  );
}

export type NewPrescriptionItem = Partial<PrescriptionItemFields> & {
  id?: string;
  prescription_id: string;
  next_refill_date?: string | null;
};

/** Inserts one item of a prescription; fields not given are NULL. Answers its id. */
export function insertPrescriptionItem(item: NewPrescriptionItem, tx?: Tx): Promise<string> {
  return insert(
    "prescription_items",
    { id: item.id, prescription_id: item.prescription_id, ...itemValues(item), next_refill_date: item.next_refill_date ?? null },
    { tx },
  );
}

/** Writes the form's fields of one item (not its refill count or date); fields not given are NULL. */
export async function updatePrescriptionItem(id: string, fields: Partial<PrescriptionItemFields>, tx?: Tx): Promise<void> {
  await update("prescription_items", id, itemValues(fields), { tx });
}

export function deletePrescriptionItem(id: string, tx?: Tx): Promise<void> {
  return softDelete("prescription_items", id, { tx });
}

/** What identifies a medication across an edit: product name, strength and dosage. */
const medicationKey = (item: { product_name?: string | null; strength?: string | null; dosage?: string | null }) =>
  `${item.product_name ?? ""}|${item.strength ?? ""}|${item.dosage ?? ""}`;

/**
 * Saves the form's edit in one transaction: the prescription's fields and total, then its
 * medications matched to the live items by product name, strength and dosage (each item at most
 * once). Matched items are updated and keep their refill count and date; unmatched items are
 * deleted; new medications are inserted with their next refill date an interval from now.
 */
export async function savePrescriptionEdit(
  id: string,
  fields: PrescriptionFields,
  medications: readonly PrescriptionItemFields[],
): Promise<void> {
  const now = new Date();
  await transaction(async (tx) => {
    await updatePrescriptionRecord(id, { ...fields, total_cost: totalOf(medications) }, tx);
    const unmatched = await getPrescriptionItems(id, tx);
    const toInsert: PrescriptionItemFields[] = [];
    for (const medication of medications) {
      const index = unmatched.findIndex((item) => medicationKey(item) === medicationKey(medication));
      if (index === -1) {
        toInsert.push(medication);
        continue;
      }
      const [item] = unmatched.splice(index, 1);
      await updatePrescriptionItem(item.id, medication, tx);
    }
    for (const item of unmatched) await deletePrescriptionItem(item.id, tx);
    for (const medication of toInsert) {
      await insertPrescriptionItem({ ...medication, prescription_id: id, next_refill_date: plusDays(now, intervalAtCreation(medication)) }, tx);
    }
  });
}

