/**
 * Products with their stock as the till and the catalog read them: the stock is the sum over the
 * product's live, active batches, never the product row itself.
 */
import { query, type Row } from "../db";
import { activeStoreFilter, pageWindow, type Page } from "./scope";

export type ProductWithStock = Row & {
  id: string;
  name: string;
  category_name: string | null;
  stock_quantity: number;
  expiry_date: string | null;
  batch_number: string | null;
};

const LIVE_BATCHES = "FROM stock_batches b WHERE b.product_id = p.id AND b._deleted = 0 AND b.is_active = 1";

// The category join does not filter deleted categories, so that a product still names its category.
const PRODUCT_SELECT = `SELECT p.*, c.name AS category_name,
    COALESCE((SELECT SUM(b.quantity) ${LIVE_BATCHES}), 0) AS stock_quantity,
    (SELECT MIN(b.expiry_date) ${LIVE_BATCHES}) AS expiry_date,
    (SELECT GROUP_CONCAT(b.batch_number, ', ') ${LIVE_BATCHES}) AS batch_number
  FROM products p
  LEFT JOIN categories c ON c.id = p.category_id`;

/** One page of the store's live products by name, optionally those whose name, generic name or barcode contains `search`. */
export async function getProducts(page = 1, limit = 50, search = ""): Promise<Page<ProductWithStock>> {
  const window = pageWindow(page, limit);
  const store = activeStoreFilter("p");
  let sql = `${PRODUCT_SELECT} WHERE p._deleted = 0${store.sql}`;
  const params = [...store.params];
  if (search !== "") {
    sql += " AND (p.name LIKE ? OR p.generic_name LIKE ? OR p.barcode LIKE ?)";
    const pattern = `%${search}%`;
    params.push(pattern, pattern, pattern);
  }
  sql += " ORDER BY p.name LIMIT ? OFFSET ?";
  params.push(window.limit, window.offset);
  const data = await query<ProductWithStock>(sql, params);
  return { data, page: window.page, limit: window.limit };
}

/** The product with its stock, whatever its store or deletion mark; null when there is none. */
export async function getProductById(id: string): Promise<ProductWithStock | null> {
  const [product] = await query<ProductWithStock>(`${PRODUCT_SELECT} WHERE p.id = ?`, [id]);
  return product ?? null;
}
