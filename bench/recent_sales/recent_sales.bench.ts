/**
 * The till's recent-sales list over the seeded store (bench/seed: 400,000 sales, 1,000,000 lines,
 * 2,000,000 movements): the 100 newest sales, and the 500 newest of a month, with every column of
 * the list, on the host engine and the browser engine. Beside each, the floor: the same page of
 * sales by the store-and-time index, then each figure for those sales by one plain indexed select
 * per table (lines with names, services, refunds, owed movements, customers, cashiers).
 *
 * Run: scripts/bench recent_sales   (seeds build/bench/seed/kelvora.db first when missing)
 */
import { performance } from "node:perf_hooks";
import { initDatabase, query, setActiveStoreId } from "../../frontend/data/db";
import { getRecentSales, type SaleDateRange } from "../../frontend/pos/sale-reads";
import { localDayBounds } from "../../frontend/foundation/format/dates";
import { ensureSeededDatabase, seededBrowser, seededHost, type Setup } from "../lib/databases";
import { median } from "../lib/timing";
import { SEED_COUNTS, SEED_STORE_ID } from "../seed/seed.bench";

const RUNS = 5;
const MONTH: SaleDateRange = { from: "2026-11-01", to: "2026-12-01" };

/** The same page and figures by plain indexed selects, one per table over the page's ids. */
async function plainSelects(range: SaleDateRange, limit: number): Promise<number> {
  const bounds: string[] = [];
  const params: (string | number)[] = [SEED_STORE_ID];
  if (range.from) {
    bounds.push("AND created_at >= ?");
    params.push(localDayBounds(range.from).start);
  }
  if (range.to) {
    bounds.push("AND created_at <= ?");
    params.push(localDayBounds(range.to).end);
  }
  const sales = await query<{ id: string; customer_id: string | null; user_id: string | null }>(
    `SELECT * FROM sales WHERE store_id = ? ${bounds.join(" ")} AND _deleted = 0 ORDER BY created_at DESC LIMIT ${limit}`,
    params,
  );
  const ids = sales.map((sale) => sale.id);
  const marks = ids.map(() => "?").join(", ");
  await query(`SELECT si.sale_id, si.quantity, si.unit_price, si.list_price, p.name FROM sale_items si JOIN products p ON p.id = si.product_id WHERE si.sale_id IN (${marks}) AND si._deleted = 0`, ids);
  await query(`SELECT sale_id, quantity, service_name FROM sale_services WHERE sale_id IN (${marks}) AND _deleted = 0`, ids);
  await query(`SELECT sale_id, total_refunded FROM returns WHERE sale_id IN (${marks}) AND _deleted = 0`, ids);
  await query(`SELECT reference_id, reference_type, quantity FROM stock_movements WHERE reference_id IN (${marks}) AND reference_type IN ('backorder', 'backorder_settlement') AND _deleted = 0`, ids);
  const customers = [...new Set(sales.map((sale) => sale.customer_id).filter((id): id is string => id !== null))];
  if (customers.length > 0) await query(`SELECT id, first_name, last_name FROM customers WHERE id IN (${customers.map(() => "?").join(", ")})`, customers);
  const users = [...new Set(sales.map((sale) => sale.user_id).filter((id): id is string => id !== null))];
  if (users.length > 0) await query(`SELECT id, first_name, last_name FROM users WHERE id IN (${users.map(() => "?").join(", ")})`, users);
  return sales.length;
}

interface Figures {
  recent: number;
  recentFloor: number;
  month: number;
  monthFloor: number;
}

async function timed(read: () => Promise<number>, rows: number): Promise<number> {
  const runs: number[] = [];
  for (let run = 0; run < RUNS; run++) {
    const started = performance.now();
    const read_ = await read();
    runs.push(performance.now() - started);
    if (read_ !== rows) throw new Error(`read ${read_} rows, not ${rows}`);
  }
  return median(runs);
}

async function measure(setup: Setup): Promise<Figures> {
  const opened = setup();
  try {
    await initDatabase();
    setActiveStoreId(SEED_STORE_ID);
    return {
      recent: await timed(async () => (await getRecentSales()).length, 100),
      recentFloor: await timed(() => plainSelects({}, 100), 100),
      month: await timed(async () => (await getRecentSales(null, MONTH)).length, 500),
      monthFloor: await timed(() => plainSelects(MONTH, 500), 500),
    };
  } finally {
    opened.cleanup();
  }
}

await ensureSeededDatabase();
const host = await measure(seededHost);
const browser = await measure(seededBrowser);
console.log(`recent sales over ${SEED_COUNTS.sales.toLocaleString("en")} sales and ${SEED_COUNTS.saleLines.toLocaleString("en")} lines, median of ${RUNS} runs (ms)`);
console.log(`${"read".padEnd(30)}${"host".padStart(8)}${"floor".padStart(8)}${"ratio".padStart(8)}${"browser".padStart(10)}${"floor".padStart(8)}${"ratio".padStart(8)}`);
for (const [label, ours, floor] of [
  ["getRecentSales (100 newest)", "recent", "recentFloor"],
  ["getRecentSales (500, a month)", "month", "monthFloor"],
] as const) {
  const cells = [host, browser].flatMap((engine) => [engine[ours].toFixed(1), engine[floor].toFixed(1), (engine[ours] / engine[floor]).toFixed(2)]);
  console.log(`${label.padEnd(30)}${cells[0].padStart(8)}${cells[1].padStart(8)}${cells[2].padStart(8)}${cells[3].padStart(10)}${cells[4].padStart(8)}${cells[5].padStart(8)}`);
}
console.log(`recent_sales: ${browser.recent.toFixed(1)} ms`);
