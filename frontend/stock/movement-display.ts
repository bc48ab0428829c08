/** How a stock movement is named on screen: its display type and label, and an adjustment's reason and note. */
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
