/**
 * Purchase-order reads: the order list, one order with its lines and their products' current
 * figures, and the products the order editor offers. Suppliers and products are joined without
 * their deleted filter, so past orders keep naming what they bought and from whom.
 */
import { getActiveStoreId, query, sqlFor, type Row, type SqlParam, type Tx } from "@/data/db";
import { SELF_PURCHASE_VENDOR_NAME } from "./purchase-order-states";

export type PurchaseOrderRecord = Row & {
  id: string;
  order_number: string | null;
  supplier_id: string | null;
  ordered_by: string | null;
  order_date: string | null;
  status: string;
  type: string | null;
  payment_status: string | null;
  amount_paid: number | null;
  due_date: string | null;
  total_amount: number | null;
  notes: string | null;
  created_at: string | null;
  received_at: string | null;
  vendor_name: string;
  ordered_by_name: string;
  has_missing_expiry: number | null;
};

export type PurchaseOrderItem = Row & {
  id: string;
  po_id: string;
  product_id: string;
  bulk_quantity: number;
  units_per_bulk: number;
  unit_cost: number;
  subtotal: number;
  quantity_received: number | null;
  selling_price: number | null;
  cost_price_override: number | null;
  lot_number: string | null;
  expiry_date: string | null;
  product_name: string | null;
  base_unit: string | null;
  bulk_unit: string | null;
  product_units_per_bulk: number | null;
  current_selling_price: number | null;
  category_name: string | null;
  current_cost_price: number | null;
  last_bought_price: number | null;
};

export type PurchaseOrderWithItems = PurchaseOrderRecord & { items: PurchaseOrderItem[] };

const ORDER_SQL = `SELECT po.*, COALESCE(s.name, '${SELF_PURCHASE_VENDOR_NAME}') AS vendor_name,
       TRIM(COALESCE(u.first_name, '') || ' ' || COALESCE(u.last_name, '')) AS ordered_by_name,
       (SELECT 1 FROM stock_movements m JOIN stock_batches b ON b.id = m.stock_batch_id
         WHERE m.reference_id = po.id AND m.reference_type = 'purchase_order' AND m._deleted = 0 AND COALESCE(b.expiry_date, '') = ''
         LIMIT 1) AS has_missing_expiry
  FROM purchase_orders po
  LEFT JOIN suppliers s ON s.id = po.supplier_id
  LEFT JOIN users u ON u.id = po.ordered_by`;

/** The active store's live orders, newest first; only those the user created when a user id is given. */
export async function getPurchaseOrders(userId?: string | null): Promise<{ data: PurchaseOrderRecord[] }> {
  const where = ["po._deleted = 0"];
  const params: SqlParam[] = [];
  const storeId = getActiveStoreId();
  if (storeId) {
    where.push("po.store_id = ?");
    params.push(storeId);
  }
  if (userId) {
    where.push("po.ordered_by = ?");
    params.push(userId);
  }
  const data = await query<PurchaseOrderRecord>(`${ORDER_SQL} WHERE ${where.join(" AND ")} ORDER BY po.created_at DESC, po.rowid DESC`, params);
  return { data };
}

/** Live batches `b` of the line's product `p`. */
const LIVE_BATCH = "b.product_id = p.id AND b._deleted = 0";
/** ...and active: the batches the product's stock counts. */
const LIVE_ACTIVE_BATCH = `${LIVE_BATCH} AND b.is_active = 1`;

const ITEMS_SQL = `SELECT poi.*, p.name AS product_name, p.base_unit, p.bulk_unit, p.units_per_bulk AS product_units_per_bulk,
       p.selling_price AS current_selling_price, c.name AS category_name,
       (SELECT SUM(COALESCE(b.cost_price, 0) * b.quantity) * 1.0 / NULLIF(SUM(b.quantity), 0) FROM stock_batches b
         WHERE ${LIVE_ACTIVE_BATCH} AND b.quantity > 0) AS current_cost_price,
       (SELECT b.cost_price FROM stock_batches b
         WHERE ${LIVE_BATCH} AND b.cost_price > 0 AND COALESCE(b.batch_number, '') <> ''
           AND UPPER(SUBSTR(b.batch_number, 1, 4)) <> 'ADJ-'
         ORDER BY b.created_at DESC, b.rowid DESC LIMIT 1) AS last_bought_price
  FROM purchase_order_items poi
  LEFT JOIN products p ON p.id = poi.product_id
  LEFT JOIN categories c ON c.id = p.category_id
 WHERE poi.po_id = ? AND poi._deleted = 0
 ORDER BY poi.created_at ASC, poi.rowid ASC`;

/** The order with its live lines in stored order, or null. In `tx` when given. */
export async function getPurchaseOrderById(id: string, tx?: Tx): Promise<PurchaseOrderWithItems | null> {
  const sql = sqlFor(tx);
  const [order] = await sql.query<PurchaseOrderRecord>(`${ORDER_SQL} WHERE po.id = ? AND po._deleted = 0`, [id]);
  if (!order) return null;
  const items = await sql.query<PurchaseOrderItem>(ITEMS_SQL, [id]);
  return { ...order, items };
}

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

export type ProductForPO = Row & {
  id: string;
  name: string;
  bulk_unit: string | null;
  base_unit: string | null;
  units_per_bulk: number | null;
  selling_price: number | null;
  generic_name: string | null;
  manufacturer: string | null;
  strength: string | null;
  dosage_form: string | null;
  reorder_level: number | null;
  barcode: string | null;
  /** What it was last bought at, else the average cost of the stock held, else 0. */
  cost_price: number;
  stock_quantity: number;
};

/**
 * The live products of the active store by name, with their last bought cost and stock; each
 * figure is one look-up of the product's batches through their product index.
 */
export function getActiveProductsForPO(): Promise<ProductForPO[]> {
  const storeId = getActiveStoreId();
  return query<ProductForPO>(
    `SELECT p.id, p.name, p.bulk_unit, p.base_unit, p.units_per_bulk, p.selling_price, p.generic_name, p.manufacturer,
            p.strength, p.dosage_form, p.reorder_level, p.barcode,
            COALESCE(
              (SELECT b.cost_price FROM stock_batches b
                WHERE ${LIVE_ACTIVE_BATCH} AND b.cost_price > 0 AND UPPER(SUBSTR(COALESCE(b.batch_number, ''), 1, 4)) <> 'ADJ-'
                ORDER BY b.created_at DESC, b.rowid DESC LIMIT 1),
              (SELECT SUM(COALESCE(b.cost_price, 0) * b.quantity) * 1.0 / NULLIF(SUM(b.quantity), 0) FROM stock_batches b
                WHERE ${LIVE_ACTIVE_BATCH} AND b.quantity > 0),
              0) AS cost_price,
            COALESCE((SELECT SUM(b.quantity) FROM stock_batches b WHERE ${LIVE_ACTIVE_BATCH}), 0) AS stock_quantity
       FROM products p
      WHERE p._deleted = 0${storeId ? " AND p.store_id = ?" : ""}
      ORDER BY p.name, p.rowid`,
    storeId ? [storeId] : [],
  );
}
