// @vitest-environment jsdom
// Batches against their movement log: the verdicts, the fold and its refusals, and the self-heal.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { execute, query } from "@/data/db";
import { ENGINES, type TestDatabase } from "@/data/testing/test-database";
import { foldStockQuantities, healStockIntegrity, MOVEMENTS_CATCHING_UP_MESSAGE, verifyStockIntegrity } from "./stock-integrity";
import { closeShop, openShop, STORE_ID } from "./test-fixtures";

/** A batch stored at `stored` with plain movements of `log` (no recompute: the two may disagree). */
async function batch(id: string, stored: number, log: number[]) {
  await execute("INSERT INTO stock_batches (id, product_id, quantity, is_active, store_id) VALUES (?, 'p-1', ?, 1, ?)", [id, stored, STORE_ID]);
  for (const [n, quantity] of log.entries()) {
    await execute("INSERT INTO stock_movements (id, stock_batch_id, product_id, movement_type, quantity, store_id) VALUES (?, ?, 'p-1', 'x', ?, ?)", [
      `${id}-m${n}`,
      id,
      quantity,
      STORE_ID,
    ]);
  }
}

const stored = async () => Object.fromEntries((await query<{ id: string; quantity: number }>("SELECT id, quantity FROM stock_batches ORDER BY id")).map((row) => [row.id, row.quantity]));
const repairs = () => query<{ action: string; details: string }>("SELECT action, details FROM audit_logs WHERE table_name = 'admin_till_sessions' ORDER BY created_at");
const completeMovementLog = () => execute("INSERT INTO _sync_state (store_id, table_name, last_synced_at) VALUES (?, 'stock_movements', '2026-01-01T00:00:00.000Z')", [STORE_ID]);

describe.each(ENGINES)("stock integrity on the %s engine", (engine) => {
  let test: TestDatabase;
  beforeEach(async () => {
    test = await openShop(engine);
    await execute("INSERT INTO products (id, name, store_id) VALUES ('p-1', 'paracetamol', ?)", [STORE_ID]);
    await batch("b-diverged", 7, [10, -2]);
    await batch("b-over", 12, [10]);
    await batch("b-negative", 0, [4, -7]);
    await batch("b-waiting", 3, [10]);
    await execute("INSERT INTO _pending_stock_deltas (movement_id, stock_batch_id, quantity) VALUES ('m-late', 'b-waiting', -2)");
  });
  afterEach(() => {
    closeShop(test);
    vi.restoreAllMocks();
  });

  it("gives each batch its verdict and folds only the diverged one, recording the repair", async () => {
    const report = await verifyStockIntegrity();
    expect(Object.fromEntries([...report.divergedBatches, ...report.unreconstructableBatches].map((b) => [b.batchId, [b.verdict, b.movementQuantity, b.delta]]))).toEqual({
      "b-diverged": ["diverged", 8, -1],
      "b-over": ["unreconstructable", 10, 2],
    });
    expect(report).toMatchObject({ checked: 4, consistent: 1, diverged: 1, pending: 1, unreconstructable: 1, netUnitDelta: 1 });

    expect(await foldStockQuantities()).toEqual({ folded: 1, refused: 1, unitsCorrected: 1, refusedBatchIds: ["b-over"] });
    expect(await stored()).toEqual({ "b-diverged": 8, "b-negative": 0, "b-over": 12, "b-waiting": 3 });
    expect(await query("SELECT COUNT(*) AS n FROM _sync_queue WHERE table_name = 'stock_batches'")).toEqual([{ n: 0 }]);
    // A second fold has nothing to do and is still recorded.
    expect(await foldStockQuantities()).toMatchObject({ folded: 0, refused: 1 });
    const rows = await repairs();
    expect(rows.map((row) => row.action)).toEqual(["ADMIN_TILL_FOLD_STOCK_QUANTITIES", "ADMIN_TILL_FOLD_STOCK_QUANTITIES"]);
    expect(JSON.parse(rows[1].details)).toMatchObject({ folded: 0, refused: 1, units_corrected: 0, trigger: "support", session_id: null });
  });

  it("refuses to fold while the movement history is still paging in", async () => {
    await execute("INSERT INTO _sync_state (store_id, table_name, server_cursor) VALUES (?, 'stock_movements', '{}')", [STORE_ID]);
    await expect(foldStockQuantities()).rejects.toThrow(MOVEMENTS_CATCHING_UP_MESSAGE);
    expect((await stored())["b-diverged"]).toBe(7);
  });

  it("heals only once the movement log is complete, and reports what it did", async () => {
    await healStockIntegrity();
    expect((await stored())["b-diverged"]).toBe(7);
    await vi.waitFor(async () => expect(await query("SELECT 1 FROM feedback WHERE content LIKE '%auto-heal skipped (movement-log-incomplete)%'")).toHaveLength(1), { timeout: 15_000 });

    await completeMovementLog();
    await healStockIntegrity();
    expect((await stored())["b-diverged"]).toBe(8);
    expect((await repairs()).map((row) => row.action)).toEqual(["AUTO_HEAL_STOCK_QUANTITIES"]);
    await vi.waitFor(
      async () => expect(await query("SELECT 1 FROM feedback WHERE content LIKE '%Stock auto-heal corrected 1 batch(es) of 4 (net +1 units), 1 refused as unreconstructable%'")).toHaveLength(1),
      { timeout: 15_000 },
    );
  });
});
