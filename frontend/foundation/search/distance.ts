/** Edit distances and the limits the fallback search allows. */

/** Queries shorter than this never fall back to edit distance. */
export const MIN_FUZZY_TERM_LENGTH = 4;

/** How many edits a query of this length may be away from a candidate. */
export function maxFuzzyDistanceFor(length: number): number {
  if (length <= 5) return 1;
  if (length <= 8) return 2;
  return 3;
}

/** Classic edit distance: insertions, deletions and substitutions each cost 1. */
export function calculateLevenshteinDistance(a: string, b: string): number {
  if (a.length === 0) return b.length;
  if (b.length === 0) return a.length;
  let previous = new Array<number>(b.length + 1);
  let current = new Array<number>(b.length + 1);
  for (let j = 0; j <= b.length; j++) previous[j] = j;
  for (let i = 1; i <= a.length; i++) {
    current[0] = i;
    const ca = a.charCodeAt(i - 1);
    for (let j = 1; j <= b.length; j++) {
      const substitution = previous[j - 1] + (ca === b.charCodeAt(j - 1) ? 0 : 1);
      current[j] = Math.min(previous[j] + 1, current[j - 1] + 1, substitution);
    }
    [previous, current] = [current, previous];
  }
  return previous[b.length];
}

/** Infinity when the lengths alone differ by more than `limit`, else the full edit distance. */
export function boundedLevenshteinDistance(a: string, b: string, limit: number): number {
  if (Math.abs(a.length - b.length) > limit) return Infinity;
  return calculateLevenshteinDistance(a, b);
}
