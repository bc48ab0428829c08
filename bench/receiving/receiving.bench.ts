/**
 * Cost of receiving a delivery and of the order editor's product list, on the host's SQL service
 * rules (the Node stand-in, one JSON round trip per statement) and on the browser engine (sql.js),
 * each over a new database.
 * - A 200-line order of which 20 products each owe stock to 5 sales, received in full through
 *   `receivePurchaseOrder` (batches, purchase movements, settlements, re-costed sale lines, lines,
 *   status, each with its queue and audit rows), beside the same rows written as plain statements.
 *   Aim: within 3x of the plain rows, under 2 s on the browser engine.
 * - `getActiveProductsForPO` over 20,000 products with 5 batches each, beside one hand-written
 *   GROUP BY giving the same columns. Aim: within 2x of it, under 400 ms on the browser engine.
 * Run: scripts/bench receiving
 */
import { initDatabase, query, setActiveStoreId, setCurrentUser, transaction } from "../../frontend/data/db";
import { getActiveProductsForPO } from "../../frontend/procurement/purchase-order-reads";
import { receivePurchaseOrder } from "../../frontend/procurement/receiving";
import { connectStockLedger } from "../../frontend/stock";
import { newDatabase } from "../lib/databases";
import { CATALOG_PRODUCTS, HAND_WRITTEN_PRODUCTS_SQL, layDownCatalog, layDownOrder, LINES, OWING_PRODUCTS, plainReceipt, SALES_PER_PRODUCT, STORE_ID, USER_ID } from "./work";
import { fastestOf, timed } from "../lib/timing";

const ROUNDS = 5;
const RECEIPT_RATIO = 3;
const RECEIPT_BROWSER_MS = 2000;
const LIST_RATIO = 2;
const LIST_BROWSER_MS = 400;

const best = (work: () => Promise<number>) => fastestOf(ROUNDS, work);

const verdict = (ok: boolean) => (ok ? "ok" : "OVER");

connectStockLedger();
const lines: string[] = [];
let headline = NaN;
for (const engine of ["host", "browser"] as const) {
  const database = newDatabase(engine)();
  try {
    await initDatabase();
    setActiveStoreId(STORE_ID);
    setCurrentUser({ id: USER_ID });
    // Every round receives an order of its own, laid down beforehand and left in place.
    const receipt = await best(async () => {
      const order = await transaction(layDownOrder);
      return timed(() => receivePurchaseOrder(order.orderId));
    });
    const floor = await best(async () => {
      const order = await transaction(layDownOrder);
      return timed(() => transaction((tx) => plainReceipt(order, tx)));
    });
    const ratio = receipt / floor;
    const receiptGoal = engine === "browser" ? ` (goal < ${RECEIPT_BROWSER_MS} ms) ${verdict(receipt < RECEIPT_BROWSER_MS)}` : "";
    lines.push(
      `${engine.padEnd(8)} receipt: ${receipt.toFixed(1).padStart(8)} ms${receiptGoal}   plain statements: ${floor.toFixed(1).padStart(8)} ms   cost ${ratio.toFixed(2)}x (goal <= ${RECEIPT_RATIO}x) ${verdict(ratio <= RECEIPT_RATIO)}`,
    );

    await transaction(layDownCatalog);
    await query("ANALYZE");
    const list = await best(() => timed(getActiveProductsForPO));
    const grouped = await best(() => timed(() => query(HAND_WRITTEN_PRODUCTS_SQL, [STORE_ID])));
    const listRatio = list / grouped;
    const listGoal = engine === "browser" ? ` (goal < ${LIST_BROWSER_MS} ms) ${verdict(list < LIST_BROWSER_MS)}` : "";
    lines.push(
      `${engine.padEnd(8)} products for an order: ${list.toFixed(1).padStart(8)} ms${listGoal}   one GROUP BY: ${grouped.toFixed(1).padStart(8)} ms   cost ${listRatio.toFixed(2)}x (goal <= ${LIST_RATIO}x) ${verdict(listRatio <= LIST_RATIO)}`,
    );
    if (engine === "browser") headline = receipt;
  } finally {
    database.cleanup();
  }
}
console.log(`${LINES}-line order, ${OWING_PRODUCTS} products owing stock to ${SALES_PER_PRODUCT} sales each; ${CATALOG_PRODUCTS} products with 5 batches each; best of ${ROUNDS}`);
for (const line of lines) console.log(line);
console.log(`receiving: ${headline.toFixed(1)} ms`);
