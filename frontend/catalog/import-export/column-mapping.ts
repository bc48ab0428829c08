/**
 * From a spreadsheet's columns to product drafts: which column holds which product field (found
 * from the header texts a store's till or back-office tends to write), how one row reads as a
 * draft, and which rows of a file would land on the same product.
 */
import type { SheetCell, SheetRow } from "../spreadsheets";

export const FIELD_LABELS = {
  name: "Product Name",
  category: "Category",
  supplier: "Supplier",
  cost_price: "Cost Price",
  selling_price: "Selling Price",
  quantity: "Stock Quantity",
  reorder_level: "Reorder Level",
  barcode: "Barcode / Item Number",
  show_online: "Show in Online Store",
  ignore: "Ignore this column",
} as const;

export type ImportField = keyof typeof FIELD_LABELS;
export type ColumnMapping = Record<string, ImportField>;

const HEADER_SYNONYMS: Record<Exclude<ImportField, "ignore">, readonly string[]> = {
  name: ["item name", "product name", "item description", "name", "label"],
  category: ["department name", "department", "category"],
  supplier: ["vendor name", "vendor", "supplier"],
  cost_price: ["average unit cost", "cost price", "cost", "p.buying"],
  selling_price: ["regular price", "fixed sell price", "selling price", "price", "p.selling"],
  quantity: ["stock quantity", "qty 1", "qty", "quantity", "stock", "available", "qty machine"],
  reorder_level: ["reorder point 1", "reorder point", "reorder level"],
  barcode: ["item number", "sku", "barcode"],
  show_online: ["show in online store", "show online", "online store", "online", "sell online", "visible online"],
};

function cleanHeader(header: string): string {
  return header
    .replace(/\[[^\]]*\]/g, "")
    .replaceAll("(%)", "")
    .trim()
    .toLowerCase()
    .replace(/\s+/g, " ");
}

function fieldNamedBy(header: string): ImportField {
  const cleaned = cleanHeader(header);
  for (const [field, synonyms] of Object.entries(HEADER_SYNONYMS)) {
    if (synonyms.includes(cleaned)) return field as ImportField;
  }
  return "ignore";
}

/** Each field goes to the first header that names it; the rest are ignored. */
export function detectColumnMapping(headers: readonly string[]): ColumnMapping {
  const mapping: ColumnMapping = {};
  const taken = new Set<ImportField>();
  for (const header of headers) {
    if (header in mapping) continue;
    const field = fieldNamedBy(header);
    if (field !== "ignore" && !taken.has(field)) {
      taken.add(field);
      mapping[header] = field;
    } else {
      mapping[header] = "ignore";
    }
  }
  return mapping;
}

export interface ProductDraft {
  name: string;
  category?: string;
  supplier?: string;
  barcode?: string;
  costPrice?: number;
  sellingPrice?: number;
  quantity?: number;
  reorderLevel?: number;
  showOnline?: boolean;
}

/**
 * A cell as text. A number keeps its digits: a barcode typed into a spreadsheet arrives as a
 * number, and written as one it would be stored as "5012345678900.0" and never scan.
 */
function cellText(cell: SheetCell | undefined): string {
  if (cell === undefined) return "";
  if (typeof cell === "number" && Number.isInteger(cell)) return BigInt(cell).toString();
  if (cell instanceof Date) return cell.toISOString();
  return String(cell).trim();
}

/** A price or count with its currency signs and separators taken out; absent when unreadable or negative. */
function cellNumber(cell: SheetCell | undefined): number | undefined {
  if (typeof cell === "number") return Number.isFinite(cell) && cell >= 0 ? cell : undefined;
  if (typeof cell !== "string") return undefined;
  const digits = cell.replace(/[^0-9.-]/g, "");
  if (digits === "" || digits === "-" || digits === ".") return undefined;
  const value = Number(digits);
  return Number.isFinite(value) && value >= 0 ? value : undefined;
}

const SHOWN = new Set(["1", "true", "yes", "y", "on", "online", "visible", "show", "shown"]);
const HIDDEN = new Set(["0", "false", "no", "n", "off", "offline", "hidden", "hide"]);

function cellFlag(cell: SheetCell | undefined): boolean | undefined {
  if (cell === undefined || cell === "") return undefined;
  if (typeof cell === "boolean") return cell;
  if (typeof cell === "number") return cell !== 0;
  if (cell instanceof Date) return undefined;
  const text = cell.trim().toLowerCase();
  if (SHOWN.has(text)) return true;
  if (HIDDEN.has(text)) return false;
  return undefined;
}

const NUMBER_FIELDS = { cost_price: "costPrice", selling_price: "sellingPrice", quantity: "quantity", reorder_level: "reorderLevel" } as const;

/** The draft a row stands for, or null when it has no name. */
export function mapRowToProduct(row: SheetRow, mapping: ColumnMapping): ProductDraft | null {
  const draft: ProductDraft = { name: "" };
  for (const [header, field] of Object.entries(mapping)) {
    const cell = row[header];
    switch (field) {
      case "name":
        draft.name = cellText(cell);
        break;
      case "category":
      case "supplier":
      case "barcode": {
        const text = cellText(cell);
        if (text !== "") draft[field] = text;
        break;
      }
      case "cost_price":
      case "selling_price":
      case "quantity":
      case "reorder_level": {
        const value = cellNumber(cell);
        if (value !== undefined) draft[NUMBER_FIELDS[field]] = value;
        break;
      }
      case "show_online": {
        const flag = cellFlag(cell);
        if (flag !== undefined) draft.showOnline = flag;
        break;
      }
    }
  }
  return draft.name === "" ? null : draft;
}

/**
 * Sets of rows that would become one product: rows sharing a barcode, or a name and category,
 * joined transitively. Only sets of more than one row are answered, as lists of row indexes.
 */
export function findDuplicateGroups(drafts: readonly ProductDraft[]): number[][] {
  const parent = drafts.map((_, index) => index);
  const root = (index: number): number => {
    while (parent[index] !== index) {
      parent[index] = parent[parent[index]];
      index = parent[index];
    }
    return index;
  };
  const firstWithKey = new Map<string, number>();
  const join = (key: string, index: number) => {
    const first = firstWithKey.get(key);
    if (first === undefined) firstWithKey.set(key, index);
    else parent[root(index)] = root(first);
  };
  drafts.forEach((draft, index) => {
    const barcode = draft.barcode?.trim() ?? "";
    if (barcode !== "") join(`barcode\u0000${barcode}`, index);
    join(`name\u0000${draft.name.trim().toLowerCase()}\u0000${(draft.category ?? "").trim().toLowerCase()}`, index);
  });
  const groups = new Map<number, number[]>();
  drafts.forEach((_, index) => {
    const group = groups.get(root(index));
    if (group) group.push(index);
    else groups.set(root(index), [index]);
  });
  return [...groups.values()].filter((group) => group.length > 1);
}
