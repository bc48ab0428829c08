/**
 * The product picker's candidates and their order: catalog products first, the most urgent to
 * restock at the top, then the built-in suggestions; narrowed by the fuzzy search while typing.
 */
import { genericFuzzySearch } from "@/foundation/search";
import { lowStockThreshold } from "@/pos/stock-wording";
import { FORM_SUGGESTIONS } from "../suggestions/form-suggestions";
import { getProductFormSuggestions, suggestionSetFor } from "../suggestions/cached-suggestions";

export type PickerSource = "local" | "global" | "new";

export interface PickerOption {
  name: string;
  source: PickerSource;
  localId?: string;
  generic_name?: string | null;
  barcode?: string | null;
  category?: string | null;
  manufacturer?: string | null;
  strength?: string | null;
  dosageForm?: string | null;
  stock_quantity?: number | null;
  stock_owed?: number | null;
  reorder_level?: number | null;
}

/** Most entries the picker lists at once. */
export const PICKER_LIMIT = 50;

export type PickerPriority = 0 | 1 | 2 | 3;

/** 0 owes stock, 1 is out, 2 is low, 3 is everything else (an unknown stock included). */
export function pickerPriority(option: PickerOption): PickerPriority {
  if ((option.stock_owed ?? 0) > 0) return 0;
  const stock = option.stock_quantity;
  if (stock === null || stock === undefined) return 3;
  if (stock <= 0) return 1;
  if (stock <= lowStockThreshold(option.reorder_level)) return 2;
  return 3;
}

/** Catalog before suggestions; then by priority; more owed first, lower low stock first; else as given. */
export function orderPickerCandidates(candidates: readonly PickerOption[]): PickerOption[] {
  const keyed = candidates.map((option, order) => ({ option, order, priority: pickerPriority(option) }));
  keyed.sort((a, b) => {
    const sourceA = a.option.source === "local" ? 0 : 1;
    const sourceB = b.option.source === "local" ? 0 : 1;
    if (sourceA !== sourceB) return sourceA - sourceB;
    if (a.priority !== b.priority) return a.priority - b.priority;
    if (a.priority === 0) {
      const owed = (b.option.stock_owed ?? 0) - (a.option.stock_owed ?? 0);
      if (owed !== 0) return owed;
    }
    if (a.priority === 2) {
      const stock = (a.option.stock_quantity ?? 0) - (b.option.stock_quantity ?? 0);
      if (stock !== 0) return stock;
    }
    return a.order - b.order;
  });
  return keyed.map((entry) => entry.option);
}

export interface PickerEntry {
  option: PickerOption;
  /** The group header shown above this entry, if any. */
  header?: "Needs Restocking" | "All Products";
}

/** The entries shown for the typed text, at most 50, with the restocking headers when nothing is typed. */
export function pickerEntries(candidates: readonly PickerOption[], text: string): PickerEntry[] {
  const ordered = orderPickerCandidates(candidates);
  const narrowed = text.trim() === "" ? ordered : genericFuzzySearch(text, ordered, ["name", "generic_name", "barcode"]).results;
  const shown = narrowed.slice(0, PICKER_LIMIT);
  const entries: PickerEntry[] = shown.map((option) => ({ option }));
  if (text.trim() !== "" || !shown.some((option) => pickerPriority(option) < 3)) return entries;
  const urgent = entries.findIndex((entry) => pickerPriority(entry.option) < 3);
  const rest = entries.findIndex((entry) => pickerPriority(entry.option) === 3);
  entries[urgent] = { ...entries[urgent], header: "Needs Restocking" };
  if (rest >= 0) entries[rest] = { ...entries[rest], header: "All Products" };
  return entries;
}

/** The stock chip of an entry: none when its stock is unknown. */
export function pickerStockChip(option: PickerOption): string | null {
  const priority = pickerPriority(option);
  if (priority === 0) return `${option.stock_owed} owed`;
  if (option.stock_quantity === null || option.stock_quantity === undefined) return null;
  if (priority === 1) return "0 in stock";
  if (priority === 2) return `Low (${option.stock_quantity})`;
  return `${option.stock_quantity} in stock`;
}

/** The built-in suggestion products of the store's set (the cloud's cached lists are not used here). */
export function suggestionCandidates(storeType: string | null | undefined): PickerOption[] {
  return FORM_SUGGESTIONS[suggestionSetFor(storeType)].products.map((product) => ({
    name: product.name,
    source: "global",
    generic_name: product.genericName ?? null,
    manufacturer: product.manufacturer ?? null,
    strength: product.strength ?? null,
    dosageForm: product.dosageForm ?? null,
  }));
}

export interface FormFieldSuggestions {
  generics: readonly string[];
  strengths: readonly string[];
  dosageForms: readonly string[];
  manufacturers: readonly string[];
}

/**
 * The form's field suggestions: a pharmacy's lists, with the retail makers after its own when the
 * store asks for retail suggestions (`show_retail_suggestions` 1); the retail lists elsewhere.
 */
export function formFieldSuggestions(storeType: string | null | undefined, showRetailSuggestions: unknown): FormFieldSuggestions {
  const set = suggestionSetFor(storeType);
  const lists = getProductFormSuggestions(set);
  if (set !== "store" || Number(showRetailSuggestions) !== 1) return lists;
  const makers = [...lists.manufacturers];
  for (const maker of getProductFormSuggestions("retail").manufacturers) {
    if (!makers.some((kept) => kept.toLowerCase() === maker.toLowerCase())) makers.push(maker);
  }
  return { ...lists, manufacturers: makers };
}
