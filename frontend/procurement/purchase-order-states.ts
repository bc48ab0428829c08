/**
 * Purchase-order states. "draft" is a state of earlier versions: such orders now start as "pending",
 * so the ones still stored are moved on once the database has opened.
 */
import { getActiveStoreId, query, type SqlParam } from "@/data/db";
import { update } from "@/data/writes";

export const PURCHASE_ORDER_STATUSES = ["pending", "sent", "partially_received", "received"] as const;

export type PurchaseOrderStatus = (typeof PURCHASE_ORDER_STATUSES)[number];

export const PURCHASE_ORDER_STATUS = {
  draft: "draft",
  pending: "pending",
  sent: "sent",
  partiallyReceived: "partially_received",
  received: "received",
} as const;

/** The editor's choice for a purchase without a supplier on file; stored as a NULL supplier. */
export const SELF_PURCHASE_VENDOR_ID = "__self__";
export const SELF_PURCHASE_VENDOR_NAME = "Self / Walk-in Purchase";

/** The supplier id as stored: NULL for the self-purchase choice and for none. */
export function storedSupplierId(supplierId: string | null | undefined): string | null {
  return !supplierId || supplierId === SELF_PURCHASE_VENDOR_ID ? null : supplierId;
}

/** Orders that can still take deliveries. */
export function isReceivablePurchaseOrderStatus(status: string | null | undefined): boolean {
  return status === "pending" || status === "sent" || status === "partially_received";
}

/** Orders that may still be edited: nothing has been received against them. */
export function isEditablePurchaseOrderStatus(status: string | null | undefined): boolean {
  return status === "pending" || status === "sent";
}

/** Moves every live draft order of the active store to "pending"; a row that fails is logged and skipped. Never throws. */
export async function promoteDraftPurchaseOrdersToPending(): Promise<number> {
  let promoted = 0;
  try {
    const storeId = getActiveStoreId();
    const params: SqlParam[] = [PURCHASE_ORDER_STATUS.draft];
    let sql = "SELECT id FROM purchase_orders WHERE status = ? AND _deleted = 0";
    if (storeId) {
      sql += " AND store_id = ?";
      params.push(storeId);
    }
    const drafts = await query<{ id: string }>(sql, params);
    for (const { id } of drafts) {
      try {
        if (await update("purchase_orders", id, { status: PURCHASE_ORDER_STATUS.pending })) promoted++;
      } catch (error) {
        console.error(`[PO] Failed to promote draft purchase order ${id}`, error);
      }
    }
  } catch (error) {
    console.error("[PO] Failed to promote draft purchase orders", error);
  }
  return promoted;
}
