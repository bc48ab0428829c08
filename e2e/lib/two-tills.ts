// The business both replication tests start from, seeded in the cloud stand-in: a store, a cashier
// (a "Sales Staff / Cashier") with PIN 1357, product P and batch X holding 10. A till stores only the owner's token, the API
// address and the store before its first load.
import bcrypt from "bcryptjs";
import type { DevCloud } from "../../devcloud/server";
import type { TillFacts } from "./till-harness";

export const PRODUCT = "p-paracetamol";
export const BATCH = "b-x";
export const OPENING_UNITS = 10;
export const CASHIER = { username: "bola", pin: "1357" };

let businesses = 0;

export function seedBusiness(cloud: DevCloud) {
  businesses += 1;
  const n = businesses;
  const { user, store } = cloud.test.seedAccount({ email: `owner${n}@two-tills.test`, password: "correct horse", store_name: `Shop ${n}` });
  const at = "2026-03-01T08:00:00.000Z";
  cloud.test.seedSyncRecords(store.id, "users", [
    { id: `cashier-${n}`, username: CASHIER.username, first_name: "Bola", pin: bcrypt.hashSync(CASHIER.pin, 10), role: "sales_staff", store_id: store.id, is_active: 1 },
  ]);
  cloud.test.seedSyncRecords(store.id, "products", [{ id: PRODUCT, name: "paracetamol", selling_price: 100, store_id: store.id, is_active: 1 }]);
  cloud.test.seedSyncRecords(store.id, "stock_batches", [
    { id: BATCH, product_id: PRODUCT, batch_number: "X", expiry_date: "2031-01-01", cost_price: 60, is_active: 1, store_id: store.id, created_at: at },
  ]);
  cloud.test.seedSyncRecords(store.id, "stock_movements", [
    { id: `m-open-${n}`, stock_batch_id: BATCH, product_id: PRODUCT, movement_type: "purchase", quantity: OPENING_UNITS, store_id: store.id, movement_date: at, created_at: at },
  ]);
  const token = cloud.test.issueToken(user.id).token;
  return {
    store,
    /** What a till stores before its first load. */
    storage: { kelvo_api_url: cloud.apiUrl, auth_token: token, auth_token_issued_at: String(Date.now()), kelvo_active_store_id: store.id },
  };
}

export type Business = ReturnType<typeof seedBusiness>;

/** What every till must show once both have synced: each sale once, X at 10 less the units sold. */
export function agreedFacts(sold: { numbers: string[]; units: number }): TillFacts {
  const left = OPENING_UNITS - sold.units;
  return { sales: [...sold.numbers].sort(), batchQuantity: left, movementSum: left, queued: 0, openConflicts: 0 };
}

/** The store's live sales in the stand-in, by transaction number. */
export function cloudSales(cloud: DevCloud, storeId: string): string[] {
  return cloud.test
    .syncRecords(storeId, "sales")
    .filter((record) => !record.deleted)
    .map((record) => String(record.data.transaction_number))
    .sort();
}
