/**
 * The six reports over the last year of a copy of the seeded store (bench/seed) that also holds
 * expenses (plain, spread and spot-sourcing), returns with their restocking movements and stock
 * written off, on the host engine and the browser engine side by side; beside each, the floor: the
 * report's own statements sent plainly on the same engine. Aims: within 2x of the floor, under
 * 2 s under the host and 5 s in the browser engine. Then the sales report as a PDF (its newest
 * `--pdf-rows` rows, 20,000 unless told: the whole year's 186,000 rows run past Node's 4 GB heap),
 * laid out as the PDF worker lays it out, beside jspdf writing the same cells without table layout
 * (aims: under 5 s and within 3x), and a sales PDF of as many rows from the real Report Center in
 * chromium with the longest main-thread task while the worker renders it (aim: none over 200 ms).
 *
 * Run: scripts/bench reports [--no-pdf] [--pdf-rows N]   (seeds build/bench/seed/kelvora.db first when missing)
 */
import { copyFileSync, mkdirSync, rmSync } from "node:fs";
import path from "node:path";
import Database from "better-sqlite3";
import { format, subDays } from "date-fns";
import { jsPDF } from "jspdf";
import { query } from "../../frontend/data/db";
import { renderReportPdf } from "../../frontend/reports/pdf/report-pdf-document";
import { toQueryRange } from "../../frontend/reports/expense-spread";
import { buildReportPdfInput, getReportRows } from "../../frontend/reports/report-export";
import type { ReportRow } from "../../frontend/reports/report-queries";
import { getReportHeaders, reportList, type ReportId } from "../../frontend/reports/report-registry";
import { browserOn, ensureSeededDatabase, hostOn, openedAs, type Setup } from "../lib/databases";
import { medianOf, timed } from "../lib/timing";
import { newRecorder, recordingInvoke, type Statement } from "../sale_commit/measure";
import { DEFAULT_SEED_FILE, SEED_STORE_ID } from "../seed/seed.bench";
import { salesPdfInChromium } from "./pdf-in-chromium";

const RUNS = 3;
const AIM = { host: 2000, browser: 5000, ratio: 2, pdf: 5000, pdfRatio: 3, mainThreadTask: 200 };
const rowsArgument = process.argv.indexOf("--pdf-rows");
/** Rows of the PDFs: a month and more of the seed's trade unless told. */
const PDF_ROWS = rowsArgument > 0 ? Number(process.argv[rowsArgument + 1]) : 20_000;
const COPY = path.resolve(import.meta.dirname, "../../build/bench/reports/kelvora.db");
const RANGE = toQueryRange({ from: format(subDays(new Date(), 365), "yyyy-MM-dd"), to: format(new Date(), "yyyy-MM-dd") }) as { from: string; to: string };

/** The seed's copy with a year of expenses, 2,000 returns (half restocked by movements) and 1,000 write-offs. */
function prepareCopy(): void {
  mkdirSync(path.dirname(COPY), { recursive: true });
  for (const suffix of ["", "-wal", "-shm"]) rmSync(COPY + suffix, { force: true });
  copyFileSync(DEFAULT_SEED_FILE, COPY);
  const db = new Database(COPY);
  const store = SEED_STORE_ID;
  db.transaction(() => {
    const expense = db.prepare(
      `INSERT INTO expenses (id, user_id, category, description, amount, date, payment_method, covers_months, store_id, created_at, updated_at, _deleted)
       VALUES (?, 'u-owner', ?, ?, ?, ?, 'cash', ?, ?, ?, ?, 0)`,
    );
    for (let month = 0; month < 13; month++) {
      const day = format(subDays(new Date(), month * 30), "yyyy-MM-dd");
      const at = `${day}T09:00:00.000Z`;
      expense.run(`bx-rent-${month}`, "Rent", "Quarter rent", 90000, day, 3, store, at, at);
      for (let bill = 0; bill < 15; bill++) expense.run(`bx-${month}-${bill}`, bill % 5 === 0 ? "Stock Sourcing" : "Utilities", `Bill ${bill}`, 1000 + bill * 10, day, null, store, at, at);
    }
    db.exec(`
      INSERT INTO returns (id, sale_id, user_id, reason, total_refunded, store_id, created_at, updated_at, _deleted)
        SELECT 'br-' || s.id, s.id, 'u-owner', 'Damaged', 1000, s.store_id,
               strftime('%Y-%m-%dT%H:%M:%fZ', s.transaction_date, '+1 day'), s.transaction_date, 0
          FROM sales s WHERE s.transaction_date >= '${RANGE.from}' AND s.rowid % 100 = 0 LIMIT 2000;
      INSERT INTO return_items (id, return_id, product_id, quantity, unit_price, subtotal, store_id, created_at, updated_at, _deleted)
        SELECT 'bri-' || r.id, r.id, (SELECT si.product_id FROM sale_items si WHERE si.sale_id = r.sale_id LIMIT 1), 1, 1000, 1000,
               r.store_id, r.created_at, r.created_at, 0
          FROM returns r WHERE r.id LIKE 'br-%';
      INSERT INTO stock_movements (id, stock_batch_id, product_id, movement_type, quantity, unit_cost, total_cost, reference_id, reference_type,
                                   reason, performed_by, movement_date, store_id, created_at, updated_at, _deleted)
        SELECT 'bmv-' || ri.id, NULL, ri.product_id, 'return', 1, 600, 600, ri.return_id, 'return', 'Customer return', 'u-owner',
               ri.created_at, ri.store_id, ri.created_at, ri.created_at, 0
          FROM return_items ri WHERE ri.id LIKE 'bri-%' AND ri.rowid % 2 = 0;
      INSERT INTO stock_movements (id, stock_batch_id, product_id, movement_type, quantity, unit_cost, total_cost, reason, performed_by,
                                   movement_date, store_id, created_at, updated_at, _deleted)
        SELECT 'bwo-' || b.id, b.id, b.product_id, 'adjustment', -2, b.cost_price, 2 * b.cost_price, 'Damage — broken in transit', 'u-owner',
               strftime('%Y-%m-%dT10:00:00.000Z', 'now', '-' || (b.rowid % 360) || ' days'), b.store_id,
               strftime('%Y-%m-%dT10:00:00.000Z', 'now', '-' || (b.rowid % 360) || ' days'),
               strftime('%Y-%m-%dT10:00:00.000Z', 'now', '-' || (b.rowid % 360) || ' days'), 0
          FROM stock_batches b WHERE b.rowid % 300 = 0;
    `);
  })();
  db.pragma("wal_checkpoint(TRUNCATE)");
  db.close();
}



const rowsOf = (id: ReportId) => getReportRows(id, RANGE.from, RANGE.to, {}, true);

/** Each report's reads, noted once through the host, and the year's sales rows for the PDF. */
async function reportStatements(): Promise<{ statements: Map<ReportId, Statement[]>; sales: ReportRow[] }> {
  const recorder = newRecorder();
  return openedAs(hostOn(COPY, (invoke) => recordingInvoke(recorder, invoke)), SEED_STORE_ID, "u-owner", async () => {
    const statements = new Map<ReportId, Statement[]>();
    let sales: ReportRow[] = [];
    for (const { id } of reportList) {
      recorder.statements = [];
      recorder.recording = true;
      const rows = await rowsOf(id);
      recorder.recording = false;
      if (rows.length === 0) throw new Error(`the ${id} report has no rows`);
      if (id === "sales") sales = rows;
      statements.set(id, recorder.statements.filter((statement) => statement.read));
    }
    return { statements, sales };
  });
}

type Figures = Map<ReportId, { rows: number; report: number; floor: number }>;

async function engineFigures(setup: Setup, statements: Map<ReportId, Statement[]>): Promise<Figures> {
  return openedAs(setup, SEED_STORE_ID, "u-owner", async () => {
    const figures: Figures = new Map();
    for (const { id } of reportList) {
      const rows = (await rowsOf(id)).length;
      const report = await medianOf(RUNS, () => rowsOf(id));
      const reads = statements.get(id)!;
      const floor = await medianOf(RUNS, () => Promise.all(reads.map((statement) => query(statement.sql, statement.params))));
      figures.set(id, { rows, report, floor });
    }
    return figures;
  });
}

/** jspdf writing every cell at its place, paging by hand: the PDF without table layout. */
function plainCells(headers: string[], rows: ReportRow[]): Blob {
  const doc = new jsPDF({ unit: "pt", format: "a4", orientation: "landscape" });
  doc.setFont("helvetica", "normal");
  doc.setFontSize(9);
  const width = (doc.internal.pageSize.getWidth() - 64) / headers.length;
  let y = 48;
  for (const row of rows) {
    if (y > doc.internal.pageSize.getHeight() - 48) {
      doc.addPage();
      y = 48;
    }
    headers.forEach((header, index) => doc.text(String(row[header] ?? ""), 32 + index * width, y));
    y += 21;
  }
  return doc.output("blob");
}

async function pdfFigures(sales: ReportRow[]): Promise<{ rows: number; layout: number; plain: number }> {
  const input = { ...buildReportPdfInput("sales", sales, RANGE, {}, "Benchmark Pharmacy"), generatedAt: "1 Dec 2026, 9:00 AM" };
  const layout = await timed(async () => renderReportPdf(input));
  const plain = await timed(async () => plainCells(getReportHeaders("sales"), sales));
  return { rows: sales.length, layout, plain };
}

await ensureSeededDatabase();
prepareCopy();
const { statements, sales } = await reportStatements();
const host = await engineFigures(hostOn(COPY), statements);
const browser = await engineFigures(browserOn(COPY), statements);

console.log(`reports over the last year of the seeded store (${RANGE.from} to ${RANGE.to}), median of ${RUNS} runs`);
console.log(`${"report".padEnd(14)}${"rows".padStart(9)}${"host ms".padStart(10)}${"floor".padStart(9)}${"ratio".padStart(7)}${"browser ms".padStart(12)}${"floor".padStart(9)}${"ratio".padStart(7)}`);
let slowestHost = 0;
for (const { id } of reportList) {
  const h = host.get(id)!;
  const b = browser.get(id)!;
  slowestHost = Math.max(slowestHost, h.report);
  console.log(
    `${id.padEnd(14)}${String(h.rows).padStart(9)}${h.report.toFixed(0).padStart(10)}${h.floor.toFixed(0).padStart(9)}${(h.report / h.floor).toFixed(2).padStart(7)}` +
      `${b.report.toFixed(0).padStart(12)}${b.floor.toFixed(0).padStart(9)}${(b.report / b.floor).toFixed(2).padStart(7)}`,
  );
}
console.log(`aims: within ${AIM.ratio}x of the floor, under ${AIM.host} ms under the host and ${AIM.browser} ms in the browser engine`);
if (!process.argv.includes("--no-pdf")) {
  const pdf = await pdfFigures(sales.slice(0, PDF_ROWS));
  console.log(
  `sales report PDF of ${pdf.rows.toLocaleString("en")} rows: table layout ${pdf.layout.toFixed(0)} ms, plain cells ${pdf.plain.toFixed(0)} ms, ratio ${(pdf.layout / pdf.plain).toFixed(2)} (aims: under ${AIM.pdf} ms, within ${AIM.pdfRatio}x)`,
  );
  const page = await salesPdfInChromium(PDF_ROWS);
  console.log(
    `sales report PDF of ${page.rows.toLocaleString("en")} rows in chromium: ${page.ms} ms to the file, ${page.fromWorker ? "from the worker" : "rendered on the page"}, longest main-thread task ${page.longestTaskMs.toFixed(0)} ms (aim: under ${AIM.mainThreadTask} ms)`,
  );
}
console.log(`reports: ${slowestHost.toFixed(0)} ms`);
