// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { writeJson } from "@/foundation/storage/browser-storage";
import { STORAGE_KEYS } from "@/foundation/storage/keys";
import { execute, setActiveStoreId } from "@/data/db";
import { ledgerResolver, rows, seedCatalog } from "@/data/testing/catalog-fixture";
import { createTestDatabase, ENGINES, type TestDatabase } from "@/data/testing/test-database";
import { registerBatchQuantityResolver } from "@/data/writes";
import { connectStockLedger } from "@/stock";
import { createSale } from "./create-sale";

let test: TestDatabase;
afterEach(() => {
  test?.cleanup();
  registerBatchQuantityResolver(null);
  setActiveStoreId(null);
  localStorage.clear();
});

describe.each(ENGINES)("createSale on the %s engine", (engine) => {
  beforeEach(async () => {
    test = createTestDatabase(engine);
    await seedCatalog();
    setActiveStoreId("A");
  });

  describe("a sale", () => {
    beforeEach(async () => {
      connectStockLedger();
      for (const [id, batch, quantity] of [["m-in-1", "b-1", 5], ["m-in-2", "b-2", 3]] as const) {
        await execute(
          "INSERT INTO stock_movements (id, stock_batch_id, product_id, movement_type, quantity, store_id, _synced) VALUES (?, ?, 'p-amox', 'purchase', ?, 'A', 1)",
          [id, batch, quantity],
        );
      }
      writeJson(STORAGE_KEYS.user, { id: "u-1" });
    });

    const sale = { transaction_number: "TXN-00000000ABCD", subtotal: 30, total_amount: 30, payment_method: "cash" };
    const line = (batch: string, quantity: number, cost: number | null) => ({
      product_id: "p-amox",
      stock_batch_id: batch,
      quantity,
      unit_price: 10,
      total_price: 10 * quantity,
      cost_price: cost,
    });

    async function counts() {
      const [c] = await rows(`SELECT (SELECT COUNT(*) FROM sales) AS sales, (SELECT COUNT(*) FROM sale_items) AS items,
        (SELECT COUNT(*) FROM stock_movements) AS movements, (SELECT COUNT(*) FROM _sync_queue) AS queue,
        (SELECT COUNT(*) FROM audit_logs) AS audits, (SELECT group_concat(quantity) FROM stock_batches WHERE id IN ('b-1', 'b-2')) AS batches`);
      return c;
    }

    it("writes the sale, its lines and one negative movement per line, and recomputes the batches", async () => {
      const saleId = await createSale(sale, [line("b-1", 2, 3.335), line("b-2", 1, null)]);

      expect(await rows("SELECT id, store_id, _synced FROM sales")).toEqual([{ id: saleId, store_id: "A", _synced: 0 }]);
      expect(await rows("SELECT stock_batch_id, quantity, sale_id FROM sale_items ORDER BY stock_batch_id")).toEqual([
        { stock_batch_id: "b-1", quantity: 2, sale_id: saleId },
        { stock_batch_id: "b-2", quantity: 1, sale_id: saleId },
      ]);
      const movements = await rows(
        `SELECT stock_batch_id, quantity, unit_cost, total_cost, reference_id, reference_type, reason, performed_by, movement_type, _deleted
         FROM stock_movements WHERE movement_type = 'sale' ORDER BY stock_batch_id`,
      );
      const common = { reference_id: saleId, reference_type: "sale", reason: "Customer sale", performed_by: "u-1", movement_type: "sale", _deleted: 0 };
      expect(movements).toEqual([
        { stock_batch_id: "b-1", quantity: -2, unit_cost: 3.335, total_cost: 6.67, ...common },
        { stock_batch_id: "b-2", quantity: -1, unit_cost: 0, total_cost: 0, ...common },
      ]);
      expect(await rows("SELECT id, quantity FROM stock_batches WHERE id IN ('b-1', 'b-2') ORDER BY id")).toEqual([
        { id: "b-1", quantity: 3 },
        { id: "b-2", quantity: 2 },
      ]);
      const correlations = await rows("SELECT DISTINCT correlation_id FROM audit_logs");
      expect(correlations).toEqual([{ correlation_id: saleId }]);
      const queued = await rows("SELECT table_name, COUNT(*) AS n FROM _sync_queue WHERE table_name != 'audit_logs' GROUP BY table_name ORDER BY table_name");
      expect(queued).toEqual([
        { table_name: "sale_items", n: 2 },
        { table_name: "sales", n: 1 },
        { table_name: "stock_batches", n: 2 },
        { table_name: "stock_movements", n: 2 },
      ]);
    });

    it.each([
      ["a line the table refuses", () => [line("b-1", 2, 1), { ...line("b-2", 1, 1), unit_price: null }]],
      ["a line with an unknown column", () => [line("b-1", 2, 1), { ...line("b-2", 1, 1), colour: "red" }]],
    ])("leaves nothing behind after %s", async (_name, items) => {
      const before = await counts();
      await expect(createSale(sale, items())).rejects.toThrow();
      expect(await counts()).toEqual(before);
    });

    it("leaves nothing behind when a batch recompute fails", async () => {
      const before = await counts();
      registerBatchQuantityResolver(async (batchId, movement, tx) => {
        if (batchId === "b-2") throw new Error("batch read failed");
        return ledgerResolver(batchId, movement, tx);
      });
      await expect(createSale(sale, [line("b-1", 2, 1), line("b-2", 1, 1)])).rejects.toThrow("batch read failed");
      expect(await counts()).toEqual(before);
    });
  });
});
