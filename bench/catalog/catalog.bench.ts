/**
 * The catalog's list reads over the seeded store (bench/seed: 100,000 products, 300,000 batches):
 * the catalog with every derived figure, the compact list of search and the assistant, the
 * product picker's list and the category list, on the host engine and the browser engine side by
 * side. Each figure is derived with an indexed look-up per product; a read that scanned the
 * batches per row would take minutes here, not seconds.
 *
 * Run: scripts/bench catalog   (seeds build/bench/seed/kelvora.db first when missing)
 */
import { performance } from "node:perf_hooks";
import { getCategoryList, getProductList, getProductsWithDetails, getProductsWithStock } from "../../frontend/catalog";
import { initDatabase, setActiveStoreId } from "../../frontend/data/db";
import { ensureSeededDatabase, seededBrowser, seededHost, type Setup } from "../lib/databases";
import { median } from "../lib/timing";
import { SEED_COUNTS, SEED_STORE_ID } from "../seed/seed.bench";

const RUNS = 3;

const READS: [string, () => Promise<unknown[]>][] = [
  ["getProductsWithDetails", getProductsWithDetails],
  ["getProductsWithStock", getProductsWithStock],
  ["getProductList", getProductList],
  ["getCategoryList", getCategoryList],
];

async function timeReads(setup: Setup): Promise<Map<string, number>> {
  const opened = setup();
  const times = new Map<string, number>();
  try {
    await initDatabase();
    setActiveStoreId(SEED_STORE_ID);
    for (const [name, read] of READS) {
      const runs: number[] = [];
      for (let run = 0; run < RUNS; run++) {
        const started = performance.now();
        const rows = await read();
        runs.push(performance.now() - started);
        if (name.startsWith("getProduct") && rows.length !== SEED_COUNTS.products) throw new Error(`${name} read ${rows.length} rows`);
      }
      times.set(name, median(runs));
    }
  } finally {
    opened.cleanup();
  }
  return times;
}

await ensureSeededDatabase();
const host = await timeReads(seededHost);
const browser = await timeReads(seededBrowser);
console.log(`catalog reads over ${SEED_COUNTS.products.toLocaleString("en")} products, median of ${RUNS} runs`);
console.log(`${"read".padEnd(24)}${"host ms".padStart(10)}${"browser ms".padStart(12)}`);
for (const [name] of READS) {
  console.log(`${name.padEnd(24)}${host.get(name)!.toFixed(0).padStart(10)}${browser.get(name)!.toFixed(0).padStart(12)}`);
}
const headline = host.get("getProductsWithDetails")!;
console.log(`catalog: ${headline.toFixed(0)} ms`);
