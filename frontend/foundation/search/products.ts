/**
 * The till's product search. Catalogs reach 100,000 products and are searched on every
 * keystroke, so each product list gets an index once (kept while the same list object is in use):
 * lower-cased and "squashed" (a-z and 0-9 only) forms for the scoring rules, a set of character
 * and character-pair bits per product that rules most products out cheaply, a name order for
 * ties, and (made by the first search that needs them) tables of every fuzzy candidate (names,
 * words, generic names, barcodes) so the edit-distance fallback walks shared prefixes once,
 * trie-like, and drops whole runs of candidates as soon as a prefix is already too far from the query.
 */
import { maxFuzzyDistanceFor, MIN_FUZZY_TERM_LENGTH } from "./distance";
import { FUZZY_RESULT_LIMIT, type SearchResult } from "./generic";

export interface SearchableProduct {
  name: string;
  generic_name?: string | null;
  barcode?: string | null;
}

interface ProductSearchIndex {
  names: string[];
  generics: string[];
  barcodes: string[];
  squashedNames: string[];
  squashedGenerics: string[];
  /** "\n" before each non-empty squashed name word, so a word prefix is an `includes("\n" + q)`. */
  squashedWordRuns: string[];
  /** Per product, `GRAM_WORDS` words of bits: which characters and character pairs its texts hold. */
  grams: Int32Array;
  /**
   * Per product, `SKIP_WORDS` words of bits: the pairs its squashed texts hold and its texts do
   * not (letters and digits that punctuation or spaces keep apart). Few per product, so a sparse set.
   */
  skips: Int32Array;
  /** Product indices in the platform's locale order of names, equal names in input order. */
  byName: Int32Array;
  /** Position of each product in that order (equal names share one). */
  nameRank: Int32Array;
  /**
   * The names in name order, then every other candidate in code-unit order. Built by the first
   * search that falls back to edit distance: most lists are searched without one.
   */
  fuzzy?: FuzzyTable[];
}

interface FuzzyTable {
  /** Candidate texts, ordered so that texts sharing a prefix mostly sit together. */
  candidates: string[];
  /** Length of the prefix each candidate shares with the one before it. */
  sharedPrefix: Uint16Array;
  /** Products owning candidate i: `owners[ownerStart[i] .. ownerStart[i + 1])`. */
  ownerStart: Int32Array;
  owners: Int32Array;
}

const WHITE_SPACE = /\s+/;
const NOT_ALPHANUMERIC = /[^a-z0-9]/g;

/**
 * Each product's texts are summarised as a 256-bit set of hashed characters and character pairs.
 * A text that contains a word holds all of the word's characters and pairs, so a product whose
 * set lacks one of the query's bits cannot match and is passed over without reading its texts.
 */
const GRAM_WORDS = 8;
const SKIP_WORDS = 2;

function gramBit(previous: number, code: number): number {
  return Math.imul(previous * 65599 + code, 0x9e3779b1) >>> 24;
}

function isAlphanumeric(code: number): boolean {
  return (code >= 97 && code <= 122) || (code >= 48 && code <= 57);
}

/**
 * Adds the characters and character pairs of `text` to the set at `grams[at .. at + GRAM_WORDS)`,
 * and the pairs of its squashed form too: letters and digits that other characters keep apart.
 */
function addGrams(grams: Int32Array, skips: Int32Array, product: number, text: string): void {
  const at = product * GRAM_WORDS;
  let previous = 0;
  let previousAlphanumeric = -1;
  let previousAlphanumericAt = -1;
  for (let k = 0; k < text.length; k++) {
    const code = text.charCodeAt(k);
    const single = gramBit(0, code);
    grams[at + (single >>> 5)] |= 1 << (single & 31);
    if (k > 0) {
      const pair = gramBit(previous, code);
      grams[at + (pair >>> 5)] |= 1 << (pair & 31);
    }
    if (isAlphanumeric(code)) {
      if (previousAlphanumericAt >= 0 && previousAlphanumericAt < k - 1) {
        const squashedPair = gramBit(previousAlphanumeric, code);
        grams[at + (squashedPair >>> 5)] |= 1 << (squashedPair & 31);
        skips[product * SKIP_WORDS + ((squashedPair >>> 5) & (SKIP_WORDS - 1))] |= 1 << (squashedPair & 31);
      }
      previousAlphanumeric = code;
      previousAlphanumericAt = k;
    }
    previous = code;
  }
}

/** The words of the gram set that `texts` need, as [word, bits, word, bits, ...]. */
function gramMask(texts: readonly string[]): number[] {
  const mask = new Int32Array(GRAM_WORDS);
  const unused = new Int32Array(SKIP_WORDS);
  for (const text of texts) addGrams(mask, unused, 0, text);
  const needed: number[] = [];
  for (let w = 0; w < GRAM_WORDS; w++) if (mask[w]) needed.push(w, mask[w]);
  return needed;
}

/** The skip set bits of the pairs of `text`, one number per skip word. */
function skipMask(text: string): number[] {
  const mask = new Array<number>(SKIP_WORDS).fill(0);
  for (let k = 1; k < text.length; k++) {
    const pair = gramBit(text.charCodeAt(k - 1), text.charCodeAt(k));
    mask[(pair >>> 5) & (SKIP_WORDS - 1)] |= 1 << (pair & 31);
  }
  return mask;
}

function holdsAnySkip(skips: Int32Array, product: number, mask: readonly number[]): boolean {
  const at = product * SKIP_WORDS;
  for (let w = 0; w < SKIP_WORDS; w++) if (skips[at + w] & mask[w]) return true;
  return false;
}

function holdsGrams(grams: Int32Array, at: number, needed: readonly number[]): boolean {
  for (let k = 0; k < needed.length; k += 2) {
    const bits = needed[k + 1];
    if ((grams[at + needed[k]] & bits) !== bits) return false;
  }
  return true;
}

const indexes = new WeakMap<readonly SearchableProduct[], ProductSearchIndex>();

function squash(text: string): string {
  // Most words have nothing to drop; checking first avoids building a copy of each.
  for (let k = 0; k < text.length; k++) {
    if (!isAlphanumeric(text.charCodeAt(k))) return text.replace(NOT_ALPHANUMERIC, "");
  }
  return text;
}

/** The characters `\s` matches. */
function isWhiteSpace(code: number): boolean {
  if (code <= 32) return code === 32 || (code >= 9 && code <= 13);
  if (code < 160) return false;
  return (
    code === 160 || code === 5760 || (code >= 8192 && code <= 8202) || code === 8232 || code === 8233 ||
    code === 8239 || code === 8287 || code === 12288 || code === 65279
  );
}

/** The words of `text` split on white space, as `split(/\s+/)` without the empty ends. */
function wordsOf(text: string): string[] {
  const words: string[] = [];
  let start = -1;
  for (let k = 0; k < text.length; k++) {
    if (isWhiteSpace(text.charCodeAt(k))) {
      if (start >= 0) words.push(text.slice(start, k));
      start = -1;
    } else if (start < 0) {
      start = k;
    }
  }
  if (start >= 0) words.push(start === 0 ? text : text.slice(start));
  return words;
}

/** Builds the search index of a product list. `searchProducts` does this once per list by itself. */
export function buildProductSearchIndex(products: readonly SearchableProduct[]): ProductSearchIndex {
  const count = products.length;
  const names = new Array<string>(count);
  const generics = new Array<string>(count);
  const barcodes = new Array<string>(count);
  const squashedNames = new Array<string>(count);
  const squashedGenerics = new Array<string>(count);
  const squashedWordRuns = new Array<string>(count);
  const grams = new Int32Array(count * GRAM_WORDS);
  const skips = new Int32Array(count * SKIP_WORDS);

  for (let i = 0; i < count; i++) {
    const product = products[i];
    const name = String(product.name ?? "").toLowerCase();
    const generic = product.generic_name ? String(product.generic_name).toLowerCase() : "";
    const barcode = product.barcode ? String(product.barcode).toLowerCase() : "";
    const nameWords = wordsOf(name);
    names[i] = name;
    generics[i] = generic;
    barcodes[i] = barcode;
    // White space is not a-z or 0-9, so the squashed name is its squashed words run together.
    let squashedName = "";
    let run = "";
    for (const word of nameWords) {
      const squashed = squash(word);
      if (!squashed) continue;
      squashedName += squashed;
      run += `\n${squashed}`;
    }
    squashedNames[i] = squashedName;
    squashedWordRuns[i] = run;
    squashedGenerics[i] = squash(generic);
    addGrams(grams, skips, i, name);
    addGrams(grams, skips, i, generic);
    addGrams(grams, skips, i, barcode);
  }

  const { byName, nameRank } = orderByName(products);
  return {
    names,
    generics,
    barcodes,
    squashedNames,
    squashedGenerics,
    squashedWordRuns,
    grams,
    skips,
    byName,
    nameRank,
  };
}

/** The products in the platform's locale order of names (equal names in input order) and each one's rank in it. */
function orderByName(products: readonly SearchableProduct[]): { byName: Int32Array; nameRank: Int32Array } {
  const labels = products.map((product) => String(product.name ?? ""));
  const order = labels.map((_, i) => i).sort((a, b) => labels[a].localeCompare(labels[b]));
  const rank = new Int32Array(products.length);
  for (let position = 0; position < order.length; position++) {
    const previous = order[position - 1];
    const tied = position > 0 && labels[previous].localeCompare(labels[order[position]]) === 0;
    rank[order[position]] = tied ? rank[previous] : position;
  }
  return { byName: Int32Array.from(order), nameRank: rank };
}

/**
 * Gathers the fuzzy candidates and their owners: each distinct text gets a number as it first
 * comes, and each (candidate, owner) pair goes into flat typed arrays rather than a list per text.
 */
class CandidateCollector {
  private readonly ids = new Map<string, number>();
  private readonly texts: string[] = [];
  private readonly lastOwner: number[] = [];
  private pairCount = 0;
  private pairTexts = new Int32Array(1 << 16);
  private pairOwners = new Int32Array(1 << 16);

  add(text: string, owner: number): void {
    let id = this.ids.get(text);
    if (id === undefined) {
      id = this.texts.length;
      this.ids.set(text, id);
      this.texts.push(text);
      this.lastOwner.push(-1);
    } else if (this.lastOwner[id] === owner) {
      return;
    }
    this.lastOwner[id] = owner;
    if (this.pairCount === this.pairTexts.length) {
      const grow = (from: Int32Array) => {
        const to = new Int32Array(from.length * 2);
        to.set(from);
        return to;
      };
      this.pairTexts = grow(this.pairTexts);
      this.pairOwners = grow(this.pairOwners);
    }
    this.pairTexts[this.pairCount] = id;
    this.pairOwners[this.pairCount] = owner;
    this.pairCount++;
  }

  table(): FuzzyTable {
    const { ids, texts, pairCount, pairTexts, pairOwners } = this;
    const candidates = texts.slice().sort();
    const count = candidates.length;
    // Each text's number becomes its place in code-unit order; owners are grouped by place.
    const place = new Int32Array(count);
    for (let p = 0; p < count; p++) place[ids.get(candidates[p])!] = p;
    const ownerStart = new Int32Array(count + 1);
    for (let k = 0; k < pairCount; k++) ownerStart[place[pairTexts[k]] + 1]++;
    for (let p = 0; p < count; p++) ownerStart[p + 1] += ownerStart[p];
    const next = ownerStart.slice(0, count);
    const owners = new Int32Array(pairCount);
    for (let k = 0; k < pairCount; k++) owners[next[place[pairTexts[k]]]++] = pairOwners[k];
    return { candidates, sharedPrefix: sharedPrefixes(candidates), ownerStart, owners };
  }
}

/**
 * Names are nearly all distinct, so they skip the candidate map and its sort: the locale order
 * of names, already at hand, keeps names with a common beginning close enough together.
 */
function nameTable(names: string[], byName: Int32Array): FuzzyTable {
  const candidates = Array.from(byName, (i) => names[i]);
  return {
    candidates,
    sharedPrefix: sharedPrefixes(candidates),
    ownerStart: Int32Array.from({ length: candidates.length + 1 }, (_, p) => p),
    owners: byName,
  };
}

/** Length of the prefix each text shares with the one before it. */
function sharedPrefixes(texts: string[]): Uint16Array {
  const shared = new Uint16Array(texts.length);
  for (let p = 1; p < texts.length; p++) {
    const previous = texts[p - 1];
    const text = texts[p];
    const max = Math.min(previous.length, text.length, 0xffff);
    let common = 0;
    while (common < max && previous.charCodeAt(common) === text.charCodeAt(common)) common++;
    shared[p] = common;
  }
  return shared;
}

function fuzzyTablesOf(index: ProductSearchIndex): FuzzyTable[] {
  if (!index.fuzzy) {
    const { names, generics, barcodes } = index;
    const candidates = new CandidateCollector();
    for (let i = 0; i < names.length; i++) {
      for (const word of wordsOf(names[i])) candidates.add(word, i);
      const generic = generics[i];
      if (generic) {
        candidates.add(generic, i);
        for (const word of wordsOf(generic)) candidates.add(word, i);
      }
      if (barcodes[i]) candidates.add(barcodes[i], i);
    }
    index.fuzzy = [nameTable(names, index.byName), candidates.table()];
  }
  return index.fuzzy;
}

/** In a page, the fuzzy tables are made while the till is idle, before a misspelling needs them. */
function prepareFuzzyTablesWhenIdle(index: ProductSearchIndex): void {
  if (typeof window === "undefined") return;
  const prepare = () => void fuzzyTablesOf(index);
  if (typeof window.requestIdleCallback === "function") window.requestIdleCallback(prepare, { timeout: 2000 });
  else setTimeout(prepare, 0);
}

function indexFor(products: readonly SearchableProduct[]): ProductSearchIndex {
  let index = indexes.get(products);
  if (!index) {
    index = buildProductSearchIndex(products);
    indexes.set(products, index);
    prepareFuzzyTablesWhenIdle(index);
  }
  return index;
}

/** The exact, prefix and every-word rules. */
function scoreByWords(index: ProductSearchIndex, i: number, term: string, words: string[]): number {
  const name = index.names[i];
  const generic = index.generics[i];
  let score = 0;
  if (name === term || index.barcodes[i] === term || generic === term) score += 100;
  if (name.startsWith(term) || generic.startsWith(term)) score += 50;
  const barcode = index.barcodes[i];
  let everyWord = true;
  for (let w = 0; w < words.length && everyWord; w++) {
    const word = words[w];
    everyWord = name.includes(word) || generic.includes(word) || barcode.includes(word);
  }
  if (everyWord) score += 20;
  return score;
}

/** The spacing and punctuation rules, for products the word rules missed. */
function scoreBySquashed(index: ProductSearchIndex, i: number, squashedTerm: string): number {
  const squashedName = index.squashedNames[i];
  const squashedGeneric = index.squashedGenerics[i];
  if (squashedName === squashedTerm || squashedGeneric === squashedTerm) return 18;
  if (squashedName.startsWith(squashedTerm) || (squashedGeneric && squashedGeneric.startsWith(squashedTerm))) return 14;
  if (index.squashedWordRuns[i].includes(`\n${squashedTerm}`)) return 12;
  if (squashedTerm.length >= 4 && (squashedName.includes(squashedTerm) || squashedGeneric.includes(squashedTerm))) return 6;
  return 0;
}

/**
 * The products that score, best first and then by name. Every rule needs the query's words (or
 * its squashed form) inside a product's texts, so products lacking their characters and pairs are
 * passed over by the gram sets. A query of letters and digits only that a product's texts do not
 * hold can only be in its squashed texts across a dropped character, so such a product needs one
 * of the query's pairs in its skip set. Scores take few values, so the hits are bucketed by score
 * and each bucket filled in name order: a short query that hits most of the catalog costs one
 * pass, no sort.
 */
function scoredProducts<T>(index: ProductSearchIndex, products: readonly T[], term: string, words: string[], squashedTerm: string): T[] {
  const count = index.names.length;
  const { grams, skips } = index;
  const scores = new Uint8Array(count);
  const perScore = new Int32Array(256);
  const wordGrams = gramMask(words);
  const squashedGrams = squashedTerm ? gramMask([squashedTerm]) : null;
  const acrossSkips = squashedTerm === term ? skipMask(term) : null;
  let hits = 0;
  for (let i = 0, at = 0; i < count; i++, at += GRAM_WORDS) {
    let score = holdsGrams(grams, at, wordGrams) ? scoreByWords(index, i, term, words) : 0;
    if (
      score === 0 &&
      squashedGrams &&
      (!acrossSkips || holdsAnySkip(skips, i, acrossSkips)) &&
      holdsGrams(grams, at, squashedGrams)
    ) {
      score = scoreBySquashed(index, i, squashedTerm);
    }
    if (score > 0) {
      scores[i] = score;
      perScore[score]++;
      hits++;
    }
  }
  const results = new Array<T>(hits);
  if (hits === 0) return results;
  // perScore becomes the next free slot of each score's bucket, best score first.
  let slot = 0;
  for (let score = 255; score > 0; score--) {
    const size = perScore[score];
    perScore[score] = slot;
    slot += size;
  }
  for (const i of index.byName) {
    const score = scores[i];
    if (score) results[perScore[score]++] = products[i];
  }
  return results;
}

/**
 * Ranked product search: exact name, barcode or generic name (+100), name or generic prefix (+50),
 * every word somewhere (+20), and failing those the squashed spacing and punctuation rules; best
 * first, then by name. With no match and at least 4 characters, up to 5 near misses by edit
 * distance, marked as a fallback.
 */
export function searchProducts<T extends SearchableProduct>(query: string, products: readonly T[]): SearchResult<T> {
  const term = query.trim().toLowerCase();
  if (!term) return { results: [...products], isFuzzyFallback: false };
  const index = indexFor(products);
  const words = term.split(WHITE_SPACE);
  const squashedTerm = squash(term);

  const matched = scoredProducts(index, products, term, words, squashedTerm);
  if (matched.length > 0) return { results: matched, isFuzzyFallback: false };
  if (term.length < MIN_FUZZY_TERM_LENGTH) return { results: [], isFuzzyFallback: false };

  const nearest = nearestProducts(index, term);
  return nearest.length > 0
    ? { results: nearest.map((i) => products[i]), isFuzzyFallback: true }
    : { results: [], isFuzzyFallback: false };
}

/**
 * The products whose closest candidate is within the edit limit of the term, each candidate cut to
 * the term's length + 2, nearest first and then by name, at most 5.
 */
function nearestProducts(index: ProductSearchIndex, term: string): number[] {
  const best = new Map<number, number>();
  for (const table of fuzzyTablesOf(index)) walkTable(table, term, best);
  return pickNearest(best, index.nameRank);
}

/** Records in `best` each owner's smallest distance within the limit over one candidate table. */
function walkTable(table: FuzzyTable, term: string, best: Map<number, number>): void {
  const { candidates, sharedPrefix, ownerStart, owners } = table;
  const n = term.length;
  const limit = maxFuzzyDistanceFor(n);
  const cut = n + 2;
  // rows[d] is the edit-distance row of the current candidate's first d characters against the term.
  const rows: Int32Array[] = [];
  for (let d = 0; d <= cut; d++) rows.push(new Int32Array(n + 1));
  for (let j = 0; j <= n; j++) rows[0][j] = j;
  const termCodes = new Int32Array(n);
  for (let j = 0; j < n; j++) termCodes[j] = term.charCodeAt(j);

  let validDepth = 0;
  let i = 0;
  while (i < candidates.length) {
    const text = candidates[i];
    validDepth = Math.min(validDepth, sharedPrefix[i]);
    const length = Math.min(text.length, cut);
    if (Math.abs(length - n) > limit) {
      i++;
      continue;
    }
    let depth = validDepth;
    let tooFar = false;
    while (depth < length) {
      const above = rows[depth];
      const row = rows[depth + 1];
      const code = text.charCodeAt(depth);
      row[0] = depth + 1;
      let smallest = row[0];
      for (let j = 1; j <= n; j++) {
        let value = above[j - 1] + (termCodes[j - 1] === code ? 0 : 1);
        if (above[j] + 1 < value) value = above[j] + 1;
        if (row[j - 1] + 1 < value) value = row[j - 1] + 1;
        row[j] = value;
        if (value < smallest) smallest = value;
      }
      depth++;
      if (smallest > limit) {
        tooFar = true;
        break;
      }
    }
    validDepth = depth;
    if (tooFar) {
      // Every following candidate that shares this prefix is at least as far away.
      i++;
      while (i < candidates.length && sharedPrefix[i] >= depth) i++;
      continue;
    }
    const distance = rows[length][n];
    if (distance <= limit) {
      for (let k = ownerStart[i]; k < ownerStart[i + 1]; k++) {
        const owner = owners[k];
        const known = best.get(owner);
        if (known === undefined || distance < known) best.set(owner, distance);
      }
    }
    i++;
  }
}

function pickNearest(best: Map<number, number>, rank: Int32Array): number[] {
  const picked: number[] = [];
  const before = (a: number, b: number) => best.get(a)! - best.get(b)! || rank[a] - rank[b] || a - b;
  for (const product of best.keys()) {
    if (picked.length === FUZZY_RESULT_LIMIT && before(product, picked[FUZZY_RESULT_LIMIT - 1]) >= 0) continue;
    let at = picked.length;
    while (at > 0 && before(product, picked[at - 1]) < 0) at--;
    picked.splice(at, 0, product);
    if (picked.length > FUZZY_RESULT_LIMIT) picked.pop();
  }
  return picked;
}
