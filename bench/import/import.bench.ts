/**
 * A product import into the seeded store (bench/seed): a 10,000-row XLSX of 8,000 new products with
 * opening stock and 2,000 rows matching seeded products by barcode, on the browser engine (sql.js,
 * the image loaded as a page loads it) and under the host's SQL service rules (the Node stand-in
 * of the tests, one JSON round trip per statement, on a copy of the seed). Timed: reading and
 * mapping the file, then `importProductRows`; beside it the floor, the same product, batch and
 * movement rows (and the matched products' updates) through the record writes in one transaction,
 * rolled back. Aim: under 20 s in all on the browser engine; the import within 3x of the floor.
 * Run: scripts/bench import   (seeds build/bench/seed/kelvora.db first when missing)
 */
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import ExcelJS from "exceljs";
import { initDatabase, setActiveStoreId, setCurrentUser, type Tx } from "../../frontend/data/db";
import { insert, update } from "../../frontend/data/writes";
import { detectColumnMapping, mapRowToProduct, type ProductDraft } from "../../frontend/catalog/import-export/column-mapping";
import { importProductRows } from "../../frontend/catalog/import-export/import-products";
import { parseWorkbookSheet, readWorkbookFile } from "../../frontend/catalog/spreadsheets";
import { connectStockLedger } from "../../frontend/stock";
import { browserOn, ensureSeededDatabase, hostOn, type Setup } from "../lib/databases";
import { loadAverageLine } from "../lib/load";
import { timedAndRolledBack } from "../lib/rolled-back";
import { timed } from "../lib/timing";
import { DEFAULT_SEED_FILE, SEED_STORE_ID } from "../seed/seed.bench";

const NEW_ROWS = 8_000;
const MATCHED_ROWS = 2_000;
const GOAL_SECONDS = 20;
const GOAL_RATIO = 3;

async function buildWorkbook(): Promise<File> {
  const book = new ExcelJS.Workbook();
  const sheet = book.addWorksheet("Products");
  sheet.addRow(["Item Name", "Department", "Vendor", "Cost", "Price", "Qty", "Barcode"]);
  for (let n = 1; n <= NEW_ROWS; n++) {
    sheet.addRow([`imported item ${n}`, `imported dept ${n % 40}`, `vendor ${n % 25}`, 100 + (n % 50), 250 + (n % 90), 1 + (n % 30), 7700000000000 + n]);
  }
  // Seeded products carry barcodes 6150000000000 + their number.
  for (let n = 1; n <= MATCHED_ROWS; n++) sheet.addRow([`product ${n}`, "", "", "", 999, 5, 6150000000000 + n]);
  return new File([(await book.xlsx.writeBuffer()) as BlobPart], "products.xlsx");
}

async function readAndMap(file: File): Promise<ProductDraft[]> {
  const handle = await readWorkbookFile(file);
  const { headers, rows } = parseWorkbookSheet(handle, handle.sheetNames[0]);
  const mapping = detectColumnMapping(headers);
  return rows.map((row) => mapRowToProduct(row, mapping)).filter((draft): draft is ProductDraft => draft !== null);
}

/** The rows the import writes, written straight through the record writes. */
async function floorWrites(drafts: readonly ProductDraft[], tx: Tx): Promise<void> {
  const now = new Date().toISOString();
  for (const draft of drafts) {
    if (draft.barcode?.startsWith("615")) {
      await update("products", `prod-${Number(draft.barcode) - 6150000000000}`, { name: draft.name, selling_price: draft.sellingPrice }, { tx });
      continue;
    }
    const productId = await insert("products", { name: draft.name, selling_price: draft.sellingPrice, reorder_level: 10, barcode: draft.barcode, show_online: 1 }, { tx });
    const batchId = await insert("stock_batches", { product_id: productId, batch_number: "Opening Stock", quantity: 0, cost_price: draft.costPrice, is_active: 1 }, { tx });
    await insert(
      "stock_movements",
      { product_id: productId, stock_batch_id: batchId, movement_type: "purchase", quantity: draft.quantity, unit_cost: draft.costPrice, reference_type: "import", movement_date: now },
      { tx },
    );
  }
}

async function measure(name: string, setup: Setup, file: File) {
  const database = setup();
  try {
    await initDatabase();
    connectStockLedger();
    setActiveStoreId(SEED_STORE_ID);
    setCurrentUser({ id: "u-owner" });
    let drafts: ProductDraft[] = [];
    const readMs = await timed(async () => {
      drafts = await readAndMap(file);
    });
    const floorMs = await timedAndRolledBack(async () => {}, (_, tx) => floorWrites(drafts, tx));
    let created = 0;
    const importMs = await timed(async () => {
      created = (await importProductRows(drafts, () => {}, { performedBy: "u-owner" })).created;
    });
    if (created !== NEW_ROWS) throw new Error(`${name}: ${created} products created, expected ${NEW_ROWS}`);
    return { name, readMs, importMs, floorMs };
  } finally {
    database.cleanup();
  }
}

await ensureSeededDatabase();
const file = await buildWorkbook();
const hostCopy = path.join(fs.mkdtempSync(path.join(os.tmpdir(), "kelvora-import-bench-")), "kelvora.db");
fs.copyFileSync(DEFAULT_SEED_FILE, hostCopy);
const results = [];
try {
  results.push(await measure("browser engine", browserOn(DEFAULT_SEED_FILE), file));
  results.push(await measure("host rules", hostOn(hostCopy), file));
} finally {
  fs.rmSync(path.dirname(hostCopy), { recursive: true, force: true });
}

console.log(`${NEW_ROWS + MATCHED_ROWS} rows (${NEW_ROWS} new with opening stock, ${MATCHED_ROWS} matched by barcode) into the seeded store`);
for (const { name, readMs, importMs, floorMs } of results) {
  const ratio = importMs / floorMs;
  const total = (readMs + importMs) / 1000;
  console.log(
    `${name.padEnd(15)} read and map ${(readMs / 1000).toFixed(2)} s   importProductRows ${(importMs / 1000).toFixed(2)} s   floor ${(floorMs / 1000).toFixed(2)} s   ${ratio.toFixed(2)}x (goal <= ${GOAL_RATIO}x) ${ratio <= GOAL_RATIO ? "ok" : "OVER"}   total ${total.toFixed(2)} s`,
  );
}
console.log(loadAverageLine());
const browser = results[0];
const browserTotal = (browser.readMs + browser.importMs) / 1000;
console.log(`browser engine in all: ${browserTotal.toFixed(2)} s (goal < ${GOAL_SECONDS} s) ${browserTotal < GOAL_SECONDS ? "ok" : "OVER"}`);
console.log(`import: ${browserTotal.toFixed(2)} s`);
