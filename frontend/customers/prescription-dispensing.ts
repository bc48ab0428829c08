/**
 * What a till sale does to the prescription it dispenses: the status of a first dispensing, and
 * the refill counts of a refill. Both run inside the sale's transaction (its `tx` in the options).
 */
import { sqlFor, type Tx } from "@/data/db";
import { update } from "@/data/writes";

const DAY_MS = 86_400_000;
const DEFAULT_REFILL_INTERVAL_DAYS = 30;

export type PrescriptionStatus =
  | "pending"
  | "in_progress"
  | "ready"
  | "completed"
  | "dispensed"
  | "on_hold"
  | "partially_dispensed"
  | "cancelled";

interface Options {
  /** The sale id, so that the prescription's rows group with the sale's. */
  correlationId?: string | null;
  /** The sale's transaction. */
  tx?: Tx;
}

/** Writes the status; a hand-out ("dispensed", "completed") also stamps `dispensed_at`. */
export async function updatePrescriptionStatus(id: string, status: PrescriptionStatus, options: Options = {}): Promise<void> {
  const handedOut = status === "dispensed" || status === "completed";
  await update(
    "prescriptions",
    id,
    { status, ...(handedOut ? { dispensed_at: new Date().toISOString() } : {}) },
    { correlationId: options.correlationId ?? null, tx: options.tx },
  );
}

/**
 * Counts a refill on every live item with refills left (matched into the cart or not), moving its
 * next date on by its interval; then stamps the prescription's `dispensed_at`. The status stays.
 */
export async function dispensePrescriptionRefill(prescriptionId: string, options: Options = {}): Promise<void> {
  const writeOptions = { correlationId: options.correlationId ?? null, tx: options.tx };
  const items = await sqlFor(options.tx).query<{ id: string; refills_used: number | null; refill_interval_days: number | null }>(
    `SELECT id, refills_used, refill_interval_days FROM prescription_items
     WHERE prescription_id = ? AND _deleted = 0 AND COALESCE(refills_authorized, 0) > COALESCE(refills_used, 0)`,
    [prescriptionId],
  );
  const now = new Date();
  for (const item of items) {
    const interval = Number(item.refill_interval_days) || DEFAULT_REFILL_INTERVAL_DAYS;
    await update(
      "prescription_items",
      item.id,
      {
        refills_used: (Number(item.refills_used) || 0) + 1,
        next_refill_date: new Date(now.getTime() + interval * DAY_MS).toISOString(),
      },
      writeOptions,
    );
  }
  await update("prescriptions", prescriptionId, { dispensed_at: now.toISOString() }, writeOptions);
}

export type PrescriptionItemRow = {
  id: string;
  prescription_id: string;
  product_name: string;
  strength: string | null;
  dosage: string | null;
  quantity: number | null;
  instructions: string | null;
  unit_cost: number | null;
  cost: number | null;
  refills_authorized: number | null;
  refills_used: number | null;
  refill_interval_days: number | null;
  next_refill_date: string | null;
};

/** The prescription's live items, in the order they were written; read in `tx` when given. */
export function getPrescriptionItems(prescriptionId: string, tx?: Tx): Promise<PrescriptionItemRow[]> {
  return sqlFor(tx).query<PrescriptionItemRow>(
    "SELECT * FROM prescription_items WHERE prescription_id = ? AND _deleted = 0 ORDER BY created_at, rowid",
    [prescriptionId],
  );
}

/**
 * Undoes a dispensing after its sale came back whole, inside the return's transaction. A refill (or
 * a prescription some of whose refills were used) gives one refill back on every item that used
 * one; a first dispensing puts the prescription back to "ready", not yet handed out.
 */
export async function revertPrescriptionDispense(prescriptionId: string, wasRefill: boolean, options: Options = {}): Promise<void> {
  const writeOptions = { correlationId: options.correlationId ?? null, tx: options.tx };
  const items = await getPrescriptionItems(prescriptionId, options.tx);
  const used = (item: PrescriptionItemRow) => Number(item.refills_used) || 0;
  if (wasRefill || items.some((item) => used(item) > 0)) {
    for (const item of items) {
      if (used(item) > 0) await update("prescription_items", item.id, { refills_used: Math.max(0, used(item) - 1) }, writeOptions);
    }
    return;
  }
  await update("prescriptions", prescriptionId, { status: "ready", dispensed_at: null }, writeOptions);
}
