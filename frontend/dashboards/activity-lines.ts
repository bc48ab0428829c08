/** One line of the recent-activity feed per activity row: its kind, title, second line and amount. */
import { displayName } from "@/identity";
import { getTypeLabel, resolveMovementDisplayType, type MovementLike } from "@/stock";
import type { ActivityRow } from "./overview-data";

export type ActivityKind = ActivityRow["activity_type"] | "prescription_sale";

export interface ActivityLine {
  kind: ActivityKind;
  title: string;
  detail: string;
  /** The amount to show, or null for none; NaN marks an unreadable sale total ("N/A"). */
  amount: number | null;
  time: string | null;
}

const shortId = (row: ActivityRow) => String(row.id).slice(0, 8);
const text = (value: unknown) => (value === null || value === undefined ? "" : String(value));
const amountOf = (value: unknown) => (value === null || value === undefined || value === "" ? null : Number(value));

function splitAtColon(whole: string): { title: string; detail: string } {
  const at = whole.indexOf(":");
  return at < 0 ? { title: whole, detail: "" } : { title: whole.slice(0, at), detail: whole.slice(at + 1).trim() };
}

/**
 * `productWord` is the store's singular word for a product; `uppercase` whether the store shows
 * names in upper case.
 */
export function activityLine(row: ActivityRow, productWord: string, uppercase: boolean): ActivityLine {
  let kind: ActivityKind = row.activity_type;
  let whole: string;
  let amount: number | null = null;
  switch (row.activity_type) {
    case "sale": {
      const number = text(row.transaction_number) || shortId(row);
      if (row.prescription_id) kind = "prescription_sale";
      whole = row.prescription_id ? `Rx sale: ${number}` : `${productWord} sale: ${number}`;
      amount = Number(row.total_amount ?? row.total);
      break;
    }
    case "stock_movement": {
      const label = getTypeLabel(resolveMovementDisplayType(row as MovementLike));
      const named = label.toLowerCase().startsWith("stock") ? label : `Stock ${label}`;
      whole = `${named}: ${Math.abs(Number(row.quantity) || 0)} units`;
      amount = Number(row.total_cost) > 0 ? Number(row.total_cost) : null;
      break;
    }
    case "prescription":
      whole = `Prescription logged: ${text(row.patient_name) || "Patient"}`;
      amount = amountOf(row.total_cost);
      break;
    case "expense":
      whole = `Expense: ${text(row.category)}`;
      amount = amountOf(row.amount);
      break;
    case "purchase_order":
      whole = `Procurement PO: ${text(row.order_number) || shortId(row)}`;
      amount = amountOf(row.total_amount);
      break;
    case "return":
      whole = `Return: ${text(row.transaction_number) || shortId(row)}`;
      amount = amountOf(row.total_refunded);
      break;
    default:
      whole = `Product added: ${row.name ? displayName(String(row.name), uppercase) : "Unnamed product"}`;
      amount = amountOf(row.selling_price);
  }
  const stamp = row.created_at ?? row.date ?? row.transaction_date;
  return { kind, ...splitAtColon(whole), amount, time: typeof stamp === "string" ? stamp : null };
}
