/**
 * The inventory catalog's rows and their filters: one row per product of the catalog read, with
 * the figures its columns, filters and the product form use.
 */
import { getExpiryStatus } from "@/foundation/format";
import type { ProductWithDetails } from "../product-reads";
import type { EditableProduct } from "../product-form/form-rules";
import { catalogStatus, type CatalogStatus } from "../stock-status";

export interface CatalogRow extends EditableProduct {
  costPrice: number;
  sellingPrice: number;
  stockQuantity: number;
  /** The next expiry as YYYY-MM-DD; empty when none. */
  expiryDate: string;
  batchNumber: string | null;
  lastAuditedAt: string | null;
  lastBoughtPrice: number | null;
  createdAt: string | null;
  status: CatalogStatus;
}

const flag = (value: unknown) => Number(value) === 1;

function nextExpiry(value: unknown): string {
  if (typeof value !== "string" || value === "" || value === "null") return "";
  return value.slice(0, 10);
}

export function toCatalogRow(product: ProductWithDetails, now: Date = new Date()): CatalogRow {
  const stockQuantity = Number(product.stock_quantity) || 0;
  const reorderLevel = Number(product.reorder_level) || 0;
  const expiryDate = nextExpiry(product.expiry_date);
  return {
    id: product.id,
    name: product.name,
    genericName: product.generic_name ?? "",
    category: product.category_name ?? "Uncategorized",
    nafdacNumber: (product.nafdac_number as string | null) ?? null,
    strength: product.strength,
    dosageForm: product.dosage_form,
    manufacturer: product.manufacturer,
    costPrice: Number(product.cost_price) || 0,
    sellingPrice: Number(product.selling_price) || 0,
    stockQuantity,
    reorderLevel,
    expiryDate,
    batchNumber: product.batch_number,
    barcode: product.barcode,
    baseUnit: product.base_unit || "Unit",
    bulkUnit: product.bulk_unit,
    unitsPerBulk: Number(product.units_per_bulk) || 1,
    lastAuditedAt: product.last_audited_at,
    lastBoughtPrice: product.last_bought_price === null || product.last_bought_price === undefined ? null : Number(product.last_bought_price),
    showOnline: flag(product.show_online),
    requiresPrescription: flag(product.requires_prescription),
    isControlled: flag(product.is_controlled),
    createdAt: product.created_at,
    status: catalogStatus(stockQuantity, reorderLevel, expiryDate || null, now),
  };
}

export const INVENTORY_FILTERS = ["all", "active", "expiring_soon", "expired", "low_stock", "out_of_stock", "stock_owed"] as const;
export type InventoryFilter = (typeof INVENTORY_FILTERS)[number];

export function isInventoryFilter(value: unknown): value is InventoryFilter {
  return typeof value === "string" && (INVENTORY_FILTERS as readonly string[]).includes(value);
}

/**
 * Whether a row passes the inventory filter: its status equals it, and also "low_stock" takes every
 * row at or below its reorder level (out of stock included), "expired" every next expiry before now,
 * "expiring_soon" every next expiry that is expiring soon, "stock_owed" every row owing stock.
 */
export function passesInventoryFilter(row: CatalogRow, filter: InventoryFilter, owed: ReadonlyMap<string, number>, now: Date = new Date()): boolean {
  if (filter === "all" || row.status === filter) return true;
  switch (filter) {
    case "low_stock":
      return row.stockQuantity <= row.reorderLevel;
    case "expired":
      return row.expiryDate !== "" && Date.parse(row.expiryDate) < now.getTime();
    case "expiring_soon":
      return row.expiryDate !== "" && getExpiryStatus(row.expiryDate) === "expiring_soon";
    case "stock_owed":
      return (owed.get(row.id) ?? 0) > 0;
    default:
      return false;
  }
}

/** The category filter's names when the store has none of its own. */
export function fallbackCategoryNames(storeType: string | null | undefined): readonly string[] {
  return (storeType ?? "pharmacy") === "pharmacy"
    ? ["Analgesics", "Antibiotics", "Antimalarials", "Vitamins", "Antacids"]
    : ["Groceries", "Beverages", "Personal Care", "Household", "Snacks", "Dairy"];
}

export type CatalogSortKey = "name" | "category" | "costPrice" | "sellingPrice" | "stockQuantity" | "reorderLevel";

/** What each sortable column sorts by: names ignoring case, figures as numbers. */
export const CATALOG_SORT_ACCESSORS: Record<CatalogSortKey, (row: CatalogRow) => string | number> = {
  name: (row) => row.name.toLowerCase(),
  category: (row) => row.category.toLowerCase(),
  costPrice: (row) => row.costPrice,
  sellingPrice: (row) => row.sellingPrice,
  stockQuantity: (row) => row.stockQuantity,
  reorderLevel: (row) => row.reorderLevel,
};

/** "12 Tablets", "1 Tablet": a quantity in the product's base unit. */
export function quantityInUnit(quantity: number, unit: string | null | undefined): string {
  const word = unit || "unit";
  return `${quantity} ${word}${quantity === 1 ? "" : "s"}`;
}
