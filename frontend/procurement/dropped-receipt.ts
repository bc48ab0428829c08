/**
 * The warning that a receipt against an order may not have landed: the cloud refused for good a
 * change of one of its lines' received quantities (another till, most likely, received the same
 * delivery). It is never repaired automatically; the user counts the shelf and dismisses it.
 */
import { query } from "@/data/db";
import { conflictTouchedField, getUnresolvedConflicts, resolveConflictsById } from "@/sync/conflicts";

export interface DroppedReceiptSignal {
  conflictIds: number[];
  lineCount: number;
  detectedAt: string;
}

/** The open conflicts of the order's lines (deleted ones included) that may have dropped a receipt; null when none. */
export async function getDroppedReceiptSignal(orderId: string): Promise<DroppedReceiptSignal | null> {
  const lines = await query<{ id: string }>("SELECT id FROM purchase_order_items WHERE po_id = ?", [orderId]);
  const conflicts = (await getUnresolvedConflicts("purchase_order_items", lines.map((line) => line.id))).filter((conflict) =>
    conflictTouchedField(conflict, "quantity_received"),
  );
  if (conflicts.length === 0) return null;
  return {
    conflictIds: conflicts.map((conflict) => conflict.id),
    lineCount: new Set(conflicts.map((conflict) => conflict.record_id)).size,
    detectedAt: conflicts.reduce((newest, conflict) => (conflict.detected_at > newest ? conflict.detected_at : newest), conflicts[0].detected_at),
  };
}

export function dismissDroppedReceiptSignal(conflictIds: readonly number[]): Promise<void> {
  return resolveConflictsById(conflictIds);
}
