/**
 * Cost of one record write. Inserts products through `insert` (row, queue row, audit row and the
 * audit's queue row) inside one transaction, and the same four rows as plain INSERTs inside one
 * transaction, on the browser engine (sql.js) and on the host's SQL service rules (the Node
 * stand-in used by the tests, one JSON round trip per statement), over a new database and, under
 * the host rules, over the seeded store database of bench/seed. Every timed transaction is rolled
 * back, so the seed stays as it was. Aim: within 3x of the plain rows.
 * Run: scripts/bench writes   (seeds build/bench/seed/kelvora.db first when missing)
 */
import {
  generateId,
  initDatabase,
  setActiveStoreId,
  setCurrentUser,
  type Tx,
} from "../../frontend/data/db";
import { ENGINES } from "../../frontend/data/testing/test-database";
import { insert } from "../../frontend/data/writes";
import { ensureSeededDatabase, newDatabase, seededHost, timedAndRolledBack, type Setup } from "../lib/databases";

const WRITES = 2000;
const ROUNDS = 3;
const GOAL_RATIO = 3;

function productRow(i: number) {
  return { name: `product ${i}`, barcode: `6150000${i}`, selling_price: 150 + i, markup_percentage: 20, reorder_level: 5 };
}

async function throughRecordWrites(_: void, tx: Tx): Promise<void> {
  for (let i = 0; i < WRITES; i++) await insert("products", productRow(i), { tx });
}

async function plainInserts(_: void, tx: Tx): Promise<void> {
  for (let i = 0; i < WRITES; i++) {
    const now = new Date().toISOString();
    const id = generateId();
    const row = { ...productRow(i), id, created_at: now, updated_at: now, _version: 1, _synced: 0, store_id: "store-1" };
    const json = JSON.stringify(row);
    await tx.execute(
      "INSERT INTO products (name, barcode, selling_price, markup_percentage, reorder_level, id, created_at, updated_at, _version, _synced, store_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      Object.values(row),
    );
    await tx.execute("INSERT INTO _sync_queue (table_name, record_id, operation, payload, created_at, retry_count, next_retry_at) VALUES (?, ?, ?, ?, ?, ?, ?)", [
      "products", id, "INSERT", json, now, 0, null,
    ]);
    const auditId = generateId();
    await tx.execute(
      "INSERT INTO audit_logs (id, user_id, store_id, action, table_name, record_id, details, correlation_id, occurrence_count, last_occurred_at, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      [auditId, "user-1", "store-1", "INSERT", "products", id, json, null, 1, now, now],
    );
    await tx.execute("INSERT INTO _sync_queue (table_name, record_id, operation, payload, created_at, retry_count, next_retry_at) VALUES (?, ?, ?, ?, ?, ?, ?)", [
      "audit_logs", auditId, "INSERT", json, now, 0, null,
    ]);
  }
}

async function rate(setup: Setup, work: (_: void, tx: Tx) => Promise<void>): Promise<number> {
  const database = setup();
  try {
    await initDatabase();
    setActiveStoreId("store-1");
    setCurrentUser({ id: "user-1" });
    let best = 0;
    for (let round = 0; round < ROUNDS; round++) {
      best = Math.max(best, WRITES / ((await timedAndRolledBack(async () => {}, work)) / 1000));
    }
    return best;
  } finally {
    database.cleanup();
  }
}

await ensureSeededDatabase();

const cases: [string, Setup][] = [
  ...ENGINES.map((engine): [string, Setup] => [`${engine}, new database`, newDatabase(engine)]),
  ["host, seeded database", seededHost],
];
const lines: string[] = [];
let headline = Infinity;
for (const [name, setup] of cases) {
  const recordWrites = await rate(setup, throughRecordWrites);
  const plain = await rate(setup, plainInserts);
  const ratio = plain / recordWrites;
  headline = Math.min(headline, recordWrites);
  lines.push(
    `${name.padEnd(22)} insert: ${recordWrites.toFixed(0).padStart(6)}/s   four plain INSERTs: ${plain.toFixed(0).padStart(6)}/s   cost ${ratio.toFixed(2)}x (goal <= ${GOAL_RATIO}x) ${ratio <= GOAL_RATIO ? "ok" : "OVER"}`,
  );
}
console.log(`${WRITES} product inserts in one transaction, best of ${ROUNDS}`);
for (const line of lines) console.log(line);
console.log(`writes: ${headline.toFixed(0)} inserts/s`);
