// One till for the replication tests, over whichever engine the page runs on: the real sync run,
// PIN sign-in and sale commit, and the figures the tests compare between tills and the stand-in.
// The browser test page and the desktop harness both hand it to the test as `window.till`. Until
// the checkout screen hosts the sale, `sell` commits a cart of one line as its payment step does.
import { getCurrentUserId, initDatabase, query, setActiveStoreId } from "../../frontend/data/db";
import { getStoredActiveStoreId } from "../../frontend/foundation/storage/named-keys";
import { login } from "../../frontend/identity";
import { buildNewCartItem } from "../../frontend/pos/cart-lines";
import { commitSale } from "../../frontend/pos/sale-commit";
import { saleInput } from "../../frontend/pos/sale-input-fixture";
import { connectStockLedger } from "../../frontend/stock";
import { sync } from "../../frontend/sync/sync-run";
import { installSyncServices } from "../../frontend/sync/sync-services";

async function sell(productId: string, quantity: number): Promise<string> {
  const [product] = await query<{ id: string; name: string; selling_price: number }>("SELECT id, name, selling_price FROM products WHERE id = ?", [productId]);
  const [stock] = await query<{ units: number }>("SELECT COALESCE(SUM(quantity), 0) AS units FROM stock_batches WHERE product_id = ? AND _deleted = 0", [productId]);
  const line = buildNewCartItem({ id: product.id, name: product.name, unit_price: Number(product.selling_price), cost_price: 100, stock: Number(stock.units) }, { quantity });
  return commitSale(saleInput([line], { cashierId: getCurrentUserId() ?? "unknown" }));
}

export interface TillFacts {
  sales: string[];
  batchQuantity: number;
  movementSum: number;
  queued: number;
  openConflicts: number;
}

async function facts(batchId: string): Promise<TillFacts> {
  const count = async (sql: string) => Number((await query<{ n: number }>(sql))[0]?.n ?? NaN);
  const sales = await query<{ transaction_number: string }>("SELECT transaction_number FROM sales WHERE _deleted = 0 ORDER BY transaction_number");
  const [batch] = await query<{ quantity: number }>("SELECT quantity FROM stock_batches WHERE id = ?", [batchId]);
  const [log] = await query<{ total: number }>("SELECT COALESCE(SUM(quantity), 0) AS total FROM stock_movements WHERE stock_batch_id = ? AND _deleted = 0", [batchId]);
  return {
    sales: sales.map((row) => row.transaction_number),
    batchQuantity: Number(batch?.quantity ?? NaN),
    movementSum: Number(log?.total ?? NaN),
    queued: await count("SELECT COUNT(*) AS n FROM _sync_queue WHERE table_name <> 'feedback'"),
    openConflicts: await count("SELECT COUNT(*) AS n FROM _sync_conflicts WHERE resolved_at IS NULL"),
  };
}

/** Opens the database for the stored store and installs what the frame would; answers the till. */
export function openTill() {
  connectStockLedger();
  installSyncServices();
  return {
    sync,
    signIn: login,
    sell,
    facts,
    deviceId: () => localStorage.getItem("kelvo_device_id"),
    queued: () => query<{ table_name: string; record_id: string }>("SELECT table_name, record_id FROM _sync_queue WHERE table_name <> 'feedback'"),
    ready: initDatabase().then(
      () => {
        setActiveStoreId(getStoredActiveStoreId());
        return "open";
      },
      (error: unknown) => `failed: ${String(error)}`,
    ),
  };
}

export type TillHarness = ReturnType<typeof openTill>;

declare global {
  interface Window {
    till: TillHarness;
  }
}
