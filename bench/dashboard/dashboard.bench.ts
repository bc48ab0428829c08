/**
 * The home dashboard's overview over a copy of the seeded store (bench/seed) with sales and returns
 * added for its today and yesterday, on the host engine and the browser engine side by side; beside
 * each, the floor: the same twelve statements sent plainly together on the same engine. Then the
 * activity log's first page with its count over 200,000 audit rows. Aims: the overview under 500 ms
 * under the host and 1 s in the browser engine, within 1.5x of the floor; the log page under 300 ms
 * under the host.
 *
 * Run: scripts/bench dashboard   (seeds build/bench/seed/kelvora.db first when missing)
 */
import { copyFileSync, mkdirSync } from "node:fs";
import path from "node:path";
import Database from "better-sqlite3";
import { getActivityLog } from "../../frontend/dashboards/activity-log/activity-log-reads";
import { getDashboardOverviewData } from "../../frontend/dashboards/overview-data";
import { query } from "../../frontend/data/db";
import { getLocalTodayDate } from "../../frontend/foundation/format/dates";
import { browserOn, ensureSeededDatabase, hostOn, openedAs, type Setup } from "../lib/databases";
import { medianOf } from "../lib/timing";
import { newRecorder, recordingInvoke, type Statement } from "../sale_commit/measure";
import { DEFAULT_SEED_FILE, SEED_STORE_ID } from "../seed/seed.bench";

const RUNS = 5;
const SALES_PER_DAY = 300;
const RETURNS_PER_DAY = 30;
const AUDIT_ROWS = 200_000;
const AIM_MS = { host: 500, browser: 1000, log: 300 };
const AIM_RATIO = 1.5;
const OWNER = { id: "u-owner" };
const COPY = path.resolve(import.meta.dirname, "../../build/bench/dashboard/kelvora.db");

/** The local day `daysAgo` before today, as YYYY-MM-DD, and an instant at `hour` on it. */
function localDay(daysAgo: number, hour: number): { day: string; at: (second: number) => string } {
  const date = new Date();
  date.setDate(date.getDate() - daysAgo);
  date.setHours(hour, 0, 0, 0);
  const day = `${date.getFullYear()}-${String(date.getMonth() + 1).padStart(2, "0")}-${String(date.getDate()).padStart(2, "0")}`;
  return { day, at: (second) => new Date(date.getTime() + second * 1000).toISOString() };
}

/** The seed's copy with the two days' sales and returns and the audit rows the log reads. */
function prepareCopy(): void {
  mkdirSync(path.dirname(COPY), { recursive: true });
  copyFileSync(DEFAULT_SEED_FILE, COPY);
  const db = new Database(COPY);
  db.transaction(() => {
    for (const daysAgo of [0, 1]) {
      const { day, at } = localDay(daysAgo, 8);
      db.exec("DROP TABLE IF EXISTS temp.picked");
      db.prepare("CREATE TEMP TABLE picked AS SELECT * FROM sales WHERE _deleted = 0 ORDER BY rowid LIMIT ? OFFSET ?").run(SALES_PER_DAY, daysAgo * SALES_PER_DAY);
      const ids = db.prepare("SELECT rowid FROM temp.picked").pluck().all() as number[];
      const stamp = db.prepare("UPDATE temp.picked SET id = ?, transaction_number = ?, transaction_date = ?, created_at = ?, updated_at = ? WHERE rowid = ?");
      ids.forEach((rowid, index) => {
        const when = at(index * 60);
        stamp.run(`bench-sale-${day}-${index}`, `BENCH-${day}-${index}`, when, when, when, rowid);
      });
      db.exec("INSERT INTO sales SELECT * FROM temp.picked");
      const refund = db.prepare(
        "INSERT INTO returns (id, sale_id, user_id, reason, total_refunded, created_at, updated_at) VALUES (?, ?, 'u-owner', 'Damaged', 500, ?, ?)",
      );
      for (let index = 0; index < RETURNS_PER_DAY; index++) {
        const when = at(index * 600 + 30);
        refund.run(`bench-return-${day}-${index}`, `bench-sale-${day}-${index * 10}`, when, when);
      }
    }
    const present = db.prepare("SELECT COUNT(*) FROM audit_logs").pluck().get() as number;
    const audit = db.prepare(
      `INSERT INTO audit_logs (id, user_id, store_id, action, table_name, record_id, details, correlation_id, created_at, updated_at)
       VALUES (?, 'u-owner', ?, ?, ?, ?, '{"total_amount":2500}', ?, ?, ?)`,
    );
    const { at } = localDay(30, 0);
    for (let index = present; index < AUDIT_ROWS; index++) {
      const when = at(index * 12);
      const table = index % 3 === 0 ? "sales" : "stock_movements";
      audit.run(`bench-audit-${index}`, SEED_STORE_ID, index % 3 === 0 ? "INSERT" : "UPDATE", table, `rec-${index}`, `corr-${Math.floor(index / 3)}`, when, when);
    }
  })();
  db.close();
}



/** The statements the overview sends, noted once through the host. */
async function overviewStatements(): Promise<Statement[]> {
  const recorder = newRecorder();
  return openedAs(hostOn(COPY, (invoke) => recordingInvoke(recorder, invoke)), SEED_STORE_ID, OWNER.id, async () => {
    recorder.recording = true;
    await getDashboardOverviewData(null, getLocalTodayDate());
    recorder.recording = false;
    const reads = recorder.statements.filter((statement) => statement.read);
    if (reads.length !== 12) throw new Error(`the overview sent ${reads.length} reads`);
    return reads;
  });
}

interface EngineFigures {
  overview: number;
  floor: number;
  log?: number;
}

async function engineFigures(setup: Setup, statements: Statement[], withLog: boolean): Promise<EngineFigures> {
  return openedAs(setup, SEED_STORE_ID, OWNER.id, async () => {
    const today = getLocalTodayDate();
    const first = await getDashboardOverviewData(null, today);
    if (first.salesToday.count < SALES_PER_DAY || first.refundsYesterday.total <= 0) throw new Error("the copy's two days are missing");
    const overview = await medianOf(RUNS, () => getDashboardOverviewData(null, today));
    const floor = await medianOf(RUNS, () => Promise.all(statements.map((statement) => query(statement.sql, statement.params))));
    if (!withLog) return { overview, floor };
    const page = await getActivityLog({ page: 1, pageSize: 50 });
    if (page.total < AUDIT_ROWS || page.rows.length !== 50) throw new Error(`the log page read ${page.rows.length} of ${page.total}`);
    return { overview, floor, log: await medianOf(RUNS, () => getActivityLog({ page: 1, pageSize: 50 })) };
  });
}

await ensureSeededDatabase();
prepareCopy();
const statements = await overviewStatements();
const host = await engineFigures(hostOn(COPY), statements, true);
const browser = await engineFigures(browserOn(COPY), statements, false);
console.log(`dashboard overview over the seeded store with ${SALES_PER_DAY} sales today and yesterday, median of ${RUNS} runs`);
console.log(`${"engine".padEnd(10)}${"overview ms".padStart(13)}${"floor ms".padStart(10)}${"ratio".padStart(8)}${"aim ms".padStart(8)}`);
for (const [name, figures, aim] of [["host", host, AIM_MS.host], ["browser", browser, AIM_MS.browser]] as const) {
  const ratio = figures.overview / figures.floor;
  console.log(`${name.padEnd(10)}${figures.overview.toFixed(1).padStart(13)}${figures.floor.toFixed(1).padStart(10)}${ratio.toFixed(2).padStart(8)}${String(aim).padStart(8)}`);
}
console.log(`aim: within ${AIM_RATIO}x of the floor`);
console.log(`activity log, first page and count over ${AUDIT_ROWS.toLocaleString("en")} audit rows (host): ${host.log!.toFixed(1)} ms (aim under ${AIM_MS.log} ms)`);
console.log(`dashboard: ${host.overview.toFixed(1)} ms`);
