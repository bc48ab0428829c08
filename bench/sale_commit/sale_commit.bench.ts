/**
 * Cost of committing one sale at the till. A 20-line credit sale to a customer with loyalty on goes
 * through `commitSale` on a copy of the seeded store database of bench/seed (100,000 products,
 * 2,000,000 movements): the sale row, each line through stock control, the credit balance and the
 * points, each row with its queue and audit rows. 50 sales are committed and their 95th percentile
 * taken. Beside it, the statements one commit sent are sent again plainly on the same engine, one
 * after the other (inside a transaction that is rolled back), as the floor.
 * Engines: the desktop program itself (a page of the development build over a copy of the seeded
 * database, through its real bridge and SQL service), the host's SQL service rules in Node (the
 * stand-in, one JSON round trip per statement) and the browser engine (sql.js). Prints the
 * statements and the bridge round trips a sale takes; fewer round trips is the lever.
 * Aim: p95 under 100 ms in the desktop program and in the browser engine, within 3x of the plain
 * statements. Run: scripts/bench sale_commit   (seeds build/bench/seed/kelvora.db first when
 * missing; brings its own display when none is there)
 */
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import initSqlJs, { type BindParams, type Database as SqlJsDatabase, type SqlValue } from "sql.js";
import { DATABASE_URL } from "../../frontend/data/core";
import { configureDatabaseEnvironment, type SqlParam } from "../../frontend/data/db";
import { loadHostDatabase } from "../../frontend/data/engines/host-sql";
import { createNodeHostSql } from "../../frontend/data/testing/node-host-sql";
import { createMemoryPersistence } from "../../frontend/data/testing/test-database";
import { connectStockLedger } from "../../frontend/stock";
import { ensureSeededDatabase } from "../lib/databases";
import { startOnCopyOf, withDesktopPage } from "../lib/desktop-page";
import { DEFAULT_SEED_FILE } from "../seed/seed.bench";
import { figuresOf, LINES, measureSaleCommit, newRecorder, note, recordingInvoke, SALES, WARM_UP, type Figures } from "./measure";

const GOAL_MS = 100;
const GOAL_RATIO = 3;

/** The seeded database copied to a scratch folder, under the host rules, every call counted. */
async function underHostRules(): Promise<Figures> {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "kelvora-sale-commit-"));
  fs.copyFileSync(DEFAULT_SEED_FILE, path.join(dir, DATABASE_URL.slice("sqlite:".length)));
  const host = createNodeHostSql(dir);
  const recorder = newRecorder();
  configureDatabaseEnvironment({
    isDesktopHost: () => true,
    loadHostDatabase: (url) => loadHostDatabase(url, recordingInvoke(recorder, host.invoke)),
    loadBrowserEngine: () => initSqlJs(),
    browser: createMemoryPersistence(),
    emitReadOnlyWriteBlocked: () => {},
  });
  try {
    return await measureSaleCommit(recorder);
  } finally {
    host.closeAll();
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

/** The seeded database loaded into the browser engine from its image, every statement counted. */
async function inBrowserEngine(): Promise<Figures> {
  const recorder = newRecorder();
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
  return measureSaleCommit(recorder);
}

/** The same steps in a page of the development build, over a copy of the seeded database. */
async function inDesktopProgram(): Promise<Figures> {
  const session = await startOnCopyOf(DEFAULT_SEED_FILE);
  return withDesktopPage(async (page) => {
    await page.time("prepareSaleCommit");
    for (let i = 0; i < WARM_UP; i++) await page.time("commitOneSale", i);
    const times: number[] = [];
    for (let i = 0; i < SALES; i++) times.push(await page.time("commitOneSale", WARM_UP + i));
    const statements = await page.time("recordSaleCommit", WARM_UP + SALES);
    const plain: number[] = [];
    for (let i = 0; i < SALES; i++) plain.push(await page.time("plainSaleCommit"));
    const reads = await page.time("saleCommitReads");
    const figures = figuresOf(times, plain, [], await page.time("saleCommitRoundTrips"));
    return { ...figures, statements, reads };
  }, session).finally(() => session.close());
}

function row(name: string, figures: Figures, aimed: boolean): string {
  const ratio = figures.p95 / figures.plainP95;
  const goal = aimed ? `; goal < ${GOAL_MS} ms) ${figures.p95 < GOAL_MS ? "ok" : "OVER"}` : ")";
  return (
    `${name.padEnd(16)} commit p95: ${figures.p95.toFixed(1).padStart(6)} ms (median ${figures.median.toFixed(1)}${goal}` +
    `   plain statements p95: ${figures.plainP95.toFixed(1).padStart(6)} ms   cost ${ratio.toFixed(2)}x (goal <= ${GOAL_RATIO}x) ${ratio <= GOAL_RATIO ? "ok" : "OVER"}` +
    `   per sale: ${figures.statements} statements (${figures.reads} reads), ${figures.roundTrips} bridge round trips`
  );
}

await ensureSeededDatabase();
connectStockLedger();

const rows: string[] = [];
let headline = 0;
if (process.env.DISPLAY) {
  const desktop = await inDesktopProgram();
  headline = desktop.p95;
  rows.push(row("desktop program", desktop, true));
} else {
  rows.push("desktop program  skipped: no display (bench/sale_commit/run brings one)");
}
rows.push(row("host rules", await underHostRules(), false));
const browser = await inBrowserEngine();
headline = Math.max(headline, browser.p95);
rows.push(row("browser engine", browser, true));
console.log(`${LINES}-line credit sale with a customer and loyalty, ${SALES} committed sales per engine on a copy of the seeded store database`);
for (const line of rows) console.log(line);
console.log(`sale_commit: ${headline.toFixed(1)} ms`);
