/**
 * The catalog as an export: one row per product with the columns a user picks, written as CSV or
 * XLSX (or laid out as a PDF by the report service), and the columns last picked remembered.
 */
import { getActiveStoreId, query } from "@/data/db";
import { displayName, isUppercaseDisplay } from "@/identity/store/display-case";
import { buildBlobFromRows, type SpreadsheetFormat } from "../spreadsheets";
import { liveStoreProducts } from "./product-scope";

export const EXPORT_COLUMNS = [
  { key: "name", header: "Product Name" },
  { key: "category", header: "Category" },
  { key: "supplier", header: "Supplier" },
  { key: "barcode", header: "Barcode" },
  { key: "costPrice", header: "Cost Price" },
  { key: "sellingPrice", header: "Selling Price" },
  { key: "quantity", header: "Stock Quantity" },
  { key: "reorderLevel", header: "Reorder Level" },
  { key: "showOnline", header: "Show in Online Store" },
] as const;

export type ExportColumnKey = (typeof EXPORT_COLUMNS)[number]["key"];
export const EXPORT_COLUMN_KEYS: ExportColumnKey[] = EXPORT_COLUMNS.map((column) => column.key);

export interface ProductExportRow {
  name: string;
  category: string;
  supplier: string;
  barcode: string;
  costPrice: number;
  sellingPrice: number;
  quantity: number;
  reorderLevel: number;
  showOnline: "Yes" | "No";
}

/** The remembered keys in column order; every column when nothing usable is stored. */
export function readExportColumnChoice(stored: unknown): ExportColumnKey[] {
  if (!Array.isArray(stored)) return [...EXPORT_COLUMN_KEYS];
  const chosen = EXPORT_COLUMN_KEYS.filter((key) => stored.includes(key));
  return chosen.length > 0 ? chosen : [...EXPORT_COLUMN_KEYS];
}

type ExportQueryRow = {
  name: string;
  category: string | null;
  supplier: string | null;
  barcode: string | null;
  cost_price: number | null;
  selling_price: number | null;
  quantity: number | null;
  reorder_level: number | null;
  show_online: number | null;
};

const LIVE_ACTIVE_BATCH = "b.product_id = p.id AND b._deleted = 0 AND b.is_active = 1";

/** Export rows of the active store's live products (only `productIds` when given), by name. */
export async function getProductExportRows(productIds?: readonly string[]): Promise<ProductExportRow[]> {
  const storeId = getActiveStoreId();
  const [store] = storeId ? await query<{ uppercase_display_enabled: number | null }>("SELECT uppercase_display_enabled FROM stores WHERE id = ?", [storeId]) : [];
  const uppercase = isUppercaseDisplay(store?.uppercase_display_enabled);
  const { where, params } = liveStoreProducts(productIds);
  const rows = await query<ExportQueryRow>(
    `SELECT p.name, c.name AS category, p.barcode, p.selling_price, p.reorder_level, p.show_online,
        (SELECT s.name FROM stock_batches b JOIN suppliers s ON s.id = b.supplier_id AND s._deleted = 0
          WHERE ${LIVE_ACTIVE_BATCH} ORDER BY b.created_at, b.rowid LIMIT 1) AS supplier,
        (SELECT AVG(b.cost_price) FROM stock_batches b WHERE ${LIVE_ACTIVE_BATCH}) AS cost_price,
        (SELECT SUM(b.quantity) FROM stock_batches b WHERE ${LIVE_ACTIVE_BATCH}) AS quantity
      FROM products p LEFT JOIN categories c ON c.id = p.category_id AND c._deleted = 0
      WHERE ${where}
      ORDER BY p.name ASC, p.rowid ASC`,
    params,
  );
  return rows.map((row) => ({
    name: displayName(row.name ?? "", uppercase),
    category: row.category ? displayName(row.category, uppercase) : "",
    supplier: row.supplier ?? "",
    barcode: row.barcode ?? "",
    costPrice: Number(row.cost_price) || 0,
    sellingPrice: Number(row.selling_price) || 0,
    quantity: Number(row.quantity) || 0,
    reorderLevel: Number(row.reorder_level) || 0,
    showOnline: Number(row.show_online) === 1 ? "Yes" : "No",
  }));
}

/** The chosen columns as headers, and the rows keyed by them. */
export function buildExportRows(rows: readonly ProductExportRow[], keys: readonly ExportColumnKey[]) {
  const columns = EXPORT_COLUMNS.filter((column) => keys.includes(column.key));
  return {
    headers: columns.map((column) => column.header as string),
    rows: rows.map((row) => Object.fromEntries(columns.map((column) => [column.header, row[column.key]]))),
  };
}

export function buildExportBlob(rows: readonly ProductExportRow[], keys: readonly ExportColumnKey[], format: SpreadsheetFormat): Promise<Blob> {
  const table = buildExportRows(rows, keys);
  return buildBlobFromRows(table.headers, table.rows, format, "Products");
}
