/**
 * The count sheet's rows and the pure rules over them: when a row counts as counted or edited,
 * the lens (category, status, search) with its description, sorting, the export file name, the
 * per-product count sequencer, and the submissions a finished sheet hands to `submitStockAudit`.
 */
import { genericFuzzySearch } from "@/foundation/search";
import type { StockAuditSubmission } from "./stock-audits";

export interface AuditCountRow {
  /** The product id. */
  id: string;
  name: string;
  sku: string;
  category: string;
  systemQty: number;
  /** The stock when the row was counted. */
  baselineQty?: number;
  countedQty?: number;
  costPrice?: number;
  sellingPrice?: number;
  countedCostPrice?: number;
  countedSellingPrice?: number;
  counted?: boolean;
  /** ISO instant of the last count entry. */
  countedAt?: string;
  reason?: string;
  lastAuditedAt?: string | null;
}

/** The catalog fields a sheet row is built from. */
export interface AuditCatalogProduct {
  id: string;
  name: string;
  barcode?: string | null;
  category_name?: string | null;
  stock_quantity: number;
  cost_price?: number | null;
  selling_price?: number | null;
  last_audited_at?: string | null;
}

export const ALL_AUDIT_CATEGORIES = "__all__";
export const UNCATEGORIZED = "Uncategorized";

export type AuditStatus = "all" | "counted" | "uncounted" | "differences";

export interface AuditLens {
  category: string;
  status: AuditStatus;
  search: string;
}

export const DEFAULT_AUDIT_LENS: AuditLens = { category: ALL_AUDIT_CATEGORIES, status: "all", search: "" };

export const AUDIT_STATUS_LABELS: Record<Exclude<AuditStatus, "all">, string> = {
  counted: "Counted",
  uncounted: "Not Counted",
  differences: "Qty Differences",
};

const isNumber = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value);
const present = (value: number | null | undefined): number | undefined => (isNumber(value) ? value : undefined);

/** One sheet row per catalog product, counted fields empty. */
export function buildAuditSheetRows(products: readonly AuditCatalogProduct[]): AuditCountRow[] {
  return products.map((product) => {
    const costPrice = present(product.cost_price);
    const sellingPrice = present(product.selling_price);
    return {
      id: product.id,
      name: product.name,
      sku: product.barcode || `SKU-${product.id.slice(0, 6)}`,
      category: product.category_name || UNCATEGORIZED,
      systemQty: Number(product.stock_quantity) || 0,
      costPrice,
      sellingPrice,
      countedCostPrice: costPrice,
      countedSellingPrice: sellingPrice,
      lastAuditedAt: product.last_audited_at ?? null,
    };
  });
}

const differs = (a: number | undefined, b: number | undefined) => (a ?? null) !== (b ?? null);

/** The row has an entered count other than the system's, or a changed cost or selling price. */
export function hasAuditRowEdit(row: AuditCountRow): boolean {
  return (
    (isNumber(row.countedQty) && row.countedQty !== row.systemQty) ||
    differs(row.countedCostPrice, row.costPrice) ||
    differs(row.countedSellingPrice, row.sellingPrice)
  );
}

export function isAuditItemCounted(row: AuditCountRow): boolean {
  return isNumber(row.countedQty) || row.counted === true || hasAuditRowEdit(row);
}

/** Some row is ticked or has an entered count. */
export function hasCountedAuditRow(rows: readonly AuditCountRow[]): boolean {
  return rows.some((row) => row.counted === true || isNumber(row.countedQty));
}

export function hasUnsavedAuditEdits(rows: readonly AuditCountRow[]): boolean {
  return rows.some((row) => isAuditItemCounted(row) && hasAuditRowEdit(row));
}

export const selectCountedAuditItems = (rows: readonly AuditCountRow[]) => rows.filter(isAuditItemCounted);
export const selectAdjustedAuditItems = (rows: readonly AuditCountRow[]) => rows.filter(hasAuditRowEdit);

/** Counted quantity, the system quantity when none was entered. */
export const effectiveCountedQty = (row: AuditCountRow): number => (isNumber(row.countedQty) ? row.countedQty : row.systemQty);

export function matchesAuditStatus(row: AuditCountRow, status: AuditStatus): boolean {
  switch (status) {
    case "counted":
      return isAuditItemCounted(row);
    case "uncounted":
      return !isAuditItemCounted(row);
    case "differences":
      return effectiveCountedQty(row) !== row.systemQty;
    default:
      return true;
  }
}

export function selectAuditCategoryItems(rows: readonly AuditCountRow[], category: string): AuditCountRow[] {
  return category === ALL_AUDIT_CATEGORIES ? [...rows] : rows.filter((row) => row.category === category);
}

/**
 * The rows matching the status now, plus those whose ids are `pinned` (they matched when the lens
 * last changed), so a row does not vanish while it is being counted.
 */
export function selectAuditStatusItems(rows: readonly AuditCountRow[], status: AuditStatus, pinned: ReadonlySet<string> = new Set()): AuditCountRow[] {
  if (status === "all") return [...rows];
  return rows.filter((row) => matchesAuditStatus(row, status) || pinned.has(row.id));
}

export function searchAuditItems(rows: readonly AuditCountRow[], search: string): AuditCountRow[] {
  return search.trim() ? genericFuzzySearch(search, rows, ["name", "sku"]).results : [...rows];
}

export function isAuditLensActive(lens: AuditLens): boolean {
  return lens.category !== ALL_AUDIT_CATEGORIES || lens.status !== "all" || lens.search.trim() !== "";
}

export function describeAuditLens(lens: AuditLens, shown: number, total: number): string {
  if (!isAuditLensActive(lens)) return `${total} product(s)`;
  const parts = [`${shown} of ${total} product(s)`];
  if (lens.category !== ALL_AUDIT_CATEGORIES) parts.push(`Category: ${lens.category}`);
  if (lens.status !== "all") parts.push(AUDIT_STATUS_LABELS[lens.status]);
  if (lens.search.trim()) parts.push(`Search: "${lens.search.trim()}"`);
  return parts.join(" · ");
}

/** The categories with their row counts, most rows first (then by name). */
export function buildAuditCategoryOptions(rows: readonly AuditCountRow[]): { category: string; count: number }[] {
  const counts = new Map<string, number>();
  for (const row of rows) counts.set(row.category, (counts.get(row.category) ?? 0) + 1);
  return [...counts].map(([category, count]) => ({ category, count })).sort((a, b) => b.count - a.count || a.category.localeCompare(b.category));
}

/** An entered value shows at once, before the stock read that fixes its baseline. */
export function applyOptimisticCount(row: AuditCountRow, entered: number, now: string): AuditCountRow {
  return { ...row, countedQty: entered, counted: true, countedAt: now };
}

/** The stock as read at the count is the row's system quantity and baseline; ticking alone counts that stock. */
export function applyCountBaseline(row: AuditCountRow, stock: number, entered: number | undefined, now: string): AuditCountRow {
  return { ...row, systemQty: stock, baselineQty: stock, countedQty: entered ?? stock, counted: true, countedAt: now };
}

/** Removes the count of a row (its cost and price edits stay). */
export function clearAuditCount(row: AuditCountRow): AuditCountRow {
  const { countedQty: _qty, counted: _counted, ...rest } = row;
  return rest;
}

export interface CountSequencer {
  /** Starts a count attempt for the product and answers its number. */
  begin(productId: string): number;
  /** Whether the attempt is still the product's newest. */
  isCurrent(productId: string, attempt: number): boolean;
  cancel(productId: string): void;
  cancelAll(): void;
}

/** Numbers each product's count attempts so that a slow stock read never overwrites a newer entry. */
export function createCountSequencer(): CountSequencer {
  const latest = new Map<string, number>();
  let next = 0;
  return {
    begin(productId) {
      next += 1;
      latest.set(productId, next);
      return next;
    },
    isCurrent: (productId, attempt) => latest.get(productId) === attempt,
    cancel(productId) {
      next += 1;
      latest.set(productId, next);
    },
    cancelAll() {
      for (const productId of latest.keys()) latest.set(productId, ++next);
    },
  };
}

export type AuditRowsUpdate = (updater: (rows: AuditCountRow[]) => AuditCountRow[]) => void;

const updateRow = (productId: string, change: (row: AuditCountRow) => AuditCountRow) => (rows: AuditCountRow[]) =>
  rows.map((row) => (row.id === productId ? change(row) : row));

/**
 * One count entry (`entered` undefined: a tick without a figure): shown at once, then measured
 * against the stock read at that moment, unless a newer entry for the product started meanwhile.
 */
export async function recordCountEntry(
  sequencer: CountSequencer,
  productId: string,
  entered: number | undefined,
  { readStock, update, now = () => new Date().toISOString() }: { readStock: (productId: string) => Promise<number>; update: AuditRowsUpdate; now?: () => string },
): Promise<void> {
  const attempt = sequencer.begin(productId);
  if (entered !== undefined) update(updateRow(productId, (row) => applyOptimisticCount(row, entered, now())));
  const stock = await readStock(productId);
  if (!sequencer.isCurrent(productId, attempt)) return;
  update(updateRow(productId, (row) => applyCountBaseline(row, stock, entered, now())));
}

/** Only `lastAuditedAt` follows the catalog once counting has started. */
export function mergeFreshLastAuditedAt(rows: readonly AuditCountRow[], products: readonly AuditCatalogProduct[]): AuditCountRow[] {
  const latest = new Map(products.map((product) => [product.id, product.last_audited_at ?? null]));
  return rows.map((row) => (latest.has(row.id) && latest.get(row.id) !== (row.lastAuditedAt ?? null) ? { ...row, lastAuditedAt: latest.get(row.id) } : row));
}

/** The sheet follows the catalog until the first row is counted. */
export function shouldRebuildAuditSheet(rows: readonly AuditCountRow[]): boolean {
  return !rows.some(isAuditItemCounted);
}

export function toStockAuditSubmissions(rows: readonly AuditCountRow[]): StockAuditSubmission[] {
  return selectAdjustedAuditItems(rows).map((row) => ({
    productId: row.id,
    systemQty: row.systemQty,
    countedQty: row.countedQty ?? null,
    baselineQty: row.baselineQty ?? null,
    systemCostPrice: row.costPrice ?? null,
    countedCostPrice: row.countedCostPrice ?? row.costPrice ?? null,
    systemSellingPrice: row.sellingPrice ?? null,
    countedSellingPrice: row.countedSellingPrice ?? row.sellingPrice ?? null,
    reason: row.reason ?? null,
  }));
}

function categorySlug(category: string): string {
  return category
    .normalize("NFD")
    .replace(/[\u0300-\u036f]/g, "")
    .replace(/[^A-Za-z0-9-]+/g, "-")
    .replace(/^-+|-+$/g, "");
}

/** "StockAudit_" + the UTC date, "_" + the chosen category made file-safe, "." + the extension. */
export function auditExportFileName(lens: AuditLens, extension: string, date: Date = new Date()): string {
  const slug = lens.category !== ALL_AUDIT_CATEGORIES ? categorySlug(lens.category) : "";
  return `StockAudit_${date.toISOString().slice(0, 10)}${slug ? `_${slug}` : ""}.${extension}`;
}

export type AuditSortColumn =
  | "name"
  | "countedQty"
  | "systemQty"
  | "diffQty"
  | "costPrice"
  | "countedCostPrice"
  | "diffCost"
  | "sellingPrice"
  | "countedSellingPrice"
  | "diffSelling"
  | "lastAuditedAt";

export const quantityDifference = (row: AuditCountRow): number => effectiveCountedQty(row) - row.systemQty;
export const costDifference = (row: AuditCountRow): number => (isNumber(row.costPrice) ? quantityDifference(row) * row.costPrice : 0);
export const sellingDifference = (row: AuditCountRow): number => (isNumber(row.sellingPrice) ? quantityDifference(row) * row.sellingPrice : 0);

function timeOf(value: string | null | undefined): number {
  const time = value ? Date.parse(value) : NaN;
  return Number.isNaN(time) ? 0 : time;
}

export const AUDIT_SORT_ACCESSORS: Record<AuditSortColumn, (row: AuditCountRow) => number | string> = {
  name: (row) => row.name.toLowerCase(),
  countedQty: effectiveCountedQty,
  systemQty: (row) => row.systemQty,
  diffQty: quantityDifference,
  costPrice: (row) => row.costPrice ?? 0,
  countedCostPrice: (row) => row.countedCostPrice ?? 0,
  diffCost: costDifference,
  sellingPrice: (row) => row.sellingPrice ?? 0,
  countedSellingPrice: (row) => row.countedSellingPrice ?? 0,
  diffSelling: sellingDifference,
  lastAuditedAt: (row) => timeOf(row.lastAuditedAt),
};
