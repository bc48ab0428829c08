/**
 * The prescriptions page's view of the records: one queue entry per prescription with its
 * medications, the status and priority wording, the patient's initials and the queue filters.
 */
import type { PrescriptionItemRow, PrescriptionStatus } from "../prescription-dispensing";
import { hasRefillDue, type PrescriptionPriority, type PrescriptionRow } from "../prescription-records";

export const STATUS_LABELS: Record<PrescriptionStatus, string> = {
  pending: "Needs verification",
  in_progress: "In progress",
  ready: "Ready for pickup",
  dispensed: "Dispensed",
  completed: "Filled",
  on_hold: "On hold",
  partially_dispensed: "Partially dispensed",
  cancelled: "Cancelled",
};

export const PRIORITY_LABELS: Record<PrescriptionPriority, string> = { normal: "Normal", urgent: "Urgent", stat: "STAT" };

export function statusOf(value: unknown): PrescriptionStatus {
  return typeof value === "string" && value in STATUS_LABELS ? (value as PrescriptionStatus) : "pending";
}

export function priorityOf(value: unknown): PrescriptionPriority {
  return typeof value === "string" && value in PRIORITY_LABELS ? (value as PrescriptionPriority) : "normal";
}

export interface MedicationView {
  id: string;
  productName: string;
  strength: string;
  dosage: string;
  quantity: number;
  instructions: string;
  unitCost: number;
  cost: number;
  refillsAuthorized: number;
  refillsUsed: number;
  refillIntervalDays: number;
  nextRefillDate: string | null;
}

export interface PrescriptionEntry {
  id: string;
  prescriptionNumber: string;
  patientName: string;
  patientPhone: string;
  patientAge: number;
  doctorName: string;
  doctorLicense: string;
  dateIssued: string | null;
  dateDispensed: string | null;
  status: PrescriptionStatus;
  priority: PrescriptionPriority;
  medications: MedicationView[];
  insurance: string;
  totalCost: number;
  notes: string;
  hasRefillDue: boolean;
}

const text = (value: unknown) => (typeof value === "string" ? value : value === null || value === undefined ? "" : String(value));
const count = (value: unknown) => Number(value) || 0;

function toMedication(item: PrescriptionItemRow): MedicationView {
  return {
    id: item.id,
    productName: text(item.product_name),
    strength: text(item.strength),
    dosage: text(item.dosage),
    quantity: count(item.quantity),
    instructions: text(item.instructions),
    unitCost: count(item.unit_cost),
    cost: count(item.cost),
    refillsAuthorized: count(item.refills_authorized),
    refillsUsed: count(item.refills_used),
    refillIntervalDays: item.refill_interval_days === null || item.refill_interval_days === undefined ? 30 : count(item.refill_interval_days),
    nextRefillDate: item.next_refill_date ?? null,
  };
}

/** The queue entries, in the order of the rows, each with its own items. */
export function toPrescriptionEntries(
  rows: readonly PrescriptionRow[],
  items: readonly PrescriptionItemRow[],
  now: Date = new Date(),
): PrescriptionEntry[] {
  const itemsOf = new Map<string, PrescriptionItemRow[]>();
  for (const item of items) {
    const list = itemsOf.get(item.prescription_id);
    if (list) list.push(item);
    else itemsOf.set(item.prescription_id, [item]);
  }
  return rows.map((row) => {
    const own = itemsOf.get(row.id) ?? [];
    return {
      id: row.id,
      prescriptionNumber: text(row.prescription_number),
      patientName: text(row.patient_name),
      patientPhone: text(row.patient_phone),
      patientAge: count(row.patient_age),
      doctorName: text(row.doctor_name),
      doctorLicense: text(row.doctor_license),
      dateIssued: row.issued_at ?? null,
      dateDispensed: row.dispensed_at ?? null,
      status: statusOf(row.status),
      priority: priorityOf(row.priority),
      medications: own.map(toMedication),
      insurance: text(row.insurance),
      totalCost: count(row.total_cost),
      notes: text(row.notes),
      hasRefillDue: hasRefillDue(row.status, own, now),
    };
  });
}

/** First letters of the first and last words, or the first two letters of one word; "?" for no name. */
export function patientInitials(name: string): string {
  const words = name.trim().split(/\s+/).filter(Boolean);
  if (words.length === 0) return "?";
  if (words.length === 1) return words[0].slice(0, 2).toUpperCase();
  return (words[0][0] + words[words.length - 1][0]).toUpperCase();
}

export type QueueFilter = "all" | "pending" | "refills" | "ready" | "history";

export const QUEUE_FILTERS: readonly { value: QueueFilter; label: string; short: string }[] = [
  { value: "all", label: "All", short: "All" },
  { value: "pending", label: "Needs verification", short: "Needs Rx" },
  { value: "refills", label: "Refills due", short: "Refills" },
  { value: "ready", label: "Ready for pickup", short: "Ready" },
  { value: "history", label: "History", short: "History" },
];

export const isHandedOut = (status: PrescriptionStatus) => status === "dispensed" || status === "completed";

export function matchesQueueFilter(entry: PrescriptionEntry, filter: QueueFilter): boolean {
  switch (filter) {
    case "pending":
      return entry.status === "pending";
    case "refills":
      return entry.hasRefillDue;
    case "ready":
      return entry.status === "ready";
    case "history":
      return isHandedOut(entry.status);
    default:
      return true;
  }
}
