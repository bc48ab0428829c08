/**
 * The till's per-scan and per-cart-change work over a generated catalog of 100,000 products: the
 * code index built once per product list against a pass over the list per scan, then 1,000 scans
 * through each; and the cart suggestions, recomputed on every change of the cart, for a 10-line
 * cart whose categories leave few matches (the whole list is walked). Run:
 * npx tsx bench/till_lookup/till_lookup.bench.ts
 */
import { performance } from "node:perf_hooks";
import { getCartSuggestions } from "../../frontend/pos/cart-suggestions";
import type { CartProduct } from "../../frontend/pos/cart-types";
import { buildProductCodeIndex, findProductByCode } from "../../frontend/pos/product-codes";

const PRODUCT_COUNT = 100_000;
const SCAN_COUNT = 1_000;
const GOAL_SCAN_MS = 1;
const CATEGORIES = ["Antibiotics", "Analgesics", "Grains & Staples", "Beverages", "Cosmetics", "Stationery", "Baby Products", "Oral Care"];

let seed = 20_261_226;
function random(): number {
  seed = (seed * 1_103_515_245 + 12_345) % 2_147_483_648;
  return seed / 2_147_483_648;
}

const products: CartProduct[] = Array.from({ length: PRODUCT_COUNT }, (_, i) => ({
  id: `p-${i}`,
  name: `product ${String(i).padStart(6, "0")}`,
  unit_price: 100,
  stock: random() < 0.9 ? 10 : 0,
  barcode: random() < 0.8 ? `615${String(i).padStart(10, "0")}` : null,
  batch_number: random() < 0.5 ? `LOT-${i}` : `LOT-${i}-A, LOT-${i}-B`,
  category_name: CATEGORIES[Math.floor(random() * CATEGORIES.length)],
}));
// Codes as scanners send them: upper case, some of them batch numbers, a few unknown.
const codes = Array.from({ length: SCAN_COUNT }, (_, i) => {
  const product = products[Math.floor(random() * PRODUCT_COUNT)];
  if (i % 10 === 0) return `NOPE-${i}`;
  return (i % 3 === 0 ? product.batch_number : product.barcode ?? product.batch_number ?? "").toUpperCase();
});

function linearFind(code: string): CartProduct | null {
  const key = code.trim().toLowerCase();
  return products.find((p) => (p.barcode ?? "").toLowerCase() === key || (p.batch_number ?? "").toLowerCase() === key) ?? null;
}

const buildStart = performance.now();
const index = buildProductCodeIndex(products);
const buildMs = performance.now() - buildStart;

let start = performance.now();
let found = 0;
for (const code of codes) if (findProductByCode(index, code)) found++;
const indexedMs = (performance.now() - start) / SCAN_COUNT;

start = performance.now();
let linearFound = 0;
for (const code of codes.slice(0, 100)) if (linearFind(code)) linearFound++;
const linearMs = (performance.now() - start) / 100;

const cart = products.slice(0, 10).map((p) => ({ ...p, cost_price: 0, original_unit_price: 100, quantity: 1, subtotal: 100, category_name: "Unmatched Aisle" }));
start = performance.now();
for (let i = 0; i < 20; i++) getCartSuggestions(cart, products);
const suggestionsMs = (performance.now() - start) / 20;

console.log(`products: ${PRODUCT_COUNT}`);
console.log(`code index build, once per product list: ${buildMs.toFixed(1)} ms`);
console.log(`scan through the index: ${indexedMs.toFixed(4)} ms per scan (${found}/${SCAN_COUNT} found)`);
console.log(`scan by a pass over the list: ${linearMs.toFixed(2)} ms per scan (${linearFound}/100 found)`);
console.log(`cart suggestions, 10 lines, no match: ${suggestionsMs.toFixed(1)} ms per cart change`);
console.log(`goal: a scan under ${GOAL_SCAN_MS} ms: ${indexedMs < GOAL_SCAN_MS ? "met" : "missed"}`);
console.log(`till_lookup: ${indexedMs.toFixed(4)} ms`);
