/**
 * The till's cart at its heaviest: 300 lines against a 50,000-product list. Measures what runs when
 * the product list is refreshed (indexing it and repricing the cart, with and without changed
 * prices) and what runs on every cart change (the totals, the product looked up for a quantity). Run: scripts/bench cart
 */
import { performance } from "node:perf_hooks";
import { calculateCartTotals } from "../../frontend/foundation/money";
import { buildNewCartItem, repriceCartFromCatalog } from "../../frontend/pos/cart-lines";
import type { CartProduct } from "../../frontend/pos/cart-types";

const PRODUCT_COUNT = 50_000;
const LINE_COUNT = 300;
const ROUNDS = 200;
// One frame at 60 Hz: a refresh of the product list or a quantity change must not stall the till.
const GOAL_REFRESH_MS = 16;
const GOAL_TOTALS_MS = 1;

let seed = 20_261_221;
function random(): number {
  seed = (seed * 1_103_515_245 + 12_345) % 2_147_483_648;
  return seed / 2_147_483_648;
}

const products: CartProduct[] = Array.from({ length: PRODUCT_COUNT }, (_, i) => ({
  id: `product-${i}`,
  name: `product ${i}`,
  unit_price: Math.round(random() * 5_000_000) / 100,
  cost_price: Math.round(random() * 3_000_000) / 100,
  stock: Math.floor(random() * 200),
  reorder_level: 10,
}));
const cart = Array.from({ length: LINE_COUNT }, (_, i) => ({
  ...buildNewCartItem(products[(i * 163) % PRODUCT_COUNT]),
  quantity: 1 + (i % 7),
}));
const repricedList = products.map((product, i) => (i % 2 === 0 ? { ...product, unit_price: product.unit_price + 5 } : product));

function time(run: () => unknown): number[] {
  const times: number[] = [];
  for (let round = 0; round < ROUNDS; round++) {
    const start = performance.now();
    run();
    times.push(performance.now() - start);
  }
  return times.sort((a, b) => a - b);
}
const p95 = (sorted: number[]) => sorted[Math.ceil(0.95 * sorted.length) - 1];

const unchanged = time(() => repriceCartFromCatalog(cart, products));
const changed = time(() => repriceCartFromCatalog(cart, repricedList));
const quantityLookup = time(() => products.find((product) => product.id === cart[LINE_COUNT - 1].id));
const totals = time(() => calculateCartTotals(cart, 12.5, "percentage", 7.5));

const row = (label: string, value: number, goal: string) =>
  console.log(`${label.padEnd(40)}${`${value.toFixed(3)} ms`.padStart(12)}   ${goal}`);
console.log(`${LINE_COUNT} cart lines, ${PRODUCT_COUNT} products, ${ROUNDS} rounds, 95th percentiles`);
row("list refresh, no price changed", p95(unchanged), `goal < ${GOAL_REFRESH_MS} ms`);
row("list refresh, half the prices changed", p95(changed), `goal < ${GOAL_REFRESH_MS} ms`);
row("product lookup for a quantity change", p95(quantityLookup), `goal < ${GOAL_REFRESH_MS} ms`);
row("cart totals", p95(totals), `goal < ${GOAL_TOTALS_MS} ms`);
console.log(`cart: ${p95(changed).toFixed(3)} ms`);
