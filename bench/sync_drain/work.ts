// The sync drain benchmark's work (the push of a till's queue and the pull into another till), run
// in Node and in a page of the desktop program alike.
import { query, transaction } from "../../frontend/data/db";
import type { QueueRow } from "../../frontend/data/change-queue";
import { getToken } from "../../frontend/sync";
import { getValidColumns, pullChanges } from "../../frontend/sync/pull";
import { pushChanges, pushPacing } from "../../frontend/sync/push";

export const BATCH = 50;

/** Offline sales `from` to `to` (not included): rows and their queue rows laid down plainly in one transaction. */
export async function layDownSales(storeId: string, from: number, to: number, prefix: string): Promise<void> {
  await transaction(async (tx) => {
    const at = "2026-03-01T09:00:00.000Z";
    await tx.execute("INSERT OR IGNORE INTO products (id, name, store_id) VALUES ('bench-p', 'Paracetamol', ?)", [storeId]);
    for (let n = from; n < to; n++) {
      const sale = { id: `${prefix}sale-${n}`, transaction_number: `${prefix}T${n}`, subtotal: 100, total_amount: 100, store_id: storeId, created_at: at };
      const line = { id: `${prefix}line-${n}`, sale_id: sale.id, product_id: "bench-p", quantity: 1, unit_price: 100, total_price: 100, store_id: storeId, created_at: at };
      const movement = { id: `${prefix}move-${n}`, product_id: "bench-p", movement_type: "sale", quantity: -1, reference_type: "sale", reference_id: sale.id, store_id: storeId, created_at: at };
      await tx.execute("INSERT INTO sales (id, transaction_number, subtotal, total_amount, store_id, created_at) VALUES (?, ?, ?, ?, ?, ?)", [
        sale.id, sale.transaction_number, 100, 100, storeId, at,
      ]);
      await tx.execute("INSERT INTO sale_items (id, sale_id, product_id, quantity, unit_price, total_price, store_id, created_at) VALUES (?, ?, 'bench-p', 1, 100, 100, ?, ?)", [
        line.id, sale.id, storeId, at,
      ]);
      await tx.execute("INSERT INTO stock_movements (id, product_id, movement_type, quantity, reference_type, reference_id, store_id, created_at) VALUES (?, 'bench-p', 'sale', -1, 'sale', ?, ?, ?)", [
        movement.id, sale.id, storeId, at,
      ]);
      for (const [table, row] of [["sales", sale], ["sale_items", line], ["stock_movements", movement]] as const) {
        await tx.execute("INSERT INTO _sync_queue (table_name, record_id, operation, payload, created_at) VALUES (?, ?, 'INSERT', ?, ?)", [table, row.id, JSON.stringify(row), at]);
      }
    }
  });
}

/** The floor: the same rows posted in batches of 50, the queue deletes and flags as plain statements. */
export async function plainDrain(apiUrl: string, storeId: string): Promise<number> {
  const rows = await query<QueueRow>("SELECT * FROM _sync_queue ORDER BY created_at, id");
  const token = getToken();
  const started = performance.now();
  for (let start = 0; start < rows.length; start += BATCH) {
    const batch = rows.slice(start, start + BATCH);
    const response = await fetch(`${apiUrl}/app/sync/push`, {
      method: "POST",
      headers: { "Content-Type": "application/json", Authorization: `Bearer ${token}`, "X-Store-Id": storeId, "X-Device-Id": "bench-floor" },
      body: JSON.stringify({ changes: batch.map((row) => ({ ...row, payload: JSON.parse(row.payload ?? "{}") })) }),
    });
    await response.json();
    await transaction(async (tx) => {
      await tx.execute(`DELETE FROM _sync_queue WHERE id IN (${batch.map(() => "?").join(", ")})`, batch.map((row) => row.id));
      const byTable = new Map<string, string[]>();
      for (const row of batch) byTable.set(row.table_name, [...(byTable.get(row.table_name) ?? []), row.record_id]);
      for (const [table, ids] of byTable) await tx.execute(`UPDATE "${table}" SET _synced = 1 WHERE id IN (${ids.map(() => "?").join(", ")})`, ids);
    });
  }
  return performance.now() - started;
}

/** The push of everything queued with the pauses left out; answers the milliseconds and the batches. */
export async function timedPush(): Promise<{ ms: number; batches: number; pushed: number }> {
  let batches = 1;
  pushPacing.sleep = async () => void batches++;
  const started = performance.now();
  const outcome = await pushChanges();
  const ms = performance.now() - started;
  if (outcome.failedBatches > 0) throw new Error(`${outcome.failedBatches} batches failed`);
  return { ms, batches, pushed: outcome.pushed };
}

/** The pull of everything the store has into this (empty) till; answers the milliseconds and the rows. */
export async function timedPull(): Promise<{ ms: number; pulled: number }> {
  const started = performance.now();
  const result = await pullChanges();
  return { ms: performance.now() - started, pulled: result.pulled };
}

/**
 * The pull's floor: the same pages asked for the same way, each page's rows written with plain
 * multi-row inserts (the local columns only) in one transaction.
 */
export async function plainPull(apiUrl: string, storeId: string): Promise<number> {
  const token = getToken();
  const offsets: Record<string, number> = {};
  const cursors: Record<string, { updated_at: string; id: string }> = {};
  const started = performance.now();
  for (let more = true; more; ) {
    const response = await fetch(`${apiUrl}/app/sync/pull`, {
      method: "POST",
      headers: { "Content-Type": "application/json", Authorization: `Bearer ${token}`, "X-Store-Id": storeId, "X-Device-Id": "bench-floor" },
      body: JSON.stringify({ last_synced: {}, page_offset: offsets, page_cursor: cursors }),
    });
    const page = (await response.json()) as { changes: Record<string, Record<string, unknown>[]>; has_more: Record<string, boolean> };
    await transaction(async (tx) => {
      for (const [table, rows] of Object.entries(page.changes)) {
        if (rows.length === 0) continue;
        const local = await getValidColumns(table, tx);
        const columns = Object.keys(rows[0]).filter((column) => local.has(column));
        for (let start = 0; start < rows.length; start += 200) {
          const part = rows.slice(start, start + 200);
          const tuple = `(${columns.map(() => "?").join(", ")})`;
          await tx.execute(
            `INSERT OR REPLACE INTO "${table}" (${columns.map((column) => `"${column}"`).join(", ")}) VALUES ${part.map(() => tuple).join(", ")}`,
            part.flatMap((row) => columns.map((column) => (row[column] ?? null) as string | number | null)),
          );
        }
        offsets[table] = (offsets[table] ?? 0) + rows.length;
        const last = rows[rows.length - 1];
        cursors[table] = { updated_at: String(last.updated_at), id: String(last.id) };
      }
    });
    more = Object.values(page.has_more).some(Boolean);
  }
  return performance.now() - started;
}

/** Empties what a pull wrote, so the same program can take the same rows again. */
export async function forgetPulledRows(): Promise<void> {
  await transaction(async (tx) => {
    for (const table of ["sales", "sale_items", "stock_movements", "products", "stores", "users", "_sync_state"]) await tx.execute(`DELETE FROM "${table}"`);
  });
}
