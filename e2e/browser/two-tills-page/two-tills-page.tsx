// Test-only page of one till for the replication tests: the real sync run, PIN sign-in and sale
// commit over the browser engine, handed to the test through `window.till`. The test stores the
// API address, the token and the active store before the page loads. Until the checkout screen
// hosts the sale, `sell` commits a cart of one line the way its payment step does.
import { createRoot } from "react-dom/client";
import { getCurrentUserId, initDatabase, query, setActiveStoreId } from "../../../frontend/data/db";
import { Toaster } from "../../../frontend/foundation/frame/toaster";
import { getStoredActiveStoreId } from "../../../frontend/foundation/storage/named-keys";
import { login } from "../../../frontend/identity";
import { buildNewCartItem } from "../../../frontend/pos/cart-lines";
import { commitSale } from "../../../frontend/pos/sale-commit";
import { saleInput } from "../../../frontend/pos/sale-input-fixture";
import { connectStockLedger } from "../../../frontend/stock";
import { sync } from "../../../frontend/sync/sync-run";
import { installSyncServices } from "../../../frontend/sync/sync-services";

connectStockLedger();
installSyncServices();

async function sell(productId: string, quantity: number): Promise<string> {
  const [product] = await query<{ id: string; name: string; selling_price: number }>("SELECT id, name, selling_price FROM products WHERE id = ?", [productId]);
  const [stock] = await query<{ units: number }>("SELECT COALESCE(SUM(quantity), 0) AS units FROM stock_batches WHERE product_id = ? AND _deleted = 0", [productId]);
  const line = buildNewCartItem({ id: product.id, name: product.name, unit_price: Number(product.selling_price), cost_price: 100, stock: Number(stock.units) }, { quantity });
  return commitSale(saleInput([line], { cashierId: getCurrentUserId() ?? "unknown" }));
}

/** What the replication tests compare between the tills and the stand-in. */
async function facts(batchId: string) {
  const sales = await query<{ transaction_number: string }>("SELECT transaction_number FROM sales WHERE _deleted = 0 ORDER BY transaction_number");
  const [batch] = await query<{ quantity: number }>("SELECT quantity FROM stock_batches WHERE id = ?", [batchId]);
  const [log] = await query<{ total: number }>("SELECT COALESCE(SUM(quantity), 0) AS total FROM stock_movements WHERE stock_batch_id = ? AND _deleted = 0", [batchId]);
  const [queue] = await query<{ n: number }>("SELECT COUNT(*) AS n FROM _sync_queue WHERE table_name <> 'feedback'");
  return {
    sales: sales.map((row) => row.transaction_number),
    batchQuantity: Number(batch?.quantity ?? NaN),
    movementSum: Number(log?.total ?? NaN),
    queued: Number(queue?.n ?? NaN),
    openConflicts: Number((await query<{ n: number }>("SELECT COUNT(*) AS n FROM _sync_conflicts WHERE resolved_at IS NULL"))[0]?.n ?? NaN),
  };
}

const till = {
  sync,
  signIn: login,
  sell,
  facts,
  deviceId: () => localStorage.getItem("kelvo_device_id"),
  ready: initDatabase().then(
    () => {
      setActiveStoreId(getStoredActiveStoreId());
      return "open";
    },
    (error: unknown) => `failed: ${String(error)}`,
  ),
};

declare global {
  interface Window {
    till: typeof till;
  }
}
window.till = till;

createRoot(document.getElementById("root")!).render(
  <>
    <main className="p-6">
      <h1 className="text-xl font-semibold">Till</h1>
    </main>
    <Toaster />
  </>,
);
