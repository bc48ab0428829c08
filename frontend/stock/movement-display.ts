/** How a stock movement is named on screen: its display type, label, colours, icon and dates, and an adjustment's reason and note. */
import { format, isSameDay } from "date-fns";
import {
  ArrowDownToLineIcon,
  ArrowUpFromLineIcon,
  CircleCheckIcon,
  ClockIcon,
  FileSpreadsheetIcon,
  PackageIcon,
  PackagePlusIcon,
  RotateCcwIcon,
  ShoppingCartIcon,
  SlidersHorizontalIcon,
  TriangleAlertIcon,
  type LucideIcon,
} from "lucide-react";
import { formatDateLong, toUtcInstant } from "@/foundation/format/dates";
import {
  ADJUSTMENT_REASON_NOTE_SEPARATOR,
  BACKORDER_REFERENCE_TYPE,
  BACKORDER_SETTLEMENT_REFERENCE_TYPE,
  LEGACY_PRODUCT_IMPORT_REASON,
} from "./constants";

/** An adjustment's stored reason split at the first separator into the reason's label and the note, both trimmed. */
export function parseAdjustmentReason(text: string | null | undefined): { reason: string; note: string } {
  const stored = text ?? "";
  const at = stored.indexOf(ADJUSTMENT_REASON_NOTE_SEPARATOR);
  if (at < 0) return { reason: stored.trim(), note: "" };
  return { reason: stored.slice(0, at).trim(), note: stored.slice(at + ADJUSTMENT_REASON_NOTE_SEPARATOR.length).trim() };
}

export interface MovementLike {
  movement_type?: string | null;
  reference_type?: string | null;
  reason?: string | null;
}

export function resolveMovementDisplayType(movement: MovementLike): string {
  const type = movement.movement_type ?? "";
  if (type === "restock") return "purchase";
  if (type !== "adjustment" && type !== "") return type;
  if (movement.reference_type === "import" || parseAdjustmentReason(movement.reason).reason === LEGACY_PRODUCT_IMPORT_REASON) return "import";
  if (movement.reference_type === BACKORDER_REFERENCE_TYPE) return "backorder";
  if (movement.reference_type === BACKORDER_SETTLEMENT_REFERENCE_TYPE) return "backorder_settlement";
  return "adjustment";
}

const LABELS: Record<string, string> = {
  transfer_in: "Transfer In",
  transfer_out: "Transfer Out",
  import: "Bulk Import",
  backorder: "Stock owed",
  backorder_settlement: "Stock settled",
};

/** The display type's label, capitalised: "Sale", "Transfer In", "Damaged". */
export function getTypeLabel(displayType: string): string {
  const label = LABELS[displayType] ?? displayType;
  return label ? label[0].toUpperCase() + label.slice(1) : label;
}

/** The ledger's type filter; "transfer" matches both transfer types. */
export const FILTER_TYPES: readonly { id: string; label: string }[] = [
  { id: "all", label: "All types" },
  { id: "sale", label: "Sales" },
  { id: "purchase", label: "Restock" },
  { id: "return", label: "Returns" },
  { id: "damaged", label: "Damage" },
  { id: "adjustment", label: "Adjustments" },
  { id: "import", label: "Bulk Import" },
  { id: "transfer", label: "Transfers" },
];

/** Whether a display type passes the type filter. */
export function matchesMovementFilter(displayType: string, filter: string): boolean {
  if (filter === "all") return true;
  if (filter === "transfer") return displayType === "transfer_in" || displayType === "transfer_out";
  return displayType === filter;
}

type ColourFamily = "emerald" | "blue" | "purple" | "teal" | "orange" | "indigo" | "amber" | "red" | "neutral";

function colourFamily(displayType: string): ColourFamily {
  switch (displayType) {
    case "sale":
      return "emerald";
    case "purchase":
      return "blue";
    case "return":
      return "purple";
    case "transfer_in":
      return "teal";
    case "transfer_out":
      return "orange";
    case "import":
      return "indigo";
    case "backorder":
    case "backorder_settlement":
    case "adjustment":
      return "amber";
    case "damaged":
    case "damage":
      return "red";
    default:
      return "neutral";
  }
}

// Whole class names, so the style build finds them.
const BADGE_CLASSES: Record<ColourFamily, string> = {
  emerald: "bg-emerald-100 text-emerald-800 dark:bg-emerald-950 dark:text-emerald-200",
  blue: "bg-blue-100 text-blue-800 dark:bg-blue-950 dark:text-blue-200",
  purple: "bg-purple-100 text-purple-800 dark:bg-purple-950 dark:text-purple-200",
  teal: "bg-teal-100 text-teal-800 dark:bg-teal-950 dark:text-teal-200",
  orange: "bg-orange-100 text-orange-800 dark:bg-orange-950 dark:text-orange-200",
  indigo: "bg-indigo-100 text-indigo-800 dark:bg-indigo-950 dark:text-indigo-200",
  amber: "bg-amber-100 text-amber-800 dark:bg-amber-950 dark:text-amber-200",
  red: "bg-red-100 text-red-800 dark:bg-red-950 dark:text-red-200",
  neutral: "bg-muted text-foreground",
};

const ICON_BG_CLASSES: Record<ColourFamily, string> = {
  emerald: "bg-emerald-100 text-emerald-700 dark:bg-emerald-950 dark:text-emerald-300",
  blue: "bg-blue-100 text-blue-700 dark:bg-blue-950 dark:text-blue-300",
  purple: "bg-purple-100 text-purple-700 dark:bg-purple-950 dark:text-purple-300",
  teal: "bg-teal-100 text-teal-700 dark:bg-teal-950 dark:text-teal-300",
  orange: "bg-orange-100 text-orange-700 dark:bg-orange-950 dark:text-orange-300",
  indigo: "bg-indigo-100 text-indigo-700 dark:bg-indigo-950 dark:text-indigo-300",
  amber: "bg-amber-100 text-amber-700 dark:bg-amber-950 dark:text-amber-300",
  red: "bg-red-100 text-red-700 dark:bg-red-950 dark:text-red-300",
  neutral: "bg-muted text-muted-foreground",
};

/** The badge classes of a display type's colour family. */
export function getTypeColor(displayType: string): string {
  return BADGE_CLASSES[colourFamily(displayType)];
}

/** The classes of the round icon background of a display type. */
export function getTypeIconBg(displayType: string): string {
  return ICON_BG_CLASSES[colourFamily(displayType)];
}

const ICONS: Record<string, LucideIcon> = {
  sale: ShoppingCartIcon,
  purchase: PackagePlusIcon,
  return: RotateCcwIcon,
  transfer_in: ArrowDownToLineIcon,
  transfer_out: ArrowUpFromLineIcon,
  import: FileSpreadsheetIcon,
  backorder: ClockIcon,
  backorder_settlement: CircleCheckIcon,
  adjustment: SlidersHorizontalIcon,
  damaged: TriangleAlertIcon,
  damage: TriangleAlertIcon,
};

export function getTypeIcon(displayType: string): LucideIcon {
  return ICONS[displayType] ?? PackageIcon;
}

/** "Today" for an instant on the current local day, else the long date ("1st January, 2025"). */
export function formatMovementDate(value: string | Date, now: Date = new Date()): string {
  const date = value instanceof Date ? value : new Date(toUtcInstant(value));
  if (Number.isNaN(date.getTime())) return "";
  return isSameDay(date, now) ? "Today" : formatDateLong(date);
}

/** The local time as "3:07 PM". */
export function formatMovementTime(value: string | Date): string {
  const date = value instanceof Date ? value : new Date(toUtcInstant(value));
  return Number.isNaN(date.getTime()) ? "" : format(date, "h:mm a");
}
