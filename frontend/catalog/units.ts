/**
 * Product units. Every quantity is in the product's base unit; the store's own unit names (the
 * store row's `custom_units`, a JSON list of texts) come before the built-in list in every picker.
 */
import { FORM_SUGGESTIONS } from "./suggestions/form-suggestions";

export const BUILT_IN_UNITS: readonly string[] = FORM_SUGGESTIONS.common.units;

/** The store's units; text that is not a JSON list counts as none, entries that are not texts are dropped. */
export function parseCustomUnits(text: unknown): string[] {
  if (typeof text !== "string") return [];
  try {
    const parsed: unknown = JSON.parse(text);
    return Array.isArray(parsed) ? parsed.filter((unit): unit is string => typeof unit === "string") : [];
  } catch {
    return [];
  }
}

const sameUnit = (a: string, b: string) => a.toLowerCase() === b.toLowerCase();

/** The names a unit picker offers: the store's, then the built-in ones, each name once in any letter case. */
export function unitOptions(customUnits: readonly string[]): string[] {
  const options: string[] = [];
  for (const unit of [...customUnits, ...BUILT_IN_UNITS]) {
    if (!options.some((kept) => sameUnit(kept, unit))) options.push(unit);
  }
  return options;
}

/** The store's list with the typed unit added, or null when it is empty or already offered. */
export function withUnitAdded(customUnits: readonly string[], typed: string): string[] | null {
  const unit = typed.trim();
  if (unit === "" || [...BUILT_IN_UNITS, ...customUnits].some((known) => sameUnit(known, unit))) return null;
  return [...customUnits, unit];
}

export function withUnitRemoved(customUnits: readonly string[], unit: string): string[] {
  return customUnits.filter((kept) => kept !== unit);
}
