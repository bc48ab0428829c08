/**
 * The measurement of bench/sale_commit in steps, shared by the Node runs and the page run in the
 * desktop window (bench/lib/desktop-page-entry.ts): committed 20-line sales, then the statements one
 * of them sent, again, plainly. It works on whatever database the page's core is configured for and
 * needs nothing but the front end, so a page bundle can carry it.
 */
import { generateId, initDatabase, query, setActiveStoreId, setCurrentUser, type SqlParam, type Tx } from "../../frontend/data/db";
import type { HostInvoke } from "../../frontend/data/engines/host-sql";
import { buildNewCartItem } from "../../frontend/pos/cart-lines";
import type { CartLine } from "../../frontend/pos/cart-types";
import { commitSale, newTransactionNumber, type SaleCommitInput } from "../../frontend/pos/sale-commit";
import { saleInput } from "../../frontend/pos/sale-input-fixture";
import { timedAndRolledBack } from "../lib/rolled-back";
import { SEED_STORE_ID } from "../seed/ids";

export const LINES = 20;
export const SALES = 50;
export const WARM_UP = 3;
const USER_ID = "u-cashier";

export interface Statement {
  sql: string;
  params: SqlParam[];
  read: boolean;
}

/** What the engine was sent while recording: the statements, and the calls that crossed the bridge. */
export interface Recorder {
  recording: boolean;
  statements: Statement[];
  roundTrips: number;
}

export const newRecorder = (): Recorder => ({ recording: false, statements: [], roundTrips: 0 });

// The transaction's own control statements and its open-marker rows are not part of the sale.
const CONTROL = /^\s*(BEGIN|COMMIT|ROLLBACK|CREATE TEMP TABLE|INSERT INTO temp\.|DELETE FROM temp\.)/i;

export function note(recorder: Recorder, sql: string, params: readonly unknown[], read: boolean): Statement | null {
  if (!recorder.recording || CONTROL.test(sql)) return null;
  const statement = { sql, params: [...(params as SqlParam[])], read };
  recorder.statements.push(statement);
  return statement;
}

/** The host bridge's calls, counted and their statements noted while recording. */
export function recordingInvoke(recorder: Recorder, invoke: HostInvoke): HostInvoke {
  return (command, args = {}) => {
    if (recorder.recording) {
      recorder.roundTrips++;
      if (command === "plugin:sql|execute" || command === "plugin:sql|select") {
        note(recorder, String(args.query), (args.values as unknown[]) ?? [], command === "plugin:sql|select");
      }
    }
    return invoke(command, args);
  };
}

/** 20 products with sellable stock, as cart lines of one unit each. */
async function stockedLines(offset: number): Promise<CartLine[]> {
  const products = await query<{ id: string; name: string }>(
    `SELECT p.id, p.name FROM products p
     WHERE p._deleted = 0 AND EXISTS (
       SELECT 1 FROM stock_batches b WHERE b.product_id = p.id AND b._deleted = 0 AND b.is_active = 1 AND b.quantity > 5
         AND (b.expiry_date IS NULL OR b.expiry_date > date('now')))
     ORDER BY p.rowid LIMIT ? OFFSET ?`,
    [LINES, offset],
  );
  if (products.length < LINES) throw new Error("the seeded database has too few stocked products");
  return products.map((product) =>
    buildNewCartItem({ id: product.id, name: product.name, unit_price: 500, cost_price: 300, stock: 100 }, { quantity: 1 }),
  );
}

/** A credit sale to the customer with loyalty on: every step of the commit runs. */
function saleFor(cart: CartLine[], customerId: string): SaleCommitInput {
  const sale = saleInput(cart, { customer: { id: customerId }, method: "credit", tendered: "", cashierId: USER_ID });
  return { ...sale, transactionNumber: newTransactionNumber(), earnedPoints: Math.floor(sale.total * 0.01) };
}

/** Opens the database as the store's cashier and answers the customer the sales go to. */
export async function prepareSaleCommit(): Promise<string> {
  await initDatabase();
  setActiveStoreId(SEED_STORE_ID);
  setCurrentUser({ id: USER_ID });
  const [customer] = await query<{ id: string }>("SELECT id FROM customers WHERE _deleted = 0 ORDER BY rowid LIMIT 1");
  return customer?.id ?? generateId();
}

/** Commits sale number `index` (each sale sells its own 20 products) and answers the milliseconds. */
export async function commitOneSale(customerId: string, index: number): Promise<number> {
  const cart = await stockedLines(index * LINES);
  const started = performance.now();
  await commitSale(saleFor(cart, customerId));
  return performance.now() - started;
}

/** Commits sale number `index` with the recorder on and answers what it sent. */
export async function recordOneSale(recorder: Recorder, customerId: string, index: number): Promise<Statement[]> {
  const cart = await stockedLines(index * LINES);
  recorder.recording = true;
  try {
    await commitSale(saleFor(cart, customerId));
  } finally {
    recorder.recording = false;
  }
  return recorder.statements;
}

/** The recorded inserts' rows taken out (untimed), so the same statements can go in again. */
async function clearInsertedRows(statements: readonly Statement[], tx: Tx): Promise<void> {
  for (const statement of statements) {
    const match = /^\s*INSERT(?:\s+OR\s+\w+)?\s+INTO\s+"?(\w+)"?\s*\(([^)]*)\)/i.exec(statement.sql);
    if (!match) continue;
    const columns = match[2].split(",").map((column) => column.trim().replace(/"/g, ""));
    const idAt = columns.indexOf("id");
    if (idAt < 0) continue;
    await tx.execute(`DELETE FROM "${match[1]}" WHERE id = ?`, [statement.params[idAt]]);
  }
}

async function sendPlainly(statements: readonly Statement[], tx: Tx): Promise<void> {
  for (const statement of statements) {
    if (statement.read) await tx.query(statement.sql, statement.params);
    else await tx.execute(statement.sql, statement.params);
  }
}

/** The recorded statements sent again, one after the other, in a transaction rolled back after. */
export function sendPlainlyOnce(statements: readonly Statement[]): Promise<number> {
  return timedAndRolledBack((tx) => clearInsertedRows(statements, tx), (_, tx) => sendPlainly(statements, tx));
}

const percentile = (values: number[], p: number) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
};

export interface Figures {
  p95: number;
  median: number;
  plainP95: number;
  statements: number;
  reads: number;
  roundTrips: number;
}

/** All the steps in one go, for the Node runs. */
export async function measureSaleCommit(recorder: Recorder): Promise<Figures> {
  const customerId = await prepareSaleCommit();
  for (let i = 0; i < WARM_UP; i++) await commitOneSale(customerId, i);
  const times: number[] = [];
  for (let i = 0; i < SALES; i++) times.push(await commitOneSale(customerId, WARM_UP + i));
  const statements = await recordOneSale(recorder, customerId, WARM_UP + SALES);
  const plain: number[] = [];
  for (let i = 0; i < SALES; i++) plain.push(await sendPlainlyOnce(statements));
  return figuresOf(times, plain, statements, recorder.roundTrips);
}

export function figuresOf(times: number[], plain: number[], statements: readonly Statement[], roundTrips: number): Figures {
  return {
    p95: percentile(times, 95),
    median: percentile(times, 50),
    plainP95: percentile(plain, 95),
    statements: statements.length,
    reads: statements.filter((statement) => statement.read).length,
    roundTrips,
  };
}
