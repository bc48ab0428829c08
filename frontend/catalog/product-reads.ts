/**
 * The catalog's product reads. Every figure derived from stock is computed from the product's live
 * batches with one indexed look-up per product (`stock_batches.product_id`), never a scan per row:
 * catalogs reach 100,000 products. Lists are scoped to the active store when one is set and hold
 * live products only; the single-product reads take the product by id.
 */
import { getActiveStoreId, query, type Row, type SqlParam, sqlFor, type Tx } from "@/data/db";
import { HIDDEN_MOVEMENT_TYPES, HIDDEN_MOVEMENT_TYPES_SQL, NOT_EXPIRED_SQL, SELLABLE_SQL } from "@/stock";
import { AUDIT_ACTIONS } from "@/foundation/audit/audit-actions";

/** Batches `b` of product `p` that are not deleted. */
const LIVE = "b.product_id = p.id AND b._deleted = 0";
/** ...and active: the batches the stock figure counts, expired ones included. */
const LIVE_ACTIVE = `${LIVE} AND b.is_active = 1`;

const STOCK_SQL = `COALESCE((SELECT SUM(b.quantity) FROM stock_batches b WHERE ${LIVE_ACTIVE}), 0)`;

const SELLABLE_STOCK_SQL = `COALESCE((SELECT SUM(b.quantity) FROM stock_batches b WHERE ${LIVE_ACTIVE} AND ${NOT_EXPIRED_SQL}), 0)`;

/** Quantity-weighted cost of the batches matching `where`; NULL when they hold nothing. */
function averageCostSql(where: string): string {
  return `(SELECT SUM(COALESCE(b.cost_price, 0) * b.quantity) * 1.0 / NULLIF(SUM(b.quantity), 0)
    FROM stock_batches b WHERE ${where} AND b.quantity > 0)`;
}

const AVERAGE_COST_SQL = averageCostSql(LIVE_ACTIVE);

/** Batches the system makes for adjustments start "ADJ-": their cost is not a purchase price. */
const NOT_ADJUSTMENT_BATCH = "(b.batch_number IS NULL OR UPPER(SUBSTR(b.batch_number, 1, 4)) <> 'ADJ-')";

const LAST_BOUGHT_SQL = `(SELECT b.cost_price FROM stock_batches b
    WHERE ${LIVE} AND b.cost_price > 0 AND ${NOT_ADJUSTMENT_BATCH}
    ORDER BY b.created_at DESC, b.rowid DESC LIMIT 1)`;

/**
 * The batch holding the next expiry, in the database's order of `expiry_date`: an undated batch
 * sorts first, so a product holding one has no next expiry.
 */
const NEXT_EXPIRY_BATCH_SQL = `(SELECT b.id FROM stock_batches b WHERE ${LIVE_ACTIVE} AND b.quantity > 0
    ORDER BY b.expiry_date ASC, b.created_at ASC, b.rowid ASC LIMIT 1)`;

/** One pass over the reconciled counts, joined by product (an automatic index serves the join). */
const LAST_AUDITED_JOIN = `LEFT JOIN (SELECT product_id, MAX(reconciled_at) AS last_audited_at FROM stock_audits
    WHERE _deleted = 0 AND status = 'reconciled' GROUP BY product_id) audited ON audited.product_id = p.id`;

function storeScope(alias: string): { sql: string; params: SqlParam[] } {
  const storeId = getActiveStoreId();
  return storeId ? { sql: ` AND ${alias}.store_id = ?`, params: [storeId] } : { sql: "", params: [] };
}

export type ProductRow = Row & {
  id: string;
  name: string;
  generic_name: string | null;
  category_id: string | null;
  manufacturer: string | null;
  dosage_form: string | null;
  strength: string | null;
  selling_price: number | null;
  reorder_level: number | null;
  barcode: string | null;
  base_unit: string | null;
  bulk_unit: string | null;
  units_per_bulk: number | null;
  store_id: string | null;
  created_at: string | null;
};

/** A catalog row: the product with its category name and the figures derived from its batches. */
export type ProductWithDetails = ProductRow & {
  category_name: string | null;
  stock_quantity: number;
  /** Average cost of the stock held. */
  cost_price: number | null;
  /** Next expiry and the batch it belongs to. */
  expiry_date: string | null;
  batch_number: string | null;
  last_audited_at: string | null;
  last_bought_price: number | null;
};

/** Every product, newest first; the category is named even when it was deleted. */
export function getProductsWithDetails(): Promise<ProductWithDetails[]> {
  const store = storeScope("p");
  return query<ProductWithDetails>(
    `SELECT p.*, c.name AS category_name, ${STOCK_SQL} AS stock_quantity, ${AVERAGE_COST_SQL} AS cost_price,
        nx.expiry_date AS expiry_date, nx.batch_number AS batch_number,
        audited.last_audited_at AS last_audited_at, ${LAST_BOUGHT_SQL} AS last_bought_price
      FROM products p
      LEFT JOIN categories c ON c.id = p.category_id
      LEFT JOIN stock_batches nx ON nx.id = ${NEXT_EXPIRY_BATCH_SQL}
      ${LAST_AUDITED_JOIN}
      WHERE p._deleted = 0${store.sql}
      ORDER BY p.created_at DESC, p.rowid DESC`,
    store.params,
  );
}

/** A compact row for search and the assistant: what can be sold now, at what price and cost. */
export type ProductWithStock = {
  id: string;
  name: string;
  generic_name: string;
  strength: string;
  unit_price: number;
  /** Sellable stock: expired batches left out. */
  stock: number;
  reorder_level: number;
  cost_price: number;
  barcode: string | null;
  /** The sellable batches' numbers, joined by ", ". */
  batch_number: string | null;
  category_id: string | null;
  category_name: string;
};

const LIVE_CATEGORY_JOIN = "LEFT JOIN categories c ON c.id = p.category_id AND c._deleted = 0";

export function getProductsWithStock(): Promise<ProductWithStock[]> {
  const store = storeScope("p");
  const sellable = `${LIVE} AND ${SELLABLE_SQL}`;
  return query<ProductWithStock>(
    `SELECT p.id, p.name, COALESCE(p.generic_name, '') AS generic_name, COALESCE(p.strength, '') AS strength,
        COALESCE(p.selling_price, 0) AS unit_price, ${SELLABLE_STOCK_SQL} AS stock,
        CASE WHEN p.reorder_level IS NULL OR p.reorder_level = 0 THEN 10 ELSE p.reorder_level END AS reorder_level,
        COALESCE(${averageCostSql(sellable)}, ${LAST_BOUGHT_SQL}, 0) AS cost_price,
        p.barcode,
        (SELECT GROUP_CONCAT(b.batch_number, ', ') FROM stock_batches b WHERE ${sellable}) AS batch_number,
        p.category_id, COALESCE(c.name, '') AS category_name
      FROM products p
      ${LIVE_CATEGORY_JOIN}
      WHERE p._deleted = 0${store.sql}
      ORDER BY p.name ASC`,
    store.params,
  );
}

export type ProductListEntry = {
  id: string;
  name: string;
  generic_name: string | null;
  category_id: string | null;
  category_name: string | null;
  manufacturer: string | null;
  strength: string | null;
  dosage_form: string | null;
};

/** The product picker's source, by name. */
export function getProductList(): Promise<ProductListEntry[]> {
  const store = storeScope("p");
  return query<ProductListEntry>(
    `SELECT p.id, p.name, p.generic_name, p.category_id, c.name AS category_name, p.manufacturer, p.strength, p.dosage_form
      FROM products p
      ${LIVE_CATEGORY_JOIN}
      WHERE p._deleted = 0${store.sql}
      ORDER BY p.name ASC`,
    store.params,
  );
}

export type ProductBasicInfo = {
  name: string;
  generic_name: string | null;
  dosage_form: string | null;
};

/** Name, generic name and form of any product, of any store, deleted or not; null when unknown. */
export async function getProductBasicInfo(productId: string): Promise<ProductBasicInfo | null> {
  const [row] = await query<ProductBasicInfo>("SELECT name, generic_name, dosage_form FROM products WHERE id = ?", [productId]);
  return row ?? null;
}

/** One product's derived figure: `sql` is an expression over the product alias `p`. */
async function productFigure(productId: string, sql: string): Promise<unknown> {
  const [row] = await query<{ value: unknown }>(`SELECT ${sql} AS value FROM (SELECT ? AS id) p`, [productId]);
  return row?.value ?? null;
}

/** The quantity-weighted cost of the stock held, or null when the product holds none. */
export async function getAverageCostPrice(productId: string): Promise<number | null> {
  const value = await productFigure(productId, AVERAGE_COST_SQL);
  return value === null ? null : Number(value);
}

/** What the product was last bought at (adjustment batches and zero costs left out); 0 when never. */
export async function getLastPurchaseCost(productId: string): Promise<number> {
  return Number((await productFigure(productId, LAST_BOUGHT_SQL)) ?? 0) || 0;
}

const USER_NAME_SQL = "TRIM(COALESCE(u.first_name, '') || ' ' || COALESCE(u.last_name, ''))";

export type ProductCreator = {
  created_at: string | null;
  user_name: string;
};

/** Who added the product and when, from its first audit row; null when no such row is left. */
export async function getProductCreator(productId: string): Promise<ProductCreator | null> {
  const [row] = await query<ProductCreator>(
    `SELECT a.created_at, ${USER_NAME_SQL} AS user_name
      FROM audit_logs a LEFT JOIN users u ON u.id = a.user_id
      WHERE a.record_id = ? AND a.table_name = 'products' AND UPPER(a.action) = 'INSERT'
      ORDER BY a.created_at ASC, a.rowid ASC LIMIT 1`,
    [productId],
  );
  return row ?? null;
}

export type ProductAuditEntry = Row & { user_name: string };
export type ProductMovementEntry = Row & { performed_by_name: string };

export interface ProductHistory {
  auditLogs: ProductAuditEntry[];
  stockMovements: ProductMovementEntry[];
}

/**
 * The product's audit trail (with the cost corrections of its batches) and its visible stock
 * movements, newest first; with a user id, only that user's rows.
 */
export async function getProductHistory(productId: string, userId?: string | null): Promise<ProductHistory> {
  const byUser = userId ? { audit: " AND a.user_id = ?", movement: " AND m.performed_by = ?", params: [userId] } : { audit: "", movement: "", params: [] };
  const auditLogs = await query<ProductAuditEntry>(
    `SELECT a.*, ${USER_NAME_SQL} AS user_name
      FROM audit_logs a LEFT JOIN users u ON u.id = a.user_id
      WHERE (a.record_id = ?
          OR (a.table_name = 'stock_batches' AND a.action = ?
              AND a.record_id IN (SELECT id FROM stock_batches WHERE product_id = ?)))${byUser.audit}
      ORDER BY a.created_at DESC, a.rowid DESC`,
    [productId, AUDIT_ACTIONS.BATCH_COST_CORRECTED, productId, ...byUser.params],
  );
  const stockMovements = await query<ProductMovementEntry>(
    `SELECT m.*, ${USER_NAME_SQL} AS performed_by_name
      FROM stock_movements m LEFT JOIN users u ON u.id = m.performed_by
      WHERE m.product_id = ? AND m._deleted = 0 AND m.movement_type NOT IN ${HIDDEN_MOVEMENT_TYPES_SQL}${byUser.movement}
      ORDER BY m.created_at DESC, m.rowid DESC`,
    [productId, ...HIDDEN_MOVEMENT_TYPES, ...byUser.params],
  );
  return { auditLogs, stockMovements };
}

export interface ProductDeletionBlockers {
  /** Units held in either direction: a negative batch blocks as much as a positive one. */
  stockOnHand: number;
  openPurchaseOrders: number;
}

const OPEN_ORDER_STATUSES = ["pending", "sent", "partially_received"];

export async function getProductDeletionBlockers(productId: string, tx?: Tx): Promise<ProductDeletionBlockers> {
  const [row] = await sqlFor(tx).query<{ stock: number; orders: number }>(
    `SELECT
        (SELECT COALESCE(SUM(ABS(b.quantity)), 0) FROM stock_batches b WHERE b.product_id = ? AND b._deleted = 0 AND b.is_active = 1) AS stock,
        (SELECT COUNT(DISTINCT po.id) FROM purchase_orders po
          JOIN purchase_order_items i ON i.po_id = po.id AND i._deleted = 0
          WHERE i.product_id = ? AND po._deleted = 0 AND po.status IN (${OPEN_ORDER_STATUSES.map(() => "?").join(", ")})) AS orders`,
    [productId, productId, ...OPEN_ORDER_STATUSES],
  );
  return { stockOnHand: Number(row?.stock ?? 0) || 0, openPurchaseOrders: Number(row?.orders ?? 0) || 0 };
}
