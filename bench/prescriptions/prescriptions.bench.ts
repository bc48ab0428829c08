/**
 * The prescription queue's load (`getActivePrescriptions`, then `getPrescriptionItemsFor` over
 * every id) for 5,000 prescriptions of 3 items each, beside one plain SELECT of the store's live
 * items. Both engines, each on a new database. Aims: within 1.5x of the plain SELECT, and under
 * 300 ms on the browser engine.
 * Run: scripts/bench prescriptions
 */
import { getActivePrescriptions, getPrescriptionItemsFor } from "../../frontend/customers";
import { execute, initDatabase, query, setActiveStoreId } from "../../frontend/data/db";
import { ENGINES, type EngineName } from "../../frontend/data/testing/test-database";
import { newDatabase } from "../lib/databases";
import { medianOf } from "../lib/timing";

const STORE = "store-1";
const PRESCRIPTIONS = 5_000;
const ITEMS_EACH = 3;
const RUNS = 5;

const counter = (n: number) => `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${n})`;

async function seed(): Promise<void> {
  await execute(`INSERT INTO stores (id, name) VALUES ('${STORE}', 'Main')`);
  await execute(`${counter(PRESCRIPTIONS)} INSERT INTO prescriptions (id, prescription_number, patient_name, doctor_name, status, priority,
      total_cost, issued_at, created_at, store_id, _deleted)
    SELECT 'rx-' || i, 'RX-2026-' || substr('00' || (i % 1000), -3), 'patient ' || i, 'dr ' || (i % 97),
      CASE i % 4 WHEN 0 THEN 'pending' WHEN 1 THEN 'ready' ELSE 'completed' END, 'normal', 1500,
      strftime('%Y-%m-%dT%H:%M:%fZ', '2026-01-01', '+' || i || ' minutes'),
      strftime('%Y-%m-%dT%H:%M:%fZ', '2026-01-01', '+' || i || ' minutes'), '${STORE}', 0 FROM n`);
  await execute(`${counter(PRESCRIPTIONS * ITEMS_EACH)} INSERT INTO prescription_items (id, prescription_id, product_name, strength,
      dosage, quantity, cost, unit_cost, refills_authorized, refills_used, refill_interval_days, next_refill_date, created_at, store_id, _deleted)
    SELECT 'item-' || i, 'rx-' || ((i - 1) / ${ITEMS_EACH} + 1), 'product ' || (i % 300), '500mg', 'twice daily', 10, 500, 50,
      i % 3, 0, 30, '2026-02-01T00:00:00.000Z', strftime('%Y-%m-%dT%H:%M:%fZ', '2026-01-01', '+' || i || ' seconds'), '${STORE}', 0 FROM n`);
}

const PLAIN = "SELECT * FROM prescription_items WHERE store_id = ? AND _deleted = 0";

async function loadQueue() {
  const prescriptions = await getActivePrescriptions();
  return getPrescriptionItemsFor(prescriptions.map((row) => row.id));
}

async function timesOn(engine: EngineName): Promise<{ queue: number; plain: number }> {
  const database = newDatabase(engine)();
  try {
    await initDatabase();
    await seed();
    setActiveStoreId(STORE);
    const items = await loadQueue();
    const plain = await query(PLAIN, [STORE]);
    if (items.length !== PRESCRIPTIONS * ITEMS_EACH || plain.length !== items.length) {
      throw new Error(`the queue read ${items.length} items, the plain SELECT ${plain.length}`);
    }
    return { queue: await medianOf(RUNS, loadQueue), plain: await medianOf(RUNS, () => query(PLAIN, [STORE])) };
  } finally {
    database.cleanup();
  }
}

const lines: string[] = [];
let worstRatio = 0;
for (const engine of ENGINES) {
  const { queue, plain } = await timesOn(engine);
  worstRatio = Math.max(worstRatio, queue / plain);
  lines.push(
    `${engine.padEnd(8)} queue load ${queue.toFixed(0)} ms, plain SELECT of the items ${plain.toFixed(0)} ms ` +
      `(${(queue / plain).toFixed(2)}x, aim 1.5x${engine === "browser" ? ", under 300 ms" : ""})`,
  );
}
console.log(`prescriptions: ${PRESCRIPTIONS.toLocaleString("en")} prescriptions of ${ITEMS_EACH} items; median of ${RUNS}`);
for (const line of lines) console.log(line);
console.log(`prescriptions: ${worstRatio.toFixed(2)} x`);
