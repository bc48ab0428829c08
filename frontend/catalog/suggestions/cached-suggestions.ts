/**
 * The suggestion lists the product form offers for generic name, strength, dosage form and maker:
 * the lists the cloud last sent (kept in browser storage after a sync) when they can be read, the
 * built-in ones otherwise. The cloud's answer is outside input: a list in it that is not a list of
 * texts falls back to its built-in list alone, and nothing malformed ever reaches a form.
 */
import { readRaw, removeKey } from "@/foundation/storage/browser-storage";
import { STORAGE_KEYS } from "@/foundation/storage/keys";
import { FORM_SUGGESTIONS, type SuggestionSet } from "./form-suggestions";

export type SuggestionSetName = "store" | "retail";

/** Pharmacies get the "store" lists, every other store type the "retail" ones. */
export function suggestionSetFor(storeType: string | null | undefined): SuggestionSetName {
  return (storeType ?? "pharmacy") === "pharmacy" ? "store" : "retail";
}

const CACHED_LISTS = ["generics", "strengths", "dosageForms", "manufacturers"] as const;
export type CachedListName = (typeof CACHED_LISTS)[number];
export type ProductFormSuggestionLists = Record<CachedListName, readonly string[]>;

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function isTextList(value: unknown): value is string[] {
  return Array.isArray(value) && value.every((entry) => typeof entry === "string");
}

function readCached(): Record<string, unknown> | null {
  const text = readRaw(STORAGE_KEYS.suggestions);
  if (text === null) return null;
  try {
    const parsed: unknown = JSON.parse(text);
    return isObject(parsed) ? parsed : null;
  } catch {
    return null;
  }
}

/** The product form's four lists for the set, each the cached one when usable, else the built-in one. */
export function getProductFormSuggestions(set: SuggestionSetName): ProductFormSuggestionLists {
  const cached = readCached()?.[set];
  const cachedSet = isObject(cached) ? cached : {};
  const builtIn: SuggestionSet = FORM_SUGGESTIONS[set];
  const lists = {} as ProductFormSuggestionLists;
  for (const name of CACHED_LISTS) {
    const candidate = cachedSet[name];
    lists[name] = isTextList(candidate) ? candidate : builtIn[name];
  }
  return lists;
}

/** Forgets the cloud's lists: they belong to the store they were fetched for. */
export function clearCachedSuggestions(): void {
  removeKey(STORAGE_KEYS.suggestions);
}
