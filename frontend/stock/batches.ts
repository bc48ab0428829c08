/**
 * The shared reads of stock batches, and the one place that makes a batch for a product that has
 * none to write a movement on.
 */
import { getActiveStoreId, query, sqlFor, type Tx } from "@/data/db";
import { insert } from "@/data/writes";
import { TARGET_BATCH_PREFIXES } from "./constants";
import { FEFO_ORDER_SQL, NOT_EXPIRED_SQL, SELLABLE_SQL, utcDate } from "./fefo";
import { toNumber } from "./ledger";

export type StockBatch = {
  id: string;
  store_id: string | null;
  product_id: string;
  batch_number: string | null;
  expiry_date: string | null;
  quantity: number;
  cost_price: number | null;
  supplier_id: string | null;
  is_active: number;
  created_at: string | null;
  updated_at: string | null;
  _deleted: number;
};

const BATCH_COLUMNS = "b.*";

/** What a read of sellable batches returns: whole rows, or only what the sale allocation needs. */
const SELLABLE_COLUMNS = { whole: BATCH_COLUMNS, allocation: "b.id, b.quantity" } as const;

type SellableRow = { whole: StockBatch; allocation: Pick<StockBatch, "id" | "quantity"> };

/** The product's sellable batches, first expiry first. */
export function getBatchesForProduct(productId: string): Promise<StockBatch[]> {
  return sellableBatches(productId, "whole");
}

/** The same batches, whole or with only the allocation's columns (it runs per sale line), in `tx` when given. */
export function sellableBatches<K extends keyof typeof SELLABLE_COLUMNS>(productId: string, columns: K, tx?: Tx): Promise<SellableRow[K][]> {
  return sqlFor(tx).query<SellableRow[K]>(
    `SELECT ${SELLABLE_COLUMNS[columns]} FROM stock_batches b WHERE b.product_id = ? AND ${SELLABLE_SQL} ORDER BY ${FEFO_ORDER_SQL}`,
    [productId],
  );
}

/** The product's live, active, not-expired batches, empty ones included, first expiry first. */
export function getAllActiveBatchesForProduct(productId: string, tx?: Tx): Promise<StockBatch[]> {
  return sqlFor(tx).query<StockBatch>(
    `SELECT ${BATCH_COLUMNS} FROM stock_batches b
      WHERE b.product_id = ? AND b._deleted = 0 AND b.is_active = 1 AND ${NOT_EXPIRED_SQL}
      ORDER BY ${FEFO_ORDER_SQL}`,
    [productId],
  );
}

/** At most one batch: the live active batch most recently updated (not-expired unless asked). */
export function getAnyActiveBatchForProduct(
  productId: string,
  options: { includeExpired?: boolean; tx?: Tx } = {},
): Promise<StockBatch[]> {
  return sqlFor(options.tx).query<StockBatch>(
    `SELECT ${BATCH_COLUMNS} FROM stock_batches b
      WHERE b.product_id = ? AND b._deleted = 0 AND b.is_active = 1 ${options.includeExpired ? "" : `AND ${NOT_EXPIRED_SQL}`}
      ORDER BY b.updated_at DESC, b.created_at DESC LIMIT 1`,
    [productId],
  );
}

export interface TargetBatch {
  id: string;
  product_id: string;
  batch_number: string | null;
  quantity: number;
  cost_price: number | null;
}

/**
 * The batch a movement of this product should land on when the caller has none in mind: the first
 * live active not-expired batch, else a new empty undated one named by the prefix and today's UTC
 * date (for example "ADJ-2027-03-01"), in the product's own store. In `tx` when given.
 */
export async function getOrCreateTargetBatchForProduct(
  productId: string,
  options: { unitCost?: number; batchNumberPrefix?: string; tx?: Tx } = {},
): Promise<TargetBatch> {
  const [existing] = await getAllActiveBatchesForProduct(productId, options.tx);
  if (existing) {
    const { id, product_id, batch_number, quantity, cost_price } = existing;
    return { id, product_id, batch_number, quantity: toNumber(quantity), cost_price };
  }
  const [product] = await sqlFor(options.tx).query<{ store_id: string | null }>("SELECT store_id FROM products WHERE id = ?", [
    productId,
  ]);
  const batch = {
    product_id: productId,
    batch_number: `${options.batchNumberPrefix ?? TARGET_BATCH_PREFIXES.adjustment}-${utcDate()}`,
    quantity: 0,
    cost_price: options.unitCost ?? 0,
    expiry_date: null,
    is_active: 1,
    store_id: product?.store_id ?? null,
  };
  const id = await insert("stock_batches", batch, { tx: options.tx });
  return { id, product_id: productId, batch_number: batch.batch_number, quantity: 0, cost_price: batch.cost_price };
}

/** On-hand units of the product: its live active batches, expired ones included; read in `tx` when given. */
export async function getProductStockQuantity(productId: string, tx?: Tx): Promise<number> {
  const [row] = await sqlFor(tx).query<{ total: unknown }>(
    "SELECT COALESCE(SUM(quantity), 0) AS total FROM stock_batches WHERE product_id = ? AND _deleted = 0 AND is_active = 1",
    [productId],
  );
  return toNumber(row?.total);
}

export type AvailableStockBatch = StockBatch & {
  product_name: string;
  m_strength: string | null;
  selling_price: number | null;
};

/** Every live batch holding stock of the active store's products, whatever its expiry or state. */
export function getAvailableStockBatches(): Promise<AvailableStockBatch[]> {
  const storeId = getActiveStoreId();
  return query<AvailableStockBatch>(
    `SELECT b.*, p.name AS product_name, p.strength AS m_strength, p.selling_price AS selling_price
       FROM stock_batches b JOIN products p ON p.id = b.product_id
      WHERE b._deleted = 0 AND b.quantity > 0 AND p._deleted = 0 ${storeId ? "AND p.store_id = ?" : ""}
      ORDER BY p.name ASC, ${FEFO_ORDER_SQL}`,
    storeId ? [storeId] : [],
  );
}

export type ProductDetailBatch = StockBatch & {
  manufacture_date?: string | null;
  location?: string | null;
  supplier_name?: string | null;
};

/** All live batches of the product with their supplier's name, earliest expiry first. */
export async function getStockBatchesForProductDetails(productId: string): Promise<ProductDetailBatch[]> {
  try {
    return await query<ProductDetailBatch>(
      `SELECT b.*, s.name AS supplier_name
         FROM stock_batches b LEFT JOIN suppliers s ON s.id = b.supplier_id AND s._deleted = 0
        WHERE b.product_id = ? AND b._deleted = 0 ORDER BY b.expiry_date ASC`,
      [productId],
    );
  } catch {
    return query<ProductDetailBatch>(
      "SELECT b.* FROM stock_batches b WHERE b.product_id = ? AND b._deleted = 0 ORDER BY b.expiry_date ASC",
      [productId],
    );
  }
}

export type StockOverviewRow = {
  id: string;
  product_name: string;
  reorder_level: number | null;
  selling_price: number | null;
  barcode: string | null;
  base_unit: string | null;
  cost_price: number | null;
  quantity: number;
  expiry_date: string | null;
  batch_number: string | null;
};

/** The 50 live products of the active store with the fewest units on hand. */
export function getStockOverviewData(): Promise<StockOverviewRow[]> {
  const storeId = getActiveStoreId();
  return query<StockOverviewRow>(
    `SELECT p.id, p.name AS product_name, p.reorder_level, p.selling_price, p.barcode, p.base_unit,
            CASE WHEN COALESCE(SUM(b.quantity), 0) = 0 THEN NULL
                 ELSE SUM(b.cost_price * b.quantity) / SUM(b.quantity) END AS cost_price,
            COALESCE(SUM(b.quantity), 0) AS quantity,
            MIN(b.expiry_date) AS expiry_date,
            GROUP_CONCAT(b.batch_number, ', ') AS batch_number
       FROM products p
       LEFT JOIN stock_batches b ON b.product_id = p.id AND b._deleted = 0 AND b.is_active = 1
      WHERE p._deleted = 0 ${storeId ? "AND p.store_id = ?" : ""}
      GROUP BY p.id
      ORDER BY quantity ASC, p.name ASC
      LIMIT 50`,
    storeId ? [storeId] : [],
  );
}
