/**
 * Cost of committing one sale at the till. A 20-line sale (one unit of each of 20 stocked products,
 * a customer on credit, loyalty on) goes through `commitSale` on a copy of the seeded store database
 * of bench/seed (100,000 products, 2,000,000 movements): the sale row, each line through stock
 * control, the credit balance and the points, each row with its queue and audit rows. 50 sales are
 * committed and their 95th percentile taken. Beside it, the statements one commit sent are sent
 * again plainly on the same engine (inside a transaction that is rolled back), as the floor.
 * Engines: the host's SQL service rules (the Node stand-in, one JSON round trip per statement, as
 * over the bridge) and the browser engine (sql.js). Prints the statements and the round trips a
 * sale takes; fewer round trips is the lever.
 * Aim: p95 under 100 ms on both engines, within 3x of the plain statements.
 * Run: scripts/bench sale_commit   (seeds build/bench/seed/kelvora.db first when missing)
 */
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { performance } from "node:perf_hooks";
import initSqlJs, { type BindParams, type Database as SqlJsDatabase, type SqlValue } from "sql.js";
import { DATABASE_URL } from "../../frontend/data/core";
import {
  configureDatabaseEnvironment,
  generateId,
  initDatabase,
  query,
  setActiveStoreId,
  setCurrentUser,
  type SqlParam,
  type Tx,
} from "../../frontend/data/db";
import { loadHostDatabase } from "../../frontend/data/engines/host-sql";
import { createNodeHostSql } from "../../frontend/data/testing/node-host-sql";
import { createMemoryPersistence } from "../../frontend/data/testing/test-database";
import { buildNewCartItem } from "../../frontend/pos/cart-lines";
import type { CartLine } from "../../frontend/pos/cart-types";
import { commitSale, newTransactionNumber, type SaleCommitInput } from "../../frontend/pos/sale-commit";
import { saleInput } from "../../frontend/pos/sale-test-fixtures";
import { connectStockLedger } from "../../frontend/stock";
import { SEED_STORE_ID, DEFAULT_SEED_FILE } from "../seed/seed.bench";
import { ensureSeededDatabase } from "../lib/databases";
import { timedAndRolledBack } from "../lib/rolled-back";

const LINES = 20;
const SALES = 50;
const WARM_UP = 3;
const GOAL_MS = 100;
const GOAL_RATIO = 3;
const USER_ID = "u-cashier";

interface Statement {
  sql: string;
  params: SqlParam[];
  read: boolean;
}

/** What the engine was sent while recording: the statements, and the calls that crossed the bridge. */
interface Recorder {
  recording: boolean;
  statements: Statement[];
  roundTrips: number;
}

// The transaction's own control statements and its open-marker rows are not part of the sale.
const CONTROL = /^\s*(BEGIN|COMMIT|ROLLBACK|CREATE TEMP TABLE|INSERT INTO temp\.|DELETE FROM temp\.)/i;

function note(recorder: Recorder, sql: string, params: readonly unknown[], read: boolean): Statement | null {
  if (!recorder.recording || CONTROL.test(sql)) return null;
  const statement = { sql, params: [...(params as SqlParam[])], read };
  recorder.statements.push(statement);
  return statement;
}

interface Engine {
  name: string;
  recorder: Recorder;
  cleanup(): void;
}

/** The seeded database copied to a scratch folder, under the host rules, every call counted. */
function hostCopy(): Engine {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "kelvora-sale-commit-"));
  fs.copyFileSync(DEFAULT_SEED_FILE, path.join(dir, DATABASE_URL.slice("sqlite:".length)));
  const host = createNodeHostSql(dir);
  const recorder: Recorder = { recording: false, statements: [], roundTrips: 0 };
  const invoke = (command: string, args: Record<string, unknown> = {}) => {
    if (recorder.recording) {
      recorder.roundTrips++;
      if (command === "plugin:sql|execute" || command === "plugin:sql|select") {
        note(recorder, String(args.query), (args.values as unknown[]) ?? [], command === "plugin:sql|select");
      }
    }
    return host.invoke(command, args);
  };
  configureDatabaseEnvironment({
    isDesktopHost: () => true,
    loadHostDatabase: (url) => loadHostDatabase(url, invoke),
    loadBrowserEngine: () => initSqlJs(),
    browser: createMemoryPersistence(),
    emitReadOnlyWriteBlocked: () => {},
  });
  return {
    name: "host rules",
    recorder,
    cleanup: () => {
      host.closeAll();
      fs.rmSync(dir, { recursive: true, force: true });
    },
  };
}

/** The seeded database loaded into the browser engine from its image, every statement counted. */
function browserCopy(): Engine {
  const recorder: Recorder = { recording: false, statements: [], roundTrips: 0 };
  const persistence = createMemoryPersistence();
  persistence.image = new Uint8Array(fs.readFileSync(DEFAULT_SEED_FILE));
  // Saving a multi-hundred-megabyte image after each sale would swamp what is measured.
  persistence.saveDatabase = async () => true;
  const loadEngine = async () => {
    const SQL = await initSqlJs();
    class Recording extends SQL.Database {
      run(sql: string, params?: BindParams): SqlJsDatabase {
        note(recorder, sql, (params as SqlValue[]) ?? [], false);
        return super.run(sql, params);
      }
      prepare(sql: string, params?: BindParams) {
        const prepared = super.prepare(sql, params);
        const noted = note(recorder, sql, [], true);
        if (noted) {
          const bind = prepared.bind.bind(prepared);
          prepared.bind = (values?: BindParams) => {
            noted.params = [...((values as SqlParam[]) ?? [])];
            return bind(values);
          };
        }
        return prepared;
      }
    }
    return { ...SQL, Database: Recording } as typeof SQL;
  };
  configureDatabaseEnvironment({
    isDesktopHost: () => false,
    loadHostDatabase: () => Promise.reject(new Error("no host")),
    loadBrowserEngine: loadEngine,
    browser: persistence,
    emitReadOnlyWriteBlocked: () => {},
  });
  return { name: "browser engine", recorder, cleanup: () => {} };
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

function saleFor(cart: CartLine[], customerId: string): SaleCommitInput {
  const sale = saleInput(cart, { customer: { id: customerId }, method: "credit", tendered: "", cashierId: USER_ID });
  return { ...sale, transactionNumber: newTransactionNumber(), earnedPoints: Math.floor(sale.total * 0.01) };
}

async function timeCommit(cart: CartLine[], customerId: string): Promise<number> {
  const started = performance.now();
  await commitSale(saleFor(cart, customerId));
  return performance.now() - started;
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

const percentile = (values: number[], p: number) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
};

interface Figures {
  p95: number;
  median: number;
  plainP95: number;
  statements: number;
  reads: number;
  roundTrips: number;
}

async function measure(engine: Engine): Promise<Figures> {
  try {
    await initDatabase();
    setActiveStoreId(SEED_STORE_ID);
    setCurrentUser({ id: USER_ID });
    const [customer] = await query<{ id: string }>("SELECT id FROM customers WHERE _deleted = 0 ORDER BY rowid LIMIT 1");
    const customerId = customer?.id ?? generateId();
    for (let i = 0; i < WARM_UP; i++) await timeCommit(await stockedLines(i * LINES), customerId);

    const times: number[] = [];
    for (let i = 0; i < SALES; i++) times.push(await timeCommit(await stockedLines((WARM_UP + i) * LINES), customerId));

    const lines = await stockedLines((WARM_UP + SALES) * LINES);
    engine.recorder.recording = true;
    await commitSale(saleFor(lines, customerId));
    engine.recorder.recording = false;
    const { statements, roundTrips } = engine.recorder;

    const plain: number[] = [];
    for (let i = 0; i < SALES; i++) {
      plain.push(await timedAndRolledBack((tx) => clearInsertedRows(statements, tx), (_, tx) => sendPlainly(statements, tx)));
    }
    return {
      p95: percentile(times, 95),
      median: percentile(times, 50),
      plainP95: percentile(plain, 95),
      statements: statements.length,
      reads: statements.filter((statement) => statement.read).length,
      roundTrips,
    };
  } finally {
    engine.cleanup();
  }
}

await ensureSeededDatabase();
connectStockLedger();

const rows: string[] = [];
let headline = 0;
for (const open of [hostCopy, browserCopy]) {
  const engine = open();
  const figures = await measure(engine);
  headline = Math.max(headline, figures.p95);
  const ratio = figures.p95 / figures.plainP95;
  rows.push(
    `${engine.name.padEnd(15)} commit p95: ${figures.p95.toFixed(1).padStart(6)} ms (median ${figures.median.toFixed(1)}; goal < ${GOAL_MS} ms) ${figures.p95 < GOAL_MS ? "ok" : "OVER"}` +
      `   plain statements p95: ${figures.plainP95.toFixed(1).padStart(6)} ms   cost ${ratio.toFixed(2)}x (goal <= ${GOAL_RATIO}x) ${ratio <= GOAL_RATIO ? "ok" : "OVER"}` +
      `   per sale: ${figures.statements} statements (${figures.reads} reads), ${figures.roundTrips} bridge round trips`,
  );
}
console.log(`${LINES}-line credit sale with a customer and loyalty, ${SALES} committed sales per engine on a copy of the seeded store database`);
for (const row of rows) console.log(row);
console.log(`sale_commit: ${headline.toFixed(1)} ms`);
