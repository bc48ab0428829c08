import { boundedLevenshteinDistance, maxFuzzyDistanceFor, MIN_FUZZY_TERM_LENGTH } from "./distance";

export interface SearchResult<T> {
  results: T[];
  /** True only when the results are near misses found by edit distance. */
  isFuzzyFallback: boolean;
}

/** Most near misses the fallback returns. */
export const FUZZY_RESULT_LIMIT = 5;

const WHITE_SPACE = /\s+/;

function fieldText(value: unknown): string {
  return value === null || value === undefined ? "" : String(value).toLowerCase();
}

/**
 * Ranked search over the named fields of in-memory items: exact (+100), prefix (+50) and
 * all-words (+20) matches, best first and otherwise in input order. When nothing scores and the
 * query has at least 4 characters, the closest items by edit distance (at most 5) are returned
 * and marked as a fallback.
 */
export function genericFuzzySearch<T>(query: string, items: readonly T[], fields: readonly (keyof T)[]): SearchResult<T> {
  const term = query.trim().toLowerCase();
  if (!term) return { results: [...items], isFuzzyFallback: false };
  const words = term.split(WHITE_SPACE);
  const texts = items.map((item) => fields.map((field) => fieldText(item[field])));

  const scored: { item: T; score: number; order: number }[] = [];
  texts.forEach((values, order) => {
    let score = 0;
    if (values.some((value) => value === term)) score += 100;
    if (values.some((value) => value.startsWith(term))) score += 50;
    if (words.every((word) => values.some((value) => value.includes(word)))) score += 20;
    if (score > 0) scored.push({ item: items[order], score, order });
  });
  if (scored.length > 0) {
    scored.sort((a, b) => b.score - a.score || a.order - b.order);
    return { results: scored.map((entry) => entry.item), isFuzzyFallback: false };
  }
  if (term.length < MIN_FUZZY_TERM_LENGTH) return { results: [], isFuzzyFallback: false };

  const limit = maxFuzzyDistanceFor(term.length);
  const cut = term.length + 2;
  const near: { item: T; distance: number; order: number }[] = [];
  texts.forEach((values, order) => {
    let distance = 999;
    for (const value of values) {
      if (!value) continue;
      distance = Math.min(distance, boundedLevenshteinDistance(term, value.slice(0, cut), limit));
      for (const word of value.split(WHITE_SPACE)) {
        if (word) distance = Math.min(distance, boundedLevenshteinDistance(term, word.slice(0, cut), limit));
      }
    }
    if (distance <= limit) near.push({ item: items[order], distance, order });
  });
  if (near.length === 0) return { results: [], isFuzzyFallback: false };
  near.sort((a, b) => a.distance - b.distance || a.order - b.order);
  return { results: near.slice(0, FUZZY_RESULT_LIMIT).map((entry) => entry.item), isFuzzyFallback: true };
}
