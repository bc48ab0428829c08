/**
 * Read-only figures over batches and movements: expiring batches, low and oversold products, the
 * inventory health counts and stock value, fast movers and the month-on-month stock value. Each
 * read covers the active store's live rows; "today" is the database's UTC date.
 */
import { query, type SqlParam } from "@/data/db";
import { activeStoreFilter } from "@/data/services/scope";
import { getBatchDeficits, movementLogIsComplete } from "./batch-quantities";
import { NOT_EXPIRED_SQL, UNDATED_SQL } from "./fefo";

const LIVE = (alias: string) => `(${alias}._deleted = 0 OR ${alias}._deleted IS NULL)`;
const ACTIVE = (alias: string) => `(${alias}.is_active = 1 OR ${alias}.is_active IS NULL)`;
// Over the batch alias `b`, as the sale allocation reads them.
const DATED = `NOT ${UNDATED_SQL}`;
const ALERT_LIMIT = 5;
const num = (value: unknown) => Number(value) || 0;

function wholeDays(days: unknown, fallback: number): number {
  const value = Math.floor(Number(days));
  return Number.isFinite(value) && value >= 0 ? value : fallback;
}

export type ExpiringBatch = {
  id: string;
  name: string;
  batch_number: string | null;
  expiry_date: string;
  stock_quantity: number;
  base_unit: string | null;
};

/** Batches with stock that expire on or before today + `days`, expired ones included, earliest first. */
export function getExpiringBatches(days = 90): Promise<ExpiringBatch[]> {
  const store = activeStoreFilter("b");
  return query<ExpiringBatch>(
    `SELECT b.id, p.name, b.batch_number, b.expiry_date, b.quantity AS stock_quantity, p.base_unit
       FROM stock_batches b JOIN products p ON p.id = b.product_id
      WHERE ${LIVE("b")} AND ${LIVE("p")} AND b.quantity > 0 AND ${DATED}
        AND date(b.expiry_date) <= date('now', '+' || ? || ' days')${store.sql}
      ORDER BY b.expiry_date ASC`,
    [wholeDays(days, 90), ...store.params],
  );
}

export interface ExpiryAlert {
  product: string;
  expiryDate: string;
  daysLeft: number;
}

/** Up to 5 batches expiring within 30 days from now, as instants, earliest first. */
export async function getExpiryAlerts(): Promise<ExpiryAlert[]> {
  const store = activeStoreFilter("b");
  const rows = await query<{ product: string; expiryDate: string; daysLeft: number }>(
    `SELECT p.name AS product, b.expiry_date AS expiryDate,
            CAST(julianday(b.expiry_date) - julianday('now') AS INTEGER) AS daysLeft
       FROM stock_batches b JOIN products p ON p.id = b.product_id
      WHERE ${LIVE("b")} AND ${LIVE("p")} AND ${DATED}
        AND julianday(b.expiry_date) >= julianday('now') AND julianday(b.expiry_date) <= julianday('now', '+30 days')${store.sql}
      ORDER BY julianday(b.expiry_date) ASC LIMIT ${ALERT_LIMIT}`,
    store.params,
  );
  return rows.map((row) => ({ ...row, daysLeft: num(row.daysLeft) }));
}

export interface LowStockAlert {
  product: string;
  quantity: number;
  threshold: number;
  baseUnit: string | null;
}

/** Up to 5 active products at or below their reorder level by sellable stock, lowest first. */
export async function getLowStockAlerts(): Promise<LowStockAlert[]> {
  const products = activeStoreFilter("p");
  const batches = activeStoreFilter("b");
  const rows = await query<{ product: string; quantity: unknown; threshold: unknown; baseUnit: string | null }>(
    `SELECT p.name AS product, COALESCE(s.on_hand, 0) AS quantity, p.reorder_level AS threshold, p.base_unit AS baseUnit
       FROM products p
       LEFT JOIN (
         SELECT b.product_id, SUM(b.quantity) AS on_hand FROM stock_batches b
          WHERE ${LIVE("b")} AND ${ACTIVE("b")} AND ${NOT_EXPIRED_SQL}${batches.sql}
          GROUP BY b.product_id
       ) s ON s.product_id = p.id
      WHERE ${LIVE("p")} AND ${ACTIVE("p")} AND p.reorder_level > 0 AND COALESCE(s.on_hand, 0) <= p.reorder_level${products.sql}
      ORDER BY quantity ASC LIMIT ${ALERT_LIMIT}`,
    [...batches.params, ...products.params],
  );
  return rows.map((row) => ({ product: row.product, quantity: num(row.quantity), threshold: num(row.threshold), baseUnit: row.baseUnit }));
}

export interface OversoldAlert {
  product: string;
  quantity: number;
  movementDate: string | null;
}

/**
 * Products sold beyond their recorded stock, by the batch deficits summed per product, largest
 * first. Only once the movement log is complete: before that a deficit may be history not yet pulled.
 */
export async function getOversoldAlerts(): Promise<OversoldAlert[]> {
  if (!(await movementLogIsComplete())) return [];
  const perProduct = new Map<string, OversoldAlert>();
  for (const deficit of await getBatchDeficits()) {
    const entry = perProduct.get(deficit.productId) ?? { product: deficit.productName, quantity: 0, movementDate: null };
    entry.quantity += deficit.deficit;
    if (deficit.lastMovementDate && (!entry.movementDate || deficit.lastMovementDate > entry.movementDate)) entry.movementDate = deficit.lastMovementDate;
    perProduct.set(deficit.productId, entry);
  }
  return [...perProduct.values()].sort((a, b) => b.quantity - a.quantity).slice(0, ALERT_LIMIT);
}

export interface StockBatchStats {
  total_products: number;
  active_products: number;
  low_stock_count: number;
  critical_stock_count: number;
  expiring_soon_count: number;
  expired_count: number;
  missing_expiry_count: number;
  total_stock_batch_value: number;
  active_categories: number;
}

/** The inventory health counts; expiry counts take every batch, the missing-expiry count only batches with stock. */
export async function getStockBatchStats(days = 90): Promise<StockBatchStats> {
  const products = activeStoreFilter("p");
  const batches = activeStoreFilter("b");
  const window = wholeDays(days, 90);
  const [row] = await query<Record<keyof StockBatchStats, unknown>>(
    `SELECT COUNT(*) AS total_products,
            SUM(CASE WHEN p.is_active = 1 THEN 1 ELSE 0 END) AS active_products,
            SUM(CASE WHEN p.is_active = 1 AND p.reorder_level > 0 AND COALESCE(s.on_hand, 0) > 0
                      AND COALESCE(s.on_hand, 0) <= p.reorder_level THEN 1 ELSE 0 END) AS low_stock_count,
            SUM(CASE WHEN p.is_active = 1 AND p.reorder_level > 0 AND COALESCE(s.on_hand, 0) = 0 THEN 1 ELSE 0 END) AS critical_stock_count,
            COALESCE(SUM(s.expiring_soon), 0) AS expiring_soon_count,
            COALESCE(SUM(s.expired), 0) AS expired_count,
            COALESCE(SUM(s.missing_expiry), 0) AS missing_expiry_count,
            COALESCE(SUM(s.value), 0) AS total_stock_batch_value,
            COUNT(DISTINCT p.category_id) AS active_categories
       FROM products p
       LEFT JOIN (
         SELECT b.product_id,
                SUM(CASE WHEN ${ACTIVE("b")} AND ${NOT_EXPIRED_SQL} THEN b.quantity ELSE 0 END) AS on_hand,
                SUM(CASE WHEN ${DATED} AND date(b.expiry_date) > date('now')
                          AND date(b.expiry_date) <= date('now', '+' || ? || ' days') THEN 1 ELSE 0 END) AS expiring_soon,
                SUM(CASE WHEN ${DATED} AND date(b.expiry_date) <= date('now') THEN 1 ELSE 0 END) AS expired,
                SUM(CASE WHEN NOT ${DATED} AND b.quantity > 0 THEN 1 ELSE 0 END) AS missing_expiry,
                SUM(b.quantity * COALESCE(b.cost_price, 0)) AS value
           FROM stock_batches b WHERE ${LIVE("b")}${batches.sql}
          GROUP BY b.product_id
       ) s ON s.product_id = p.id
      WHERE ${LIVE("p")}${products.sql}`,
    [window, ...batches.params, ...products.params],
  );
  const stats = {} as StockBatchStats;
  for (const key of Object.keys(row ?? {}) as (keyof StockBatchStats)[]) stats[key] = num(row[key]);
  return stats;
}

export interface FastMover {
  id: string;
  name: string;
  genericName: string | null;
  category_id: string | null;
  soldQuantity: number;
  revenue: number;
  prevQuantity: number;
  percentageChange: number;
}

/** The change of `current` against `previous` in percent: 100 from nothing to something, else 0 without a base. */
export function percentChange(current: number, previous: number): number {
  if (previous > 0) return ((current - previous) / previous) * 100;
  return current > 0 ? 100 : 0;
}

function windowTotals(from: string, to: string | null): { sql: string; params: SqlParam[] } {
  const sales = activeStoreFilter("s");
  const until = (column: string) => (to ? ` AND date(${column}) < date('now', ?)` : "");
  const untilParams = to ? [to] : [];
  return {
    sql: `SELECT product_id, SUM(gross_qty) - SUM(returned_qty) AS qty, SUM(gross_rev) - SUM(returned_rev) AS rev FROM (
            SELECT si.product_id, si.quantity AS gross_qty, si.total_price AS gross_rev, 0 AS returned_qty, 0 AS returned_rev
              FROM sale_items si JOIN sales s ON s.id = si.sale_id
             WHERE ${LIVE("si")} AND ${LIVE("s")} AND date(s.created_at) >= date('now', ?)${until("s.created_at")}${sales.sql}
            UNION ALL
            SELECT ri.product_id, 0, 0, ri.quantity, ri.subtotal
              FROM return_items ri JOIN returns r ON r.id = ri.return_id JOIN sales s ON s.id = r.sale_id
             WHERE ${LIVE("ri")} AND ${LIVE("r")} AND date(r.created_at) >= date('now', ?)${until("r.created_at")}${sales.sql}
          ) GROUP BY product_id`,
    params: [from, ...untilParams, ...sales.params, from, ...untilParams, ...sales.params],
  };
}

/** The 5 products with most units sold net of returns in the last `days` days, against the days before. */
export async function getFastMovers(days = 7): Promise<{ items: FastMover[] }> {
  const span = wholeDays(days, 7);
  const current = windowTotals(`-${span} days`, null);
  const previous = windowTotals(`-${2 * span} days`, `-${span} days`);
  const products = activeStoreFilter("p");
  const rows = await query<{ id: string; name: string; genericName: string | null; category_id: string | null; qty: unknown; rev: unknown; prev: unknown }>(
    `SELECT p.id, p.name, p.generic_name AS genericName, p.category_id, cur.qty, cur.rev, prev.qty AS prev
       FROM (${current.sql}) cur
       JOIN products p ON p.id = cur.product_id
       LEFT JOIN (${previous.sql}) prev ON prev.product_id = cur.product_id
      WHERE 1 = 1${products.sql}`,
    [...current.params, ...previous.params, ...products.params],
  );
  const items = rows
    .map((row) => {
      const soldQuantity = Math.max(num(row.qty), 0);
      const prevQuantity = Math.max(num(row.prev), 0);
      return {
        id: row.id,
        name: row.name,
        genericName: row.genericName,
        category_id: row.category_id,
        soldQuantity,
        revenue: Math.max(num(row.rev), 0),
        prevQuantity,
        percentageChange: percentChange(soldQuantity, prevQuantity),
      };
    })
    .sort((a, b) => b.soldQuantity - a.soldQuantity)
    .slice(0, ALERT_LIMIT);
  return { items };
}

export interface StockMoM {
  currentValue: number;
  previousValue: number;
  percentChange: number;
}

/** The stock value now against 30 days ago, from what the movements since then added and removed. */
export async function getStockMoM(now: Date = new Date()): Promise<StockMoM> {
  const since = new Date(now.getTime() - 30 * 86_400_000).toISOString();
  const movements = activeStoreFilter("m");
  const batches = activeStoreFilter("b");
  const [flow] = await query<{ added: unknown; removed: unknown; adjusted_up: unknown }>(
    `SELECT
       SUM(CASE WHEN m.movement_type IN ('purchase', 'return', 'transfer_in') THEN ABS(m.quantity) * COALESCE(m.unit_cost, 0) ELSE 0 END) AS added,
       SUM(CASE WHEN m.movement_type IN ('sale', 'adjustment', 'transfer_out') AND m.quantity < 0 THEN ABS(m.quantity) * COALESCE(m.unit_cost, 0) ELSE 0 END) AS removed,
       SUM(CASE WHEN m.movement_type = 'adjustment' AND m.quantity > 0 THEN ABS(m.quantity) * COALESCE(m.unit_cost, 0) ELSE 0 END) AS adjusted_up
     FROM stock_movements m WHERE ${LIVE("m")} AND m.created_at >= ?${movements.sql}`,
    [since, ...movements.params],
  );
  const [stock] = await query<{ value: unknown }>(
    `SELECT COALESCE(SUM(b.cost_price * b.quantity), 0) AS value FROM stock_batches b WHERE ${LIVE("b")}${batches.sql}`,
    batches.params,
  );
  const currentValue = num(stock?.value);
  const net = num(flow?.added) + num(flow?.adjusted_up) - num(flow?.removed);
  const previousValue = currentValue - net;
  return { currentValue, previousValue, percentChange: previousValue > 0 ? (net / previousValue) * 100 : net > 0 ? 100 : 0 };
}
