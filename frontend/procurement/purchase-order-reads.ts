/** Purchase-order lines as the order detail shows them. */
import { query, type Row } from "@/data/db";

export interface PurchaseOrderDetailLine extends Row {
  id: string;
  product_id: string;
  product_name: string | null;
  /** Bulk units ordered. */
  quantity: number;
  /** Cost per bulk unit. */
  unit_price: number;
  total_price: number;
}

/** The order's live lines with their product names; a deleted product still names its line. */
export function getPurchaseOrderItemsForDetail(orderId: string): Promise<PurchaseOrderDetailLine[]> {
  return query<PurchaseOrderDetailLine>(
    `SELECT poi.*, p.name AS product_name, poi.bulk_quantity AS quantity, poi.unit_cost AS unit_price, poi.subtotal AS total_price
       FROM purchase_order_items poi LEFT JOIN products p ON p.id = poi.product_id
      WHERE poi.po_id = ? AND (poi._deleted = 0 OR poi._deleted IS NULL)
      ORDER BY poi.created_at ASC, poi.rowid ASC`,
    [orderId],
  );
}
