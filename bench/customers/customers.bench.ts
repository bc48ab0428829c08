/**
 * The customer list (`getCustomers`: net spend, last visit and visits per customer) over 10,000
 * customers, 200,000 sales and 20,000 returns, beside one hand-written GROUP BY giving the same
 * figures; and `recordCustomerPayment` settling 1,000 open sales, beside the same changes made by
 * plain statements in one transaction (each changed row with the queue and audit rows a record
 * write leaves, as the writes benchmark counts them). Both engines, each on a new database.
 * Aims: the list within 1.5x of the GROUP BY and under 500 ms on the browser engine; the payment
 * within 3x of the plain statements.
 * Run: scripts/bench customers
 */
import { performance } from "node:perf_hooks";
import { getCustomers, recordCustomerPayment } from "../../frontend/customers";
import {
  execute,
  generateId,
  GuardedWrite,
  initDatabase,
  query,
  setActiveStoreId,
  setCurrentUser,
  transaction,
  type SqlParam,
  type Tx,
} from "../../frontend/data/db";
import { ENGINES, type EngineName } from "../../frontend/data/testing/test-database";
import { setSessionUser } from "../../frontend/identity/session/session-store";
import { newDatabase } from "../lib/databases";
import { medianOf } from "../lib/timing";

const STORE = "store-1";
const CUSTOMERS = 10_000;
const SALES = 200_000;
const RETURNS = 20_000;
const OPEN_SALES = 1_000;
const RUNS = 3;

const counter = (n: number) => `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${n})`;

async function seedCustomers(): Promise<void> {
  await execute(`INSERT INTO stores (id, name) VALUES ('${STORE}', 'Main')`);
  await execute(`${counter(CUSTOMERS)} INSERT INTO customers (id, first_name, store_id, outstanding_balance, loyalty_points, _deleted)
    SELECT 'c-' || i, 'name ' || (i % 977), '${STORE}', 0, i % 300, 0 FROM n`);
  await execute(`${counter(SALES)} INSERT INTO sales (id, transaction_number, customer_id, subtotal, total_amount, transaction_date, store_id, _deleted)
    SELECT 's-' || i, 'TXN-' || i, CASE WHEN i % 10 = 0 THEN NULL ELSE 'c-' || (i % ${CUSTOMERS} + 1) END, 1000 + i % 500, 1000 + i % 500,
      strftime('%Y-%m-%dT%H:%M:%fZ', '2026-01-01', '+' || (i % 300) || ' days'), '${STORE}', 0 FROM n`);
  await execute(`${counter(RETURNS)} INSERT INTO returns (id, sale_id, user_id, total_refunded, store_id, _deleted)
    SELECT 'r-' || i, 's-' || (i * 9), 'u', 100 + i % 50, '${STORE}', CASE WHEN i % 7 = 0 THEN NULL ELSE 0 END FROM n`);
}

const HAND_WRITTEN = `SELECT c.*, COALESCE(a.spend, 0) - COALESCE(b.refunded, 0) AS total_spent, a.last_visit, COALESCE(a.visits, 0) AS visit_count
  FROM customers c
  LEFT JOIN (SELECT customer_id, SUM(total_amount) AS spend, MAX(transaction_date) AS last_visit, COUNT(*) AS visits
             FROM sales WHERE _deleted = 0 AND store_id = ? GROUP BY customer_id) a ON a.customer_id = c.id
  LEFT JOIN (SELECT s.customer_id, SUM(r.total_refunded) AS refunded FROM returns r JOIN sales s ON s.id = r.sale_id
             WHERE (r._deleted = 0 OR r._deleted IS NULL) AND s._deleted = 0 AND s.store_id = ? GROUP BY s.customer_id) b ON b.customer_id = c.id
  WHERE c._deleted = 0 AND c.store_id = ? ORDER BY c.first_name`;

async function listTimes(engine: EngineName): Promise<{ list: number; groupBy: number }> {
  const database = newDatabase(engine)();
  try {
    await initDatabase();
    await seedCustomers();
    setActiveStoreId(STORE);
    const ours = await getCustomers();
    const theirs = await query(HAND_WRITTEN, [STORE, STORE, STORE]);
    const figures = (rows: Record<string, unknown>[]) =>
      JSON.stringify(rows.map((row) => [row.id, Number(row.total_spent), row.last_visit, Number(row.visit_count)]).sort());
    if (figures(ours) !== figures(theirs)) throw new Error("getCustomers and the GROUP BY disagree");
    return { list: await medianOf(RUNS, getCustomers), groupBy: await medianOf(RUNS, () => query(HAND_WRITTEN, [STORE, STORE, STORE])) };
  } finally {
    database.cleanup();
  }
}

async function seedOpenSales(): Promise<void> {
  await execute(`INSERT INTO stores (id, name) VALUES ('${STORE}', 'Main')`);
  await execute(`INSERT INTO customers (id, first_name, store_id, outstanding_balance, _deleted) VALUES ('debtor', 'ada', '${STORE}', ${OPEN_SALES * 100}, 0)`);
  await execute(`${counter(OPEN_SALES)} INSERT INTO sales (id, transaction_number, customer_id, subtotal, total_amount, amount_paid, payment_method, payment_status, created_at, store_id, _deleted, _version)
    SELECT 'open-' || i, 'TXN-' || i, 'debtor', 100, 100, 0, 'credit', 'pending', strftime('%Y-%m-%dT%H:%M:%fZ', '2026-01-01', '+' || i || ' minutes'), '${STORE}', 0, 1 FROM n`);
}

const QUEUE_COLUMNS = ["table_name", "record_id", "operation", "payload", "created_at", "retry_count", "next_retry_at"];

/** The queue row, audit row and the audit's queue row that every record write leaves, as plain INSERTs. */
function recordTrail(table: string, id: string, changes: Record<string, SqlParam>, now: string, tx: Tx): void {
  const json = JSON.stringify(changes);
  tx.send(GuardedWrite.insert("_sync_queue", QUEUE_COLUMNS, [table, id, "UPDATE", json, now, 0, null]));
  const auditId = generateId();
  const audit = { id: auditId, user_id: "owner-1", store_id: STORE, action: "UPDATE", table_name: table, record_id: id, details: json, correlation_id: "p-1", occurrence_count: 1, last_occurred_at: now, created_at: now };
  tx.send(GuardedWrite.insert("audit_logs", Object.keys(audit), Object.values(audit)));
  tx.send(GuardedWrite.insert("_sync_queue", QUEUE_COLUMNS, ["audit_logs", auditId, "INSERT", json, now, 0, null]));
}

/** The payment's changes, and the queue and audit rows of each, as plain statements in one transaction. */
async function plainPayment(amount: number): Promise<void> {
  await transaction(async (tx) => {
    const now = new Date().toISOString();
    await tx.execute(
      "INSERT INTO customer_payments (id, customer_id, amount, payment_method, payment_date, store_id) VALUES ('p-1', 'debtor', ?, 'cash', ?, ?)",
      [amount, now, STORE],
    );
    const [{ balance }] = await tx.query<{ balance: number }>("SELECT outstanding_balance AS balance FROM customers WHERE id = 'debtor'");
    const balanceChange = { outstanding_balance: Math.max(0, balance - amount), updated_at: now, _synced: 0 };
    tx.send(GuardedWrite.update("customers", Object.keys(balanceChange), Object.values(balanceChange), "id = ?", ["debtor"]));
    recordTrail("customers", "debtor", balanceChange, now, tx);
    const open = await tx.query<{ id: string; total_amount: number; amount_paid: number }>(
      "SELECT id, total_amount, amount_paid FROM sales WHERE customer_id = 'debtor' AND payment_status IN ('pending', 'partial') ORDER BY created_at",
    );
    let left = amount;
    for (const sale of open) {
      if (left <= 0) break;
      const applied = Math.min(sale.total_amount - sale.amount_paid, left);
      const changes = { amount_paid: sale.amount_paid + applied, payment_status: "completed", updated_at: now, _version: 1, _synced: 0 };
      tx.send(GuardedWrite.update("sales", Object.keys(changes), Object.values(changes), "id = ?", [sale.id]));
      recordTrail("sales", sale.id, changes, now, tx);
      left -= applied;
    }
  });
}

async function paymentTimes(engine: EngineName): Promise<{ ours: number; plain: number }> {
  const timeOn = async (work: () => Promise<unknown>) => {
    const times: number[] = [];
    for (let run = 0; run < RUNS; run++) {
      const database = newDatabase(engine)();
      try {
        await initDatabase();
        await seedOpenSales();
        setActiveStoreId(STORE);
        setCurrentUser({ id: "owner-1" });
        const started = performance.now();
        await work();
        times.push(performance.now() - started);
      } finally {
        database.cleanup();
      }
    }
    return times.sort((a, b) => a - b)[Math.floor(times.length / 2)];
  };
  setSessionUser({ id: "owner-1", first_name: "O", last_name: "W", username: "owner", role: "store_owner" }, { track: false });
  const ours = await timeOn(async () => {
    await recordCustomerPayment("debtor", OPEN_SALES * 100, "cash", null);
    const [{ n }] = await query<{ n: number }>("SELECT COUNT(*) AS n FROM sales WHERE payment_status = 'completed'");
    if (Number(n) !== OPEN_SALES) throw new Error(`settled ${n} sales`);
  });
  const plain = await timeOn(() => plainPayment(OPEN_SALES * 100));
  return { ours, plain };
}

const lines: string[] = [];
let worstPaymentRatio = 0;
for (const engine of ENGINES) {
  const list = await listTimes(engine);
  const payment = await paymentTimes(engine);
  worstPaymentRatio = Math.max(worstPaymentRatio, payment.ours / payment.plain);
  lines.push(
    `${engine.padEnd(8)} getCustomers ${list.list.toFixed(0)} ms, GROUP BY ${list.groupBy.toFixed(0)} ms (${(list.list / list.groupBy).toFixed(2)}x, aim 1.5x${engine === "browser" ? ", under 500 ms" : ""}); ` +
      `payment over ${OPEN_SALES} sales ${payment.ours.toFixed(0)} ms, plain ${payment.plain.toFixed(0)} ms (${(payment.ours / payment.plain).toFixed(2)}x, aim 3x)`,
  );
}
console.log(`customers: ${CUSTOMERS.toLocaleString("en")} customers, ${SALES.toLocaleString("en")} sales, ${RETURNS.toLocaleString("en")} returns; median of ${RUNS}`);
for (const line of lines) console.log(line);
console.log(`customers: ${worstPaymentRatio.toFixed(2)} x`);
