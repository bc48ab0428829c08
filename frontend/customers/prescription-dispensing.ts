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

/** One item a refill sale raised, with the date it had before, kept in the sale's payment details. */
export interface RefillItemRecord {
  id: string;
  previous_next_refill_date: string | null;
}

/**
 * Counts a refill on every live item with refills left (matched into the cart or not), moving its
 * next date on by its interval; then stamps the prescription's `dispensed_at`. The status stays.
 * Given the refill's sale, the items it raised are added to that sale's payment details as
 * `refill_items`, so that a return of this sale can undo exactly this refill.
 */
export async function dispensePrescriptionRefill(prescriptionId: string, options: Options = {}, saleId?: string): Promise<void> {
  const writeOptions = { correlationId: options.correlationId ?? null, tx: options.tx };
  const items = await sqlFor(options.tx).query<{
    id: string;
    refills_used: number | null;
    refill_interval_days: number | null;
    next_refill_date: string | null;
  }>(
    `SELECT id, refills_used, refill_interval_days, next_refill_date FROM prescription_items
     WHERE prescription_id = ? AND _deleted = 0 AND COALESCE(refills_authorized, 0) > COALESCE(refills_used, 0)
     ORDER BY created_at, rowid`,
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
  if (saleId) {
    const raised: RefillItemRecord[] = items.map((item) => ({ id: item.id, previous_next_refill_date: item.next_refill_date ?? null }));
    await recordRefillItems(saleId, raised, writeOptions);
  }
}

async function salePaymentDetails(saleId: string, tx?: Tx): Promise<Record<string, unknown> | null> {
  const [sale] = await sqlFor(tx).query<{ payment_details: string | null }>("SELECT payment_details FROM sales WHERE id = ?", [saleId]);
  if (!sale) return null;
  try {
    const details: unknown = JSON.parse(sale.payment_details ?? "{}");
    return typeof details === "object" && details !== null && !Array.isArray(details) ? (details as Record<string, unknown>) : null;
  } catch {
    return null;
  }
}

/** Adds `refill_items` to the sale's payment details, its other keys kept in their order. */
async function recordRefillItems(saleId: string, raised: RefillItemRecord[], options: { correlationId: string | null; tx?: Tx }): Promise<void> {
  const details = await salePaymentDetails(saleId, options.tx);
  // Details that do not read as an object are left alone; the return then falls back to the general rule.
  if (!details) return;
  await update("sales", saleId, { payment_details: JSON.stringify({ ...details, refill_items: raised }) }, options);
}

/** The refill record of the sale, or null when the sale carries none (older sales, older tills). */
async function refillItemsOf(saleId: string, tx?: Tx): Promise<RefillItemRecord[] | null> {
  const recorded = (await salePaymentDetails(saleId, tx))?.refill_items;
  if (!Array.isArray(recorded)) return null;
  return recorded.flatMap((entry: unknown) => {
    if (typeof entry !== "object" || entry === null) return [];
    const { id, previous_next_refill_date: previous } = entry as Record<string, unknown>;
    if (typeof id !== "string") return [];
    return [{ id, previous_next_refill_date: typeof previous === "string" ? previous : null }];
  });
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
 * Undoes a dispensing after its sale came back whole, inside the return's transaction. A refill
 * sale that recorded the items it raised gives one refill back on exactly those items and restores
 * their dates. Otherwise a refill (or a prescription some of whose refills were used) gives one
 * refill back on every item that used one, and a first dispensing puts the prescription back to
 * "ready", not yet handed out.
 */
export async function revertPrescriptionDispense(
  prescriptionId: string,
  wasRefill: boolean,
  options: Options = {},
  saleId?: string,
): Promise<void> {
  const writeOptions = { correlationId: options.correlationId ?? null, tx: options.tx };
  const items = await getPrescriptionItems(prescriptionId, options.tx);
  const used = (item: PrescriptionItemRow) => Number(item.refills_used) || 0;
  const recorded = wasRefill && saleId ? await refillItemsOf(saleId, options.tx) : null;
  if (recorded) {
    for (const entry of recorded) {
      const item = items.find((candidate) => candidate.id === entry.id);
      if (!item) continue;
      await update(
        "prescription_items",
        item.id,
        { refills_used: Math.max(0, used(item) - 1), next_refill_date: entry.previous_next_refill_date },
        writeOptions,
      );
    }
    return;
  }
  if (wasRefill || items.some((item) => used(item) > 0)) {
    for (const item of items) {
      if (used(item) > 0) await update("prescription_items", item.id, { refills_used: Math.max(0, used(item) - 1) }, writeOptions);
    }
    return;
  }
  await update("prescriptions", prescriptionId, { status: "ready", dispensed_at: null }, writeOptions);
}
