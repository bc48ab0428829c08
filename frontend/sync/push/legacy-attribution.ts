/**
 * Products created before records carried a store, on a device holding several stores: the store
 * their stock rows name, when exactly one, is theirs, and their queued INSERT gets it too.
 */
import { query, transaction } from "../../data/db";
import { deviceHoldsSeveralStores } from "../../data/writes";
import { columnExists } from "../conflicts/identity-remap";
import { parsePayload } from "./push-plan";

export async function attributeStorelessProductsFromEvidence(): Promise<number> {
  try {
    if (!(await columnExists("products", "store_id"))) return 0;
    const candidates = await query<{ id: string }>(
      `SELECT DISTINCT p.id FROM products p JOIN _sync_queue q ON q.table_name = 'products' AND q.record_id = p.id AND q.operation = 'INSERT'
        WHERE p.store_id IS NULL`,
    );
    if (candidates.length === 0 || !(await deviceHoldsSeveralStores())) return 0;
    const batchStores = await columnExists("stock_batches", "store_id");
    return await transaction(async (tx) => {
      let repaired = 0;
      for (const { id } of candidates) {
        const stores = await tx.query<{ store_id: string }>(
          `SELECT store_id FROM stock_movements WHERE product_id = ? AND store_id IS NOT NULL
           ${batchStores ? "UNION SELECT store_id FROM stock_batches WHERE product_id = ? AND store_id IS NOT NULL" : ""}`,
          batchStores ? [id, id] : [id],
        );
        if (stores.length !== 1) continue;
        const storeId = stores[0].store_id;
        await tx.execute("UPDATE products SET store_id = ? WHERE id = ? AND store_id IS NULL", [storeId, id]);
        const queued = await tx.query<{ id: number; payload: string | null }>(
          "SELECT id, payload FROM _sync_queue WHERE table_name = 'products' AND record_id = ? AND operation = 'INSERT'",
          [id],
        );
        for (const row of queued) {
          const payload = parsePayload(row.payload);
          if (payload.store_id) continue;
          await tx.execute("UPDATE _sync_queue SET payload = ? WHERE id = ?", [JSON.stringify({ ...payload, store_id: storeId }), row.id]);
        }
        repaired++;
      }
      return repaired;
    });
  } catch (error) {
    console.warn("[Sync] Legacy product attribution skipped", error);
    return 0;
  }
}
