// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { writeJson } from "@/foundation/storage/browser-storage";
import { STORAGE_KEYS } from "@/foundation/storage/keys";
import { execute, query, setActiveStoreId, type SqlParam } from "../db";
import { createTestDatabase, ENGINES, type TestDatabase } from "../testing/test-database";
import { connectStockLedger } from "@/stock";
import { registerBatchQuantityResolver, type BatchQuantityResolver } from "../writes";
import {
  createSale,
  createStockMovement,
  getCustomers,
  getProductById,
  getProducts,
  getStockAdjustments,
  getStockMovements,
} from ".";

type Rows = Record<string, unknown>[];
const rows = (sql: string, params: SqlParam[] = []) => query(sql, params) as Promise<Rows>;

/** Batch quantity = the sum of its live movements. */
const ledgerResolver: BatchQuantityResolver = async (batchId) => {
  const [batch] = await rows("SELECT quantity FROM stock_batches WHERE id = ?", [batchId]);
  if (!batch) return null;
  const [sum] = await rows(
    "SELECT COALESCE(SUM(quantity), 0) AS total FROM stock_movements WHERE stock_batch_id = ? AND _deleted = 0",
    [batchId],
  );
  return { stored: Number(batch.quantity), quantity: Number(sum.total) };
};

const DAY = 86_400_000;
const isoDaysAgo = (days: number, hour = 12) => {
  const date = new Date(Date.now() - days * DAY);
  date.setUTCHours(hour, 0, 0, 0);
  return date.toISOString();
};

/** Two stores; store A sells amoxil (two live batches, one deleted, one inactive) and bisacodyl (none). */
async function seedCatalog(): Promise<void> {
  const statements: [string, SqlParam[]][] = [
    ["INSERT INTO categories (id, name, store_id, _deleted) VALUES ('c-1', 'antibiotics', 'A', 1)", []],
    [
      `INSERT INTO products (id, name, generic_name, barcode, category_id, store_id, _deleted) VALUES
        ('p-amox', 'amoxil', 'amoxicillin', '6151100', 'c-1', 'A', 0),
        ('p-bisa', 'bisacodyl', 'dulcolax', NULL, NULL, 'A', 0),
        ('p-zinc', 'zinc', NULL, NULL, NULL, 'A', 1),
        ('p-asp', 'aspirin', NULL, NULL, NULL, 'B', 0)`,
      [],
    ],
    [
      `INSERT INTO stock_batches (id, product_id, batch_number, expiry_date, quantity, supplier_id, is_active, _deleted, store_id) VALUES
        ('b-1', 'p-amox', 'L1', '2027-03-01', 5, 's-1', 1, 0, 'A'),
        ('b-2', 'p-amox', 'L2', '2027-01-15', 3, NULL, 1, 0, 'A'),
        ('b-3', 'p-amox', 'L3', '2026-01-01', 100, NULL, 1, 1, 'A'),
        ('b-4', 'p-amox', 'L4', '2026-02-01', 50, NULL, 0, 0, 'A')`,
      [],
    ],
    ["INSERT INTO suppliers (id, name, _deleted) VALUES ('s-1', 'medi supply', 1)", []],
    ["INSERT INTO users (id, first_name, last_name, username) VALUES ('u-1', 'Ada', NULL, 'ada')", []],
  ];
  for (const [sql, params] of statements) await execute(sql, params);
}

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
  localStorage.clear();
});

describe.each(ENGINES)("record services on the %s engine", (engine) => {
  beforeEach(async () => {
    test = createTestDatabase(engine);
    await seedCatalog();
    setActiveStoreId("A");
  });

  describe("products", () => {
    it.each([
      { name: "the active store's live products by name", args: [], store: "A", ids: ["p-amox", "p-bisa"] },
      { name: "every store's when none is active", args: [], store: null, ids: ["p-amox", "p-asp", "p-bisa"] },
      { name: "the second page", args: [2, 1], store: "A", ids: ["p-bisa"] },
      { name: "a search on the generic name", args: [1, 50, "dulco"], store: "A", ids: ["p-bisa"] },
      { name: "a search on part of the barcode", args: [1, 50, "5110"], store: "A", ids: ["p-amox"] },
      { name: "a search that matches nothing", args: [1, 50, "xyz"], store: "A", ids: [] },
    ] as { name: string; args: [number?, number?, string?]; store: string | null; ids: string[] }[])(
      "getProducts answers $name",
      async ({ args, store, ids }) => {
        setActiveStoreId(store);
        const result = await getProducts(...args);
        expect(result.data.map((p) => p.id)).toEqual(ids);
        expect([result.page, result.limit]).toEqual([args[0] ?? 1, args[1] ?? 50]);
      },
    );

    it("sums only live, active batches and names the category even when it is deleted", async () => {
      const { data } = await getProducts();
      const [amoxil, bisacodyl] = data;
      expect(amoxil).toMatchObject({ stock_quantity: 8, expiry_date: "2027-01-15", category_name: "antibiotics", barcode: "6151100" });
      expect(String(amoxil.batch_number).split(", ").sort()).toEqual(["L1", "L2"]);
      expect(bisacodyl).toMatchObject({ stock_quantity: 0, expiry_date: null, batch_number: null, category_name: null });
    });

    it("getProductById finds a deleted product of any store, and null for an unknown id", async () => {
      expect(await getProductById("p-zinc")).toMatchObject({ id: "p-zinc", _deleted: 1, stock_quantity: 0 });
      expect(await getProductById("p-asp")).toMatchObject({ id: "p-asp" });
      expect((await getProductById("p-amox"))?.stock_quantity).toBe(8);
      expect(await getProductById("nope")).toBeNull();
    });
  });

  it("getCustomers lists live customers by first name", async () => {
    await execute(
      "INSERT INTO customers (id, first_name, _deleted) VALUES ('k-1', 'Zainab', 0), ('k-2', 'Bola', 0), ('k-3', 'Ade', 1)",
    );
    expect((await getCustomers()).map((c) => c.first_name)).toEqual(["Bola", "Zainab"]);
  });

  describe("stock movement lists", () => {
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

  describe("createSale", () => {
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
      registerBatchQuantityResolver(async (batchId) => {
        if (batchId === "b-2") throw new Error("batch read failed");
        return ledgerResolver(batchId, { delta: 0, inbound: 0 });
      });
      await expect(createSale(sale, [line("b-1", 2, 1), line("b-2", 1, 1)])).rejects.toThrow("batch read failed");
      expect(await counts()).toEqual(before);
    });
  });
});
