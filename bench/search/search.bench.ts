/**
 * searchProducts over a generated catalog of 100,000 products: index build time, then 200 typed
 * queries (prefixes of real names as a cashier types them, and misspellings that reach the
 * edit-distance fallback). The slowest query is the list's first fallback, which builds the
 * fuzzy candidate tables. Run: npx tsx bench/search/search.bench.ts
 */
import { performance } from "node:perf_hooks";
import { buildProductSearchIndex, searchProducts, type SearchableProduct } from "../../frontend/foundation/search";

const PRODUCT_COUNT = 100_000;
const QUERY_COUNT = 200;
const GOAL_P95_MS = 20;
const GOAL_BUILD_MS = 1000;

let seed = 20_240_601;
function random(): number {
  seed = (seed * 1_103_515_245 + 12_345) % 2_147_483_648;
  return seed / 2_147_483_648;
}
const pick = <T>(list: readonly T[]): T => list[Math.floor(random() * list.length)];

const STEMS = ["paracetamol", "amoxicillin", "ibuprofen", "metformin", "lisinopril", "omeprazole", "ciprofloxacin",
  "azithromycin", "loratadine", "cetirizine", "diclofenac", "artemether", "lumefantrine", "vitamin", "folic",
  "ferrous", "zinc", "multivit", "cough", "antacid", "glucose", "insulin", "salbutamol", "prednisolone",
  "rice", "beans", "garri", "semovita", "noodles", "sardine", "milk", "sugar", "tea", "biscuit", "soap", "detergent"];
const BRANDS = ["emzor", "fidson", "may&baker", "swipha", "gsk", "pfizer", "dangote", "golden", "peak", "indomie",
  "honeywell", "mamador", "omo", "dettol", "nestle", "cadbury", "ultima", "evans", "juhel", "neimeth"];
const FORMS = ["tablets", "caps", "syrup", "suspension", "injection", "cream", "sachet", "pack", "bottle", "tin"];
const SIZES = ["50mg", "100mg", "250mg", "500mg", "1g", "5ml", "100ml", "200ml", "1kg", "500g", "x10", "x24"];

function generateProducts(): SearchableProduct[] {
  const products: SearchableProduct[] = [];
  for (let i = 0; i < PRODUCT_COUNT; i++) {
    const stem = pick(STEMS);
    products.push({
      name: `${pick(BRANDS)} ${stem}${random() < 0.3 ? `-${pick(SIZES)}` : ""} ${pick(SIZES)} ${pick(FORMS)} ${i}`,
      generic_name: random() < 0.5 ? stem : null,
      barcode: random() < 0.8 ? String(6_150_000_000_000 + i) : null,
    });
  }
  return products;
}

function misspell(word: string): string {
  const at = 1 + Math.floor(random() * (word.length - 2));
  switch (Math.floor(random() * 3)) {
    case 0:
      return word.slice(0, at) + word.slice(at + 1); // a letter dropped
    case 1:
      return word.slice(0, at) + word[at + 1] + word[at] + word.slice(at + 2); // two letters swapped
    default:
      return word.slice(0, at) + "q" + word.slice(at + 1); // a wrong letter
  }
}

function makeQueries(products: SearchableProduct[]): string[] {
  const queries: string[] = [];
  while (queries.length < QUERY_COUNT) {
    if (queries.length % 2 === 0) {
      const name = pick(products).name;
      queries.push(name.slice(0, 1 + Math.floor(random() * Math.min(14, name.length))));
    } else {
      queries.push(misspell(pick(STEMS.filter((stem) => stem.length >= 6))));
    }
  }
  return queries;
}

function percentile(sorted: number[], p: number): number {
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
}

const products = generateProducts();
const buildStart = performance.now();
buildProductSearchIndex(products);
const buildMs = performance.now() - buildStart;

const queries = makeQueries(products);
searchProducts(queries[0], products); // the list's own index, built once
const times: number[] = [];
let fallbacks = 0;
for (const query of queries) {
  const start = performance.now();
  const result = searchProducts(query, products);
  times.push(performance.now() - start);
  if (result.isFuzzyFallback) fallbacks++;
}
times.sort((a, b) => a - b);
const median = percentile(times, 50);
const p95 = percentile(times, 95);

const row = (label: string, value: string, goal: string) => console.log(`${label.padEnd(26)}${value.padStart(12)}   ${goal}`);
console.log(`${PRODUCT_COUNT} products, ${QUERY_COUNT} queries (${fallbacks} answered by the fallback)`);
row("index build", `${buildMs.toFixed(1)} ms`, `goal < ${GOAL_BUILD_MS} ms`);
row("query median", `${median.toFixed(2)} ms`, "");
row("query 95th percentile", `${p95.toFixed(2)} ms`, `goal < ${GOAL_P95_MS} ms`);
row("query slowest", `${times[times.length - 1].toFixed(2)} ms`, "");
console.log(`search: ${p95.toFixed(2)} ms`);
