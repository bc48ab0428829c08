/**
 * Cost of allocating one sale's stock. A 20-line sale where every line spans 3 batches goes through
 * `recordSaleItemStock` inside one transaction (line, batch rows, sale movements, batch recomputes,
 * each with its queue and audit rows), and the same rows go in as hand-written plain statements as
 * the floor. Runs on the host's SQL service rules (the Node stand-in, one JSON round trip per
 * statement) and on the browser engine (sql.js), each over a new database and over the seeded
 * store database of bench/seed (2,000,000 movements), so the cost per movement can be compared
 * across ledger sizes. Every timed transaction is rolled back.
 * Aim: under 25 ms per sale under the host rules, within 3x of the floor, flat in the ledger size.
 * Run: scripts/bench sale_allocation   (seeds build/bench/seed/kelvora.db first when missing)
 */
import { generateId, initDatabase, setActiveStoreId, setCurrentUser, type Tx } from "../../frontend/data/db";
import { connectStockLedger, recordSaleItemStock } from "../../frontend/stock";
import { SEED_STORE_ID } from "../seed/seed.bench";
import { ensureSeededDatabase, newDatabase, seededBrowser, seededHost, timedAndRolledBack, type Setup } from "../lib/databases";

const LINES = 20;
const BATCHES_PER_LINE = 3;
const UNITS_PER_BATCH = 2;
const ROUNDS = 7;
const GOAL_MS = 25;
const GOAL_RATIO = 3;
const USER_ID = "u-cashier";

interface SaleFixture {
  saleId: string;
  lines: Array<{ productId: string; batchIds: string[] }>;
}

async function layDownSale(tx: Tx): Promise<SaleFixture> {
  const now = new Date().toISOString();
  const saleId = generateId();
  await tx.execute("INSERT INTO sales (id, transaction_number, subtotal, total_amount, store_id, created_at) VALUES (?, ?, 0, 0, ?, ?)", [
    saleId, `TXN-${saleId}`, SEED_STORE_ID, now,
  ]);
  const lines: SaleFixture["lines"] = [];
  for (let line = 0; line < LINES; line++) {
    const productId = generateId();
    await tx.execute("INSERT INTO products (id, name, store_id, created_at) VALUES (?, ?, ?, ?)", [productId, `bench product ${line}`, SEED_STORE_ID, now]);
    const batchIds: string[] = [];
    for (let b = 0; b < BATCHES_PER_LINE; b++) {
      const batchId = generateId();
      batchIds.push(batchId);
      await tx.execute(
        "INSERT INTO stock_batches (id, product_id, batch_number, expiry_date, quantity, cost_price, is_active, store_id, created_at, updated_at) VALUES (?, ?, ?, ?, ?, 100, 1, ?, ?, ?)",
        [batchId, productId, `LOT-${b}`, `2099-0${b + 1}-01`, UNITS_PER_BATCH, SEED_STORE_ID, now, now],
      );
      await tx.execute(
        "INSERT INTO stock_movements (id, stock_batch_id, product_id, movement_type, quantity, unit_cost, store_id, created_at, _deleted) VALUES (?, ?, ?, 'purchase', ?, 100, ?, ?, 0)",
        [generateId(), batchId, productId, UNITS_PER_BATCH, SEED_STORE_ID, now],
      );
    }
    lines.push({ productId, batchIds });
  }
  return { saleId, lines };
}

const LINE_UNITS = BATCHES_PER_LINE * UNITS_PER_BATCH;

async function throughAllocation(sale: SaleFixture, tx: Tx): Promise<void> {
  for (const line of sale.lines) {
    await recordSaleItemStock({
      saleId: sale.saleId,
      productId: line.productId,
      quantity: LINE_UNITS,
      unitPrice: 500,
      costPrice: 100,
      subtotal: 500 * LINE_UNITS,
      cashierId: USER_ID,
      correlationId: sale.saleId,
      recordShortfallAsOwed: false,
    }, tx);
  }
}

/** One row as the record writes leave it: the row, its queue row, its audit row and that one's queue row. */
async function plainRow(tx: Tx, table: string, row: Record<string, string | number | null>, operation = "INSERT"): Promise<void> {
  const now = new Date().toISOString();
  const json = JSON.stringify(row);
  const columns = Object.keys(row);
  if (operation === "INSERT") {
    await tx.execute(`INSERT INTO ${table} (${columns.join(", ")}) VALUES (${columns.map(() => "?").join(", ")})`, Object.values(row));
  } else {
    const { id, ...changes } = row;
    await tx.execute(`UPDATE ${table} SET ${Object.keys(changes).map((c) => `${c} = ?`).join(", ")} WHERE id = ?`, [...Object.values(changes), id]);
  }
  await tx.execute("INSERT INTO _sync_queue (table_name, record_id, operation, payload, created_at, retry_count) VALUES (?, ?, ?, ?, ?, 0)", [
    table, row.id, operation, json, now,
  ]);
  const auditId = generateId();
  await tx.execute(
    "INSERT INTO audit_logs (id, user_id, store_id, action, table_name, record_id, details, correlation_id, occurrence_count, last_occurred_at, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?)",
    [auditId, USER_ID, SEED_STORE_ID, operation, table, row.id, json, null, now, now],
  );
  await tx.execute("INSERT INTO _sync_queue (table_name, record_id, operation, payload, created_at, retry_count) VALUES (?, ?, ?, ?, ?, 0)", [
    "audit_logs", auditId, "INSERT", json, now,
  ]);
}

async function plainStatements(sale: SaleFixture, tx: Tx): Promise<void> {
  const stamp = () => {
    const now = new Date().toISOString();
    return { created_at: now, updated_at: now, _version: 1, _synced: 0, store_id: SEED_STORE_ID };
  };
  for (const line of sale.lines) {
    const lineId = generateId();
    await plainRow(tx, "sale_items", {
      id: lineId, sale_id: sale.saleId, product_id: line.productId, stock_batch_id: line.batchIds[0], quantity: LINE_UNITS,
      unit_price: 500, list_price: null, cost_price: 100, total_price: 500 * LINE_UNITS, ...stamp(),
    });
    for (const batchId of line.batchIds) {
      await plainRow(tx, "sale_item_batches", { id: generateId(), sale_item_id: lineId, stock_batch_id: batchId, quantity: UNITS_PER_BATCH, ...stamp() });
      await plainRow(tx, "stock_movements", {
        id: generateId(), stock_batch_id: batchId, product_id: line.productId, movement_type: "sale", quantity: -UNITS_PER_BATCH,
        unit_cost: 100, total_cost: 100 * UNITS_PER_BATCH, reference_type: "sale", reference_id: sale.saleId, reason: "Customer sale",
        performed_by: USER_ID, movement_date: new Date().toISOString(), ...stamp(),
      });
      await plainRow(tx, "stock_batches", { id: batchId, quantity: 0, updated_at: new Date().toISOString(), _synced: 0 }, "UPDATE");
    }
  }
}

async function bestOf(setup: Setup, work: (sale: SaleFixture, tx: Tx) => Promise<void>): Promise<number> {
  const database = setup();
  try {
    await initDatabase();
    setActiveStoreId(SEED_STORE_ID);
    setCurrentUser({ id: USER_ID });
    let best = Infinity;
    for (let round = 0; round < ROUNDS; round++) best = Math.min(best, await timedAndRolledBack(layDownSale, work));
    return best;
  } finally {
    database.cleanup();
  }
}

await ensureSeededDatabase();

connectStockLedger();
const movements = LINES * BATCHES_PER_LINE;
const cases: Array<[string, Setup, boolean]> = [
  ["host, new database", newDatabase("host"), false],
  ["host, seeded database", seededHost, true],
  ["browser, new database", newDatabase("browser"), false],
  ["browser, seeded database", seededBrowser, false],
];
const lines: string[] = [];
let headline = NaN;
for (const [name, setup, isHeadline] of cases) {
  const allocation = await bestOf(setup, throughAllocation);
  const floor = await bestOf(setup, plainStatements);
  const ratio = allocation / floor;
  if (isHeadline) headline = allocation;
  const goals = name.startsWith("host") ? ` (goal < ${GOAL_MS} ms) ${allocation < GOAL_MS ? "ok" : "OVER"}` : "";
  lines.push(
    `${name.padEnd(26)} allocation: ${allocation.toFixed(1).padStart(7)} ms${goals}   per movement: ${(allocation / movements).toFixed(3)} ms   plain statements: ${floor.toFixed(1).padStart(7)} ms   cost ${ratio.toFixed(2)}x (goal <= ${GOAL_RATIO}x) ${ratio <= GOAL_RATIO ? "ok" : "OVER"}`,
  );
}
console.log(`${LINES}-line sale, ${BATCHES_PER_LINE} batches per line (${movements} sale movements), best of ${ROUNDS}`);
for (const line of lines) console.log(line);
console.log(`sale_allocation: ${headline.toFixed(1)} ms`);
