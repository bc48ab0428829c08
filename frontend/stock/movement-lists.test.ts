// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { execute, setActiveStoreId } from "@/data/db";
import { isoDaysAgo, ledgerResolver, rows, seedCatalog } from "@/data/testing/catalog-fixture";
import { createTestDatabase, ENGINES, type TestDatabase } from "@/data/testing/test-database";
import { registerBatchQuantityResolver } from "@/data/writes";
import { createStockMovement, getStockAdjustments, getStockMovements } from "./movement-lists";

async function seedMovement(id: string, values: { type: string; quantity: number; createdAt: string; store?: string; deleted?: number }) {
  await execute(
    `INSERT INTO stock_movements (id, stock_batch_id, product_id, movement_type, quantity, performed_by, created_at, store_id, _deleted)
     VALUES (?, 'b-1', 'p-amox', ?, ?, 'u-1', ?, ?, ?)`,
    [id, values.type, values.quantity, values.createdAt, values.store ?? "A", values.deleted ?? 0],
  );
}

let test: TestDatabase;
afterEach(() => {
  test?.cleanup();
  registerBatchQuantityResolver(null);
  setActiveStoreId(null);
});

describe.each(ENGINES)("stock movement lists on the %s engine", (engine) => {
  beforeEach(async () => {
    test = createTestDatabase(engine);
    await seedCatalog();
    setActiveStoreId("A");
  });

  describe("lists", () => {
    beforeEach(async () => {
      await seedMovement("m-today-late", { type: "sale", quantity: -1, createdAt: isoDaysAgo(0, 10) });
      await seedMovement("m-today-early", { type: "adjustment", quantity: 4, createdAt: isoDaysAgo(0, 1) });
      await seedMovement("m-3d", { type: "adjustment", quantity: -2, createdAt: isoDaysAgo(3) });
      await seedMovement("m-10d", { type: "purchase", quantity: 5, createdAt: isoDaysAgo(10) });
      await seedMovement("m-hidden", { type: "sync_reconciliation", quantity: 1, createdAt: isoDaysAgo(1) });
      await seedMovement("m-deleted", { type: "sale", quantity: -1, createdAt: isoDaysAgo(1), deleted: 1 });
      await seedMovement("m-other-store", { type: "sale", quantity: -1, createdAt: isoDaysAgo(1), store: "B" });
    });

    const today = () => isoDaysAgo(0).slice(0, 10);
    const threeDaysAgo = () => isoDaysAgo(3).slice(0, 10);

    it.each([
      { name: "no range: the whole visible history", range: () => ({}), ids: ["m-today-late", "m-today-early", "m-3d", "m-10d"] },
      { name: "one day", range: () => ({ from: today(), to: today() }), ids: ["m-today-late", "m-today-early"] },
      { name: "from a day on", range: () => ({ from: threeDaysAgo() }), ids: ["m-today-late", "m-today-early", "m-3d"] },
      { name: "up to a day", range: () => ({ to: threeDaysAgo(), sinceDays: 1 }), ids: ["m-3d", "m-10d"] },
      { name: "the last 5 days", range: () => ({ sinceDays: 5 }), ids: ["m-today-late", "m-today-early", "m-3d"] },
    ])("getStockMovements with $name, newest first", async ({ range, ids }) => {
      const { data } = await getStockMovements(range());
      expect(data.map((m) => m.id)).toEqual(ids);
    });

    it("names the product, the user, the batch and its supplier, deleted or not", async () => {
      await execute("UPDATE products SET _deleted = 1 WHERE id = 'p-amox'");
      const { data } = await getStockMovements();
      expect(data[0]).toMatchObject({
        product_name: "amoxil",
        performed_by_name: "Ada",
        batch_number: "L1",
        supplier_name: "medi supply",
      });
    });

    it("getStockAdjustments pages the store's adjustments with their direction", async () => {
      const first = await getStockAdjustments(1, 1);
      expect(first).toMatchObject({ page: 1, limit: 1 });
      expect(first.data.map((m) => [m.id, m.adjustment_type, m.approved])).toEqual([["m-today-early", "increase", 1]]);
      const second = await getStockAdjustments(2, 1);
      expect(second.data.map((m) => [m.id, m.adjustment_type, m.product_name])).toEqual([["m-3d", "decrease", "amoxil"]]);
    });
  });

  it.each([
    ["adjustment", "STOCK_ADJUSTMENT"],
    ["damaged", "STOCK_DAMAGED"],
    ["expired", "STOCK_EXPIRED"],
    ["transfer_out", "INSERT"],
  ])("createStockMovement of type %s is audited as %s and recomputes its batch", async (type, action) => {
    registerBatchQuantityResolver(ledgerResolver);
    const id = await createStockMovement({ stock_batch_id: "b-2", product_id: "p-amox", movement_type: type, quantity: -3 });
    const [movement] = await rows("SELECT * FROM stock_movements WHERE id = ?", [id]);
    expect(movement).toMatchObject({ _version: 1, _synced: 0, store_id: "A", quantity: -3 });
    expect(await rows("SELECT action FROM audit_logs WHERE table_name = 'stock_movements' AND record_id = ?", [id])).toEqual([
      { action },
    ]);
    // b-2 had no movements in its log, so the ledger says -3 now.
    expect((await rows("SELECT quantity FROM stock_batches WHERE id = 'b-2'"))[0].quantity).toBe(-3);
  });
});
