/**
 * The count sheet for 10,000 products on the host engine's Node stand-in and the browser engine:
 * building the sheet from the catalog rows, one count reaching its row (shown at once, then with
 * the stock read that fixes its baseline), a lens search, and one draft save beside one plain
 * INSERT OR REPLACE of the same JSON text. Aims: a count reaches its row in under 16 ms; the draft
 * save within 3x of the plain write.
 * Run: scripts/bench count_sheet
 */
import { execute, initDatabase, setActiveStoreId } from "../../frontend/data/db";
import { insert } from "../../frontend/data/writes";
import { flushStockAuditDraftSaves, useStockAuditDraftStore } from "../../frontend/stock/audit-drafts";
import { applyOptimisticCount, buildAuditSheetRows, createCountSequencer, recordCountEntry, searchAuditItems, type AuditCatalogProduct } from "../../frontend/stock/audit-rows";
import { getProductStockQuantity } from "../../frontend/stock/batches";
import { connectStockLedger } from "../../frontend/stock/index";
import { newDatabase } from "../lib/databases";
import { fastestOf, timed } from "../lib/timing";

const PRODUCTS = 10_000;
const ROUNDS = 5;
const COUNT_GOAL_MS = 16;
const SAVE_RATIO_GOAL = 3;
const STORE_ID = "store-bench";

const CATEGORIES = ["Antibiotics", "Analgesics", "Vitamins", "Syrups", "Crème & Co."];
const catalog: AuditCatalogProduct[] = Array.from({ length: PRODUCTS }, (_, n) => ({
  id: `p-${String(n).padStart(5, "0")}`,
  name: `product ${n} ${["amoxil", "panadol", "vitamin c", "cough syrup", "ibuprofen"][n % 5]}`,
  barcode: n % 3 === 0 ? null : `BC${n}`,
  category_name: CATEGORIES[n % CATEGORIES.length],
  stock_quantity: n % 50,
  cost_price: 100 + (n % 7),
  selling_price: 250 + (n % 11),
  last_audited_at: n % 4 === 0 ? "2026-11-01T10:00:00Z" : null,
}));

const verdict = (ok: boolean) => (ok ? "ok" : "OVER");
const lines: string[] = [];
let headline = 0;

for (const engine of ["host", "browser"] as const) {
  const database = newDatabase(engine)();
  try {
    await initDatabase();
    connectStockLedger();
    await execute("INSERT INTO stores (id, name) VALUES (?, ?)", [STORE_ID, "Bench"]);
    setActiveStoreId(STORE_ID);
    // The counted product has real stock, so the count's stock read is a real one.
    const counted = catalog[4321].id;
    await insert("products", { id: counted, name: catalog[4321].name, selling_price: 250 });
    const batch = await insert("stock_batches", { product_id: counted, batch_number: "B-1", quantity: 0, cost_price: 100, is_active: 1 });
    await insert("stock_movements", { stock_batch_id: batch, product_id: counted, movement_type: "purchase", quantity: 21, unit_cost: 100, total_cost: 2100, reference_type: "purchase_order" });

    const build = await fastestOf(ROUNDS, () => timed(async () => buildAuditSheetRows(catalog)));
    useStockAuditDraftStore.setState({ drafts: {}, items: buildAuditSheetRows(catalog), activeStoreId: STORE_ID, loadedStoreId: STORE_ID });
    const { setItems } = useStockAuditDraftStore.getState();
    const shown = await fastestOf(ROUNDS, () =>
      timed(async () => setItems((rows) => rows.map((row) => (row.id === counted ? applyOptimisticCount(row, 7, new Date().toISOString()) : row)))),
    );
    const sequencer = createCountSequencer();
    const withBaseline = await fastestOf(ROUNDS, () =>
      timed(() => recordCountEntry(sequencer, counted, 8, { readStock: (id) => getProductStockQuantity(id), update: setItems })),
    );
    const search = await fastestOf(ROUNDS, () => timed(async () => searchAuditItems(useStockAuditDraftStore.getState().items, "amoxil 43")));

    const save = await fastestOf(ROUNDS, () =>
      timed(async () => {
        setItems((rows) => rows);
        await flushStockAuditDraftSaves();
      }),
    );
    const json = JSON.stringify(useStockAuditDraftStore.getState().items);
    const plain = await fastestOf(ROUNDS, () =>
      timed(() => execute("INSERT OR REPLACE INTO stock_audit_drafts (store_id, user_id, items_json, updated_at) VALUES (?, NULL, ?, ?)", ["plain", json, new Date().toISOString()])),
    );
    const ratio = save / plain;
    lines.push(
      `${engine.padEnd(8)} build sheet ${build.toFixed(1).padStart(7)} ms   count shown ${shown.toFixed(2).padStart(6)} ms, with its stock read ${withBaseline.toFixed(2).padStart(6)} ms (goal < ${COUNT_GOAL_MS} ms) ${verdict(withBaseline < COUNT_GOAL_MS)}   lens search ${search.toFixed(1).padStart(6)} ms   draft save ${save.toFixed(1).padStart(6)} ms vs plain INSERT OR REPLACE ${plain.toFixed(1).padStart(6)} ms = ${ratio.toFixed(2)}x (goal <= ${SAVE_RATIO_GOAL}x) ${verdict(ratio <= SAVE_RATIO_GOAL)}`,
    );
    headline = Math.max(headline, withBaseline);
  } finally {
    setActiveStoreId(null);
    database.cleanup();
  }
}
console.log(`${PRODUCTS.toLocaleString("en")} products; best of ${ROUNDS}; draft JSON ${(JSON.stringify(buildAuditSheetRows(catalog)).length / 1e6).toFixed(1)} MB`);
for (const text of lines) console.log(text);
console.log(`count_sheet: ${headline.toFixed(2)} ms`);
