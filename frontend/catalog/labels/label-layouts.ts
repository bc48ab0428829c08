/**
 * Barcode label sheets: the two paper layouts, which code a label carries and whether its bars fit
 * the label, the counts and texts of the print dialogs, and the page rules that size the printout.
 */
import JsBarcode from "jsbarcode";
import { pluralize } from "@/foundation/format/helpers";
import { readRaw, writeRaw } from "@/foundation/storage/browser-storage";
import { STORAGE_KEYS } from "@/foundation/storage/keys";

export interface LabelLayout {
  key: "roll" | "a4";
  title: string;
  detail: string;
  paperWord: string;
  widthMm: number;
  heightMm: number;
  columns: number;
  rows: number;
}

export const LABEL_LAYOUTS: Record<LabelLayout["key"], LabelLayout> = {
  roll: { key: "roll", title: "Label roll", detail: "50 × 25 mm, one per label", paperWord: "roll label", widthMm: 50, heightMm: 25, columns: 1, rows: 1 },
  a4: { key: "a4", title: "A4 sheet", detail: "24 per page, 3 × 8 of 63.5 × 33.9 mm", paperWord: "A4 sheet", widthMm: 63.5, heightMm: 33.9, columns: 3, rows: 8 },
};
export type LabelLayoutKey = LabelLayout["key"];

export const MIN_COPIES = 1;
export const MAX_COPIES = 500;
export const QUICK_COPIES = [1, 10, 24, 48] as const;
export const MAX_LABELS_PER_JOB = 2000;
const LABEL_SIDE_CLEARANCE_MM = 4;
const MM_PER_MODULE = 25.4 / 96;

export const labelsPerPage = (layout: LabelLayout) => layout.columns * layout.rows;
export const maxStartPosition = (layout: LabelLayout) => labelsPerPage(layout);

export function readLabelLayout(): LabelLayoutKey {
  return readRaw(STORAGE_KEYS.labelPrintLayout) === "a4" ? "a4" : "roll";
}

export function writeLabelLayout(key: LabelLayoutKey): void {
  writeRaw(STORAGE_KEYS.labelPrintLayout, key);
}

/** A whole number within the bounds; text that is not a number counts as the lower bound. */
export function clampWhole(value: string | number, min: number, max: number): number {
  const number = typeof value === "number" ? value : Number(value);
  if (!Number.isFinite(number) || (typeof value === "string" && value.trim() === "")) return min;
  return Math.min(max, Math.max(min, Math.round(number)));
}

/** Bar modules of the code as CODE128 without margins; null when the encoder refuses it. */
export function code128Modules(code: string): number | null {
  const target: { encodings?: { data: string }[] } = {};
  try {
    JsBarcode(target, code, { format: "CODE128", margin: 0, width: 1 });
  } catch {
    return null;
  }
  const modules = (target.encodings ?? []).reduce((sum, encoding) => sum + encoding.data.length, 0);
  return modules > 0 ? modules : null;
}

export interface LabelProduct {
  id: string;
  name: string;
  barcode: string | null;
  unit_price: number;
}

export interface LabelCode {
  code: string;
  /** The product's barcode was refused by the encoder (the id prints instead). */
  barcodeRefused: boolean;
  hasBarcode: boolean;
  usesId: boolean;
  neededMm: number | null;
  availableMm: number;
  fits: boolean;
}

/** The code a product's label carries (its barcode when encodable, else its id) and whether it fits. */
export function labelCode(product: Pick<LabelProduct, "id" | "barcode">, layout: LabelLayout): LabelCode {
  const barcode = product.barcode?.trim() ?? "";
  const hasBarcode = barcode !== "";
  const barcodeModules = hasBarcode ? code128Modules(barcode) : null;
  const usesId = barcodeModules === null;
  const code = usesId ? product.id : barcode;
  const modules = usesId ? code128Modules(product.id) : barcodeModules;
  const neededMm = modules === null ? null : modules * MM_PER_MODULE;
  const availableMm = layout.widthMm - LABEL_SIDE_CLEARANCE_MM;
  return {
    code,
    barcodeRefused: hasBarcode && usesId,
    hasBarcode,
    usesId,
    neededMm,
    availableMm,
    fits: neededMm !== null && neededMm <= availableMm,
  };
}

/** The warning of the one-product dialog, or null when the label will scan. */
export function singleLabelWarning(code: LabelCode): string | null {
  if (code.barcodeRefused) {
    return "This barcode contains characters a label can't encode, so the label prints the product's internal ID instead, which is long and may not scan. Change the product's barcode for a scannable label.";
  }
  if (code.fits) return null;
  const prefix = code.hasBarcode ? "" : "This product has no barcode, so the label uses its internal ID. ";
  const needed = Math.round(code.neededMm ?? 0);
  const widths = `That code needs about ${needed} mm of bars but the label has ${Math.round(code.availableMm)} mm, so it will be squeezed to fit and may not scan.`;
  const advice = code.hasBarcode ? " Give the product a shorter barcode." : " Add a barcode to the product for a scannable label.";
  return prefix + widths + advice;
}

/** The list dialog's warning about products whose labels print their id. */
export function idLabelsWarning(count: number): string | null {
  if (count === 0) return null;
  return count === 1
    ? "1 product has no barcode or one that cannot be printed; its label prints the product id, which is long and may not scan."
    : `${count} products have no barcode or one that cannot be printed; their label prints the product id, which is long and may not scan.`;
}

export function tooManyLabelsText(total: number): string {
  return `That is ${total} labels; the most one job can print is ${MAX_LABELS_PER_JOB}. Narrow the product list or print fewer copies.`;
}

export function sheetCount(labels: number, layout: LabelLayout, start: number): number {
  const skipped = layout.key === "a4" ? start - 1 : 0;
  return Math.ceil((skipped + labels) / labelsPerPage(layout));
}

export function labelSummary(labels: number, layout: LabelLayout, start: number): string {
  const sheets = sheetCount(labels, layout, start);
  return `${labels} ${pluralize(labels, "label")} on ${sheets} ${pluralize(sheets, layout.paperWord)}`;
}

/** The currency code (NGN when none), a blank and the price grouped in the device's number format. */
export function labelPriceText(price: number, currencyCode: string | null | undefined): string {
  return `${currencyCode || "NGN"} ${(Number(price) || 0).toLocaleString()}`;
}

/**
 * The labels cut into pages: a roll prints one label a page; an A4 sheet takes 24 cells across then
 * down, the first (start - 1) of them left empty (null) for labels already peeled off.
 */
export function layOutPages<T>(labels: readonly T[], layout: LabelLayout, start: number): (T | null)[][] {
  const cells: (T | null)[] = layout.key === "a4" ? [...Array<null>(start - 1).fill(null), ...labels] : [...labels];
  const perPage = labelsPerPage(layout);
  const pages: (T | null)[][] = [];
  for (let index = 0; index < cells.length; index += perPage) pages.push(cells.slice(index, index + perPage));
  return pages;
}

/** The style rules that size the printout to the paper. */
export function labelPrintStyle(layout: LabelLayout): string {
  const label = `
    body { margin: 0; }
    .klv-label { box-sizing: border-box; width: ${layout.widthMm}mm; height: ${layout.heightMm}mm; padding: 2mm; overflow: hidden;
      display: flex; flex-direction: column; align-items: center; justify-content: center; font-family: Arial, Helvetica, sans-serif;
      color: #000; background: #fff; }
    .klv-label-empty { visibility: hidden; }
    .klv-label svg { max-width: 100%; height: auto; }
    .klv-label-name { width: 100%; font-size: 8pt; font-weight: bold; text-align: center; white-space: nowrap; overflow: hidden;
      text-overflow: ellipsis; }
    .klv-label-price { font-size: 9pt; font-weight: bold; margin-top: 1mm; }`;
  if (layout.key === "roll") {
    return `@page { size: 50mm 25mm; margin: 0; }${label}
    .klv-label { break-after: page; page-break-after: always; }`;
  }
  return `@page { size: A4; margin: 0; }${label}
    .klv-sheet { box-sizing: border-box; width: 210mm; height: 296mm; padding: 12.9mm 7.25mm 0; overflow: hidden; display: grid;
      grid-template-columns: repeat(3, 63.5mm); grid-auto-rows: 33.9mm; column-gap: 2.5mm; break-after: page; page-break-after: always; }
    .klv-sheet:last-child { break-after: auto; page-break-after: auto; }`;
}
