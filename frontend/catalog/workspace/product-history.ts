/**
 * The product detail's History tab: the product's audit rows and stock movements as one list,
 * newest first, each with a title and a description.
 */
import { resolveMovementDisplayType } from "@/stock";
import type { ProductHistory } from "../product-reads";

export interface HistoryEntry {
  key: string;
  title: string;
  description: string;
  by: string;
  at: string | null;
}

const HIDDEN_FIELDS = new Set(["id", "created_at", "updated_at", "_version", "_synced", "_synced_at", "_deleted", "store_id", "category_id"]);

const FIELD_LABELS: Record<string, string> = {
  name: "Name",
  generic_name: "Generic Name",
  nafdac_number: "NAFDAC No.",
  strength: "Strength",
  dosage_form: "Dosage Form",
  manufacturer: "Manufacturer",
  selling_price: "Selling Price",
  reorder_level: "Reorder Level",
  barcode: "Barcode",
  base_unit: "Base Unit",
  bulk_unit: "Bulk Unit",
  units_per_bulk: "Units per Bulk",
  is_active: "Active",
  show_online: "Show Online",
  requires_prescription: "Requires Prescription",
  is_controlled: "Controlled Substance",
};

function fieldValue(value: unknown): string {
  if (value === true || value === 1) return "Yes";
  if (value === false || value === 0) return "No";
  if (value === null || value === undefined || value === "") return "-";
  return String(value);
}

function capitalised(action: string): string {
  return action
    .toLowerCase()
    .split(/[_\s]+/)
    .filter(Boolean)
    .map((word) => word[0].toUpperCase() + word.slice(1))
    .join(" ");
}

function parseDetails(text: unknown): { parsed: Record<string, unknown> | null; raw: string | null } {
  if (text === null || text === undefined || text === "") return { parsed: null, raw: null };
  if (typeof text === "object") return { parsed: text as Record<string, unknown>, raw: null };
  try {
    const value: unknown = JSON.parse(String(text));
    return typeof value === "object" && value !== null ? { parsed: value as Record<string, unknown>, raw: null } : { parsed: null, raw: String(text) };
  } catch {
    return { parsed: null, raw: String(text) };
  }
}

function auditEntry(row: Record<string, unknown>, canSeeCosts: boolean, formatMoney: (value: number) => string): Pick<HistoryEntry, "title" | "description"> {
  const action = String(row.action ?? "").toLowerCase();
  const { parsed, raw } = parseDetails(row.details ?? row.new_values ?? null);
  if (action === "delete" || action === "hard_delete") return { title: "Product Deleted", description: "Product removed from the catalog." };
  if (action === "batch_cost_corrected") {
    const batch = (parsed?.batch_number as string | null | undefined) || "Default";
    const previous = Number(parsed?.previous_cost_price);
    const next = Number(parsed?.cost_price);
    return {
      title: "Batch Cost Corrected",
      description: canSeeCosts ? `Batch #${batch}: cost price ${formatMoney(previous)} → ${formatMoney(next)}.` : `Batch #${batch}: cost price corrected.`,
    };
  }
  const inserted = action === "create" || action === "insert";
  const title = inserted ? "Product Created" : action === "update" ? "Product Updated" : capitalised(action);
  if (raw !== null) return { title, description: raw };
  if (!parsed) return { title, description: "No details provided" };
  const fields = Object.entries(parsed).filter(([field]) => !HIDDEN_FIELDS.has(field));
  if (fields.length === 0) return { title, description: inserted ? "Product created." : "Details updated." };
  const listed = fields.map(([field, value]) => `${FIELD_LABELS[field] ?? field}: ${fieldValue(value)}`).join(" • ");
  return { title, description: `${inserted ? "Created with: " : "Changed: "}${listed}` };
}

function movementEntry(row: Record<string, unknown>): Pick<HistoryEntry, "title" | "description"> {
  const quantity = Number(row.quantity) || 0;
  const n = Math.abs(quantity);
  const sign = quantity < 0 ? "-" : "+";
  const reason = row.reason ? ` Reason: ${String(row.reason)}` : "";
  const [title, text] = (() => {
    switch (resolveMovementDisplayType(row as { movement_type?: string | null; reference_type?: string | null; reason?: string | null })) {
      case "backorder":
        return ["Stock Shortfall", `${n} units owed to customer.`];
      case "backorder_settlement":
        return ["Shortfall Settlement", `${n} units settled by receipt.`];
      case "sale":
        return ["Stock Deducted", `-${n} units.`];
      case "purchase":
      case "in":
      case "addition":
        return ["Stock Added", `+${n} units.`];
      case "return":
        return ["Stock Restocked (Return)", `+${n} units.`];
      case "damaged":
      case "damage":
        return ["Stock Damaged", `-${n} units.`];
      case "import":
        return ["Bulk Import", `${sign}${n} units.`];
      default:
        return ["Stock Adjusted", `${sign}${n} units.`];
    }
  })();
  return { title, description: `${text}${reason}` };
}

const instantOf = (row: Record<string, unknown>) => (typeof row.created_at === "string" ? row.created_at : null);

/** Audit rows and movements merged newest first. */
export function historyEntries(history: ProductHistory, canSeeCosts: boolean, formatMoney: (value: number) => string): HistoryEntry[] {
  const audits = history.auditLogs.map((row) => ({
    key: `audit-${String(row.id)}`,
    ...auditEntry(row, canSeeCosts, formatMoney),
    by: (row.user_name ?? "").trim() || "System",
    at: instantOf(row),
  }));
  const movements = history.stockMovements.map((row) => ({
    key: `movement-${String(row.id)}`,
    ...movementEntry(row),
    by: (row.performed_by_name ?? "").trim() || "System",
    at: instantOf(row),
  }));
  return [...audits, ...movements].sort((a, b) => (Date.parse(b.at ?? "") || 0) - (Date.parse(a.at ?? "") || 0));
}
