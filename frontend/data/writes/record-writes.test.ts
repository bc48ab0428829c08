import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { execute, query, registerInvalidateTablesFn, setActiveStoreId, setCurrentUser, transaction } from "../db";
import { createTestDatabase, ENGINES, type TestDatabase } from "../testing/test-database";
import {
  insert,
  isUuid,
  logAction,
  READ_ONLY_REFUSAL_MESSAGE,
  registerBatchQuantityResolver,
  registerInspectionSessionCheck,
  remove,
  softDelete,
  STORE_MISMATCH_MESSAGE,
  update,
  type BatchQuantityResolver,
} from ".";

type Rows = Record<string, unknown>[];
const rows = (sql: string, params: (string | number | null)[] = []) => query(sql, params) as Promise<Rows>;
const queue = () => rows("SELECT * FROM _sync_queue ORDER BY id");
const audits = () => rows("SELECT * FROM audit_logs ORDER BY created_at, id");
const payload = (row: Record<string, unknown>) => JSON.parse(String(row.payload));

async function counts() {
  const [c] = await rows(
    "SELECT (SELECT COUNT(*) FROM products) AS products, (SELECT COUNT(*) FROM _sync_queue) AS queue, (SELECT COUNT(*) FROM audit_logs) AS audits",
  );
  return c;
}

async function addStores(...ids: string[]) {
  for (const id of ids) await execute("INSERT INTO stores (id, name) VALUES (?, ?)", [id, `Store ${id}`]);
}

/** A product row as the cloud would have left it: synced, nothing queued. */
async function syncedProduct(id: string, storeId: string | null) {
  await execute("INSERT INTO products (id, name, store_id, _version, _synced) VALUES (?, 'aspirin', ?, 4, 1)", [id, storeId]);
}

/** Batch quantity = the log sum of its live movements, floored at 0. */
const ledgerResolver: BatchQuantityResolver = async (batchId, _movement, tx) => {
  const [batch] = await tx.query("SELECT quantity FROM stock_batches WHERE id = ?", [batchId]);
  if (!batch) return null;
  const [sum] = await tx.query("SELECT COALESCE(SUM(quantity), 0) AS total FROM stock_movements WHERE stock_batch_id = ? AND _deleted = 0", [batchId]);
  return { stored: Number(batch.quantity ?? 0), quantity: Math.max(0, Number(sum.total)) };
};

let test: TestDatabase;
afterEach(() => {
  test?.cleanup();
  registerInspectionSessionCheck(() => false);
  registerBatchQuantityResolver(null);
  setActiveStoreId(null);
  setCurrentUser(null);
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe.each(ENGINES)("record writes on the %s engine", (engine) => {
  beforeEach(async () => {
    test = createTestDatabase(engine);
    await addStores("store-a");
    setActiveStoreId("store-a");
    setCurrentUser({ id: "user-1" });
  });

  it("inserts the stamped row with its queue row, its audit row and the audit's queue row", async () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(new Date("2026-03-01T09:00:00.000Z"));
    const id = await insert("products", { name: "  Paracetamol ", selling_price: 150, barcode: undefined });

    expect(isUuid(id)).toBe(true);
    const [product] = await rows("SELECT * FROM products");
    expect(product).toMatchObject({
      id,
      name: "paracetamol",
      store_id: "store-a",
      created_at: "2026-03-01T09:00:00.000Z",
      updated_at: "2026-03-01T09:00:00.000Z",
      _version: 1,
      _synced: 0,
      barcode: null,
    });

    const [productQueue, auditQueue, ...others] = await queue();
    expect(others).toEqual([]);
    expect(productQueue).toMatchObject({ table_name: "products", record_id: id, operation: "INSERT", retry_count: 0, next_retry_at: null });
    expect(payload(productQueue)).toEqual({
      name: "paracetamol",
      selling_price: 150,
      id,
      created_at: "2026-03-01T09:00:00.000Z",
      updated_at: "2026-03-01T09:00:00.000Z",
      _version: 1,
      _synced: 0,
      store_id: "store-a",
    });

    const [audit, ...moreAudits] = await audits();
    expect(moreAudits).toEqual([]);
    expect(audit).toMatchObject({
      user_id: "user-1",
      store_id: "store-a",
      action: "INSERT",
      table_name: "products",
      record_id: id,
      occurrence_count: 1,
      created_at: "2026-03-01T09:00:00.000Z",
      last_occurred_at: "2026-03-01T09:00:00.000Z",
      updated_at: null,
    });
    expect(JSON.parse(String(audit.details))).toEqual(payload(productQueue));
    expect(auditQueue).toMatchObject({ table_name: "audit_logs", record_id: audit.id, operation: "INSERT" });
    expect(payload(auditQueue)).toMatchObject({ id: audit.id, action: "INSERT", occurrence_count: 1, updated_at: "2026-03-01T09:00:00.000Z" });
  });

  it("keeps an explicit store and a given id and creation time, and writes no audit row for feedback", async () => {
    const id = await insert("customers", { id: "c-1", first_name: "Ada", store_id: "store-b", created_at: "2025-01-01T00:00:00.000Z" });
    expect(id).toBe("c-1");
    expect(await rows("SELECT store_id, created_at FROM customers")).toEqual([{ store_id: "store-b", created_at: "2025-01-01T00:00:00.000Z" }]);

    await insert("feedback", { type: "general", content: "The printer jams" });
    expect((await queue()).map((q) => q.table_name)).toEqual(["customers", "audit_logs", "feedback"]);
  });

  it("updates with stamped changes and merged audit details, and reports a missing row as unchanged and unannounced", async () => {
    await syncedProduct("p-1", "store-a");
    expect(await update("products", "p-1", { name: " IBUPROFEN", reorder_level: 5, barcode: undefined }, { auditDetails: { reason: "typo" } })).toBe(true);

    const [product] = await rows("SELECT name, reorder_level, _version, _synced FROM products");
    expect(product).toEqual({ name: "ibuprofen", reorder_level: 5, _version: 4, _synced: 0 });
    const [queued] = await queue();
    expect(queued.operation).toBe("UPDATE");
    expect(payload(queued)).toEqual({ name: "ibuprofen", reorder_level: 5, updated_at: expect.any(String), _version: 4, _synced: 0 });
    const [audit] = await audits();
    expect(audit.action).toBe("UPDATE");
    expect(JSON.parse(String(audit.details))).toMatchObject({ name: "ibuprofen", reason: "typo" });

    const before = await counts();
    const announced: string[][] = [];
    registerInvalidateTablesFn((tables) => announced.push(tables));
    expect(await update("products", "no-such-id", { reorder_level: 1 })).toBe(false);
    expect(await counts()).toEqual(before);
    expect(announced).toEqual([]);
    await update("products", "p-1", { reorder_level: 6 });
    expect(announced).toEqual([["products"]]);
  });

  it.each([
    { write: "update", stores: ["store-a"], expected: "store-a" },
    { write: "update", stores: ["store-a", "store-b"], expected: null },
    { write: "softDelete", stores: ["store-a"], expected: "store-a" },
    { write: "softDelete", stores: ["store-a", "store-b"], expected: null },
  ])("$write claims a store-less row only on a device with one store ($stores)", async ({ write, stores, expected }) => {
    await addStores(...stores.filter((s) => s !== "store-a"));
    await syncedProduct("p-1", null);
    if (write === "update") await update("products", "p-1", { reorder_level: 2 });
    else await softDelete("products", "p-1");
    expect((await rows("SELECT store_id FROM products"))[0].store_id).toBe(expected);
    expect(payload((await queue())[0]).store_id).toBe(expected ?? undefined);
  });

  it.each([
    ["update", () => update("products", "p-b", { reorder_level: 9 })],
    ["softDelete", () => softDelete("products", "p-b")],
    ["remove", () => remove("products", "p-b")],
  ])("refuses to %s another store's row and changes nothing", async (_name, write) => {
    await syncedProduct("p-b", "store-b");
    const before = { counts: await counts(), products: await rows("SELECT * FROM products") };
    await expect(write()).rejects.toThrow(STORE_MISMATCH_MESSAGE);
    expect({ counts: await counts(), products: await rows("SELECT * FROM products") }).toEqual(before);
  });

  it.each([
    ["an unknown column on insert", () => insert("products", { name: "x", "name) VALUES ('y'); --": 1 }), 'Unknown column "name) VALUES'],
    ["an unknown column on update", () => update("products", "p-1", { price_typo: 3 }), 'Unknown column "price_typo" in table products'],
    ["an unknown table", () => insert("sqlite_master" as "products", { name: "x" }), 'Unknown table "sqlite_master"'],
  ])("refuses %s before writing anything", async (_name, write, message) => {
    await syncedProduct("p-1", "store-a");
    const before = await counts();
    await expect(write()).rejects.toThrow(message);
    expect(await counts()).toEqual(before);
  });

  it("refuses every write during an admin inspection session", async () => {
    await syncedProduct("p-1", "store-a");
    registerInspectionSessionCheck(() => true);
    const before = await counts();
    for (const write of [
      () => insert("products", { name: "x" }),
      () => update("products", "p-1", { reorder_level: 1 }),
      () => softDelete("products", "p-1"),
      () => remove("products", "p-1"),
    ]) {
      await expect(write()).rejects.toThrow(READ_ONLY_REFUSAL_MESSAGE);
    }
    expect(await counts()).toEqual(before);
  });

  it("soft-deletes a user, freeing the username and e-mail with one suffix", async () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(new Date(1767225600123));
    await execute("INSERT INTO users (id, username, email, _synced) VALUES ('u-1', 'ada', 'ada@shop.ng', 1)");
    await execute("INSERT INTO users (id, username, email, _synced) VALUES ('u-2', 'bola', NULL, 1)");
    await softDelete("users", "u-1");
    await softDelete("users", "u-2");

    expect(await rows("SELECT id, username, email, _deleted, _synced FROM users ORDER BY id")).toEqual([
      { id: "u-1", username: "ada_del_1767225600123", email: "ada@shop.ng_del_1767225600123", _deleted: 1, _synced: 0 },
      { id: "u-2", username: "bola_del_1767225600123", email: null, _deleted: 1, _synced: 0 },
    ]);
    expect((await queue()).filter((q) => q.table_name === "users").map((q) => [q.operation, payload(q)])).toEqual([
      ["DELETE", { id: "u-1" }],
      ["DELETE", { id: "u-2" }],
    ]);
    expect(await rows("SELECT action, record_id, details FROM audit_logs ORDER BY record_id")).toEqual([
      { action: "DELETE", record_id: "u-1", details: '{"id":"u-1"}' },
      { action: "DELETE", record_id: "u-2", details: '{"id":"u-2"}' },
    ]);
  });

  it("removes a row outright, leaving one queued DELETE and a HARD_DELETE audit of the old row", async () => {
    const id = await insert("products", { name: "Zinc" });
    await update("products", id, { reorder_level: 3 });
    await remove("products", id);

    expect(await rows("SELECT id FROM products")).toEqual([]);
    const productQueue = (await queue()).filter((q) => q.table_name === "products");
    expect(productQueue.map((q) => [q.operation, payload(q)])).toEqual([["DELETE", { id }]]);
    const hardDelete = (await audits()).find((a) => a.action === "HARD_DELETE")!;
    expect(JSON.parse(String(hardDelete.details))).toMatchObject({ id, name: "zinc", reorder_level: 3 });
  });

  it.each([
    {
      name: "INSERT then UPDATE keeps both rows",
      steps: async () => {
        const id = await insert("products", { id: "p-9", name: "a" });
        await update("products", id, { reorder_level: 1 });
      },
      expected: [["INSERT"], ["UPDATE", { reorder_level: 1 }]],
    },
    {
      name: "INSERT then two UPDATEs leaves the second UPDATE unfolded",
      steps: async () => {
        await insert("products", { id: "p-9", name: "a" });
        await update("products", "p-9", { reorder_level: 1 });
        await update("products", "p-9", { reorder_level: 2 });
      },
      expected: [["INSERT"], ["UPDATE", { reorder_level: 1 }], ["UPDATE", { reorder_level: 2 }]],
    },
    {
      name: "UPDATE then UPDATE of a synced row folds into one",
      steps: async () => {
        await syncedProduct("p-9", "store-a");
        await update("products", "p-9", { reorder_level: 1, barcode: "111" });
        await update("products", "p-9", { reorder_level: 2 });
      },
      expected: [["UPDATE", { reorder_level: 2, barcode: "111" }]],
    },
    {
      name: "INSERT then soft delete queues the DELETE behind the INSERT",
      steps: async () => {
        await insert("products", { id: "p-9", name: "a" });
        await softDelete("products", "p-9");
      },
      expected: [["INSERT"], ["DELETE", { id: "p-9" }]],
    },
    {
      name: "removing a pending INSERT leaves only the DELETE",
      steps: async () => {
        await insert("products", { id: "p-9", name: "a" });
        await remove("products", "p-9");
      },
      expected: [["DELETE", { id: "p-9" }]],
    },
  ])("queue folding: $name", async ({ steps, expected }) => {
    await steps();
    const productQueue = (await queue()).filter((q) => q.table_name === "products");
    expect(productQueue.map((q) => q.operation)).toEqual(expected.map(([op]) => op));
    expected.forEach(([, fields], i) => {
      if (fields) expect(payload(productQueue[i])).toMatchObject(fields as object);
    });
  });

  it("keeps the first row's age and back-off when an UPDATE folds", async () => {
    await syncedProduct("p-9", "store-a");
    await update("products", "p-9", { reorder_level: 1 });
    await execute("UPDATE _sync_queue SET created_at = '2026-01-01T00:00:00.000Z', retry_count = 2, next_retry_at = '2099-01-01T00:00:00.000Z'");
    await update("products", "p-9", { reorder_level: 2 });
    expect((await queue()).filter((q) => q.table_name === "products")).toEqual([
      expect.objectContaining({ created_at: "2026-01-01T00:00:00.000Z", retry_count: 2, next_retry_at: "2099-01-01T00:00:00.000Z" }),
    ]);
  });

  it("folds three wrong-PIN audits into one row counting 3, queued once saying 3", async () => {
    for (let attempt = 1; attempt <= 3; attempt++) await logAction("LOGIN_FAILED", "users", "u-1", { attempt });

    const [audit, ...others] = await audits();
    expect(others).toEqual([]);
    expect(audit).toMatchObject({ action: "LOGIN_FAILED", occurrence_count: 3, details: '{"attempt":3}' });
    const [queued, ...moreQueued] = await queue();
    expect(moreQueued).toEqual([]);
    expect(payload(queued)).toMatchObject({ id: audit.id, occurrence_count: 3, details: '{"attempt":3}', last_occurred_at: audit.last_occurred_at });

    // Once pushed, the next failure starts a new row; other actions never fold.
    await execute("UPDATE audit_logs SET _synced = 1");
    await logAction("LOGIN_FAILED", "users", "u-1", { attempt: 4 });
    await logAction("LOGIN", "users", "u-1");
    await logAction("LOGIN", "users", "u-1");
    expect(await rows("SELECT action, occurrence_count FROM audit_logs ORDER BY action, occurrence_count")).toEqual([
      { action: "LOGIN", occurrence_count: 1 },
      { action: "LOGIN", occurrence_count: 1 },
      { action: "LOGIN_FAILED", occurrence_count: 1 },
      { action: "LOGIN_FAILED", occurrence_count: 3 },
    ]);
  });

  describe("stock movements", () => {
    beforeEach(async () => {
      registerBatchQuantityResolver(ledgerResolver);
      await execute("INSERT INTO stock_batches (id, product_id, quantity, store_id, _synced) VALUES ('b-1', 'p-1', 10, 'store-a', 1)");
      await execute("INSERT INTO stock_movements (id, stock_batch_id, product_id, movement_type, quantity, _synced) VALUES ('m-0', 'b-1', 'p-1', 'purchase', 10, 1)");
    });

    it("brings the batch to its log sum through a queued batch update, and back on soft delete", async () => {
      await transaction(async (tx) => {
        await insert("stock_movements", { id: "m-1", stock_batch_id: "b-1", product_id: "p-1", movement_type: "sale", quantity: -3 }, { correlationId: "sale-1", tx });
      });
      expect((await rows("SELECT quantity FROM stock_batches"))[0].quantity).toBe(7);
      const batchQueue = (await queue()).filter((q) => q.table_name === "stock_batches");
      expect(batchQueue.map((q) => [q.operation, payload(q).quantity])).toEqual([["UPDATE", 7]]);
      expect(await rows("SELECT table_name, correlation_id FROM audit_logs ORDER BY table_name")).toEqual([
        { table_name: "stock_batches", correlation_id: "sale-1" },
        { table_name: "stock_movements", correlation_id: "sale-1" },
      ]);

      await softDelete("stock_movements", "m-1");
      expect((await rows("SELECT quantity FROM stock_batches"))[0].quantity).toBe(10);
    });

    it("rolls the movement back with its queue and audit rows when the recompute fails", async () => {
      registerBatchQuantityResolver(async () => {
        throw new Error("batch read failed");
      });
      const before = await counts();
      await expect(
        insert("stock_movements", { id: "m-1", stock_batch_id: "b-1", product_id: "p-1", movement_type: "sale", quantity: -3 }),
      ).rejects.toThrow("batch read failed");
      expect(await rows("SELECT id FROM stock_movements ORDER BY id")).toEqual([{ id: "m-0" }]);
      expect(await counts()).toEqual(before);
    });
  });
});

describe.each(ENGINES)("record writes before the %s database opens", (engine) => {
  it("fail with the open's own error while the database cannot open", async () => {
    test = createTestDatabase(engine);
    const failure = new Error("disk unavailable");
    vi.spyOn(test.env, engine === "host" ? "loadHostDatabase" : "loadBrowserEngine").mockRejectedValue(failure);
    vi.spyOn(console, "error").mockImplementation(() => {});
    await expect(insert("products", { name: "x" })).rejects.toBe(failure);
    await expect(update("products", "p-1", { name: "x" })).rejects.toBe(failure);
  });
});

describe("isUuid", () => {
  it.each([
    ["00000000-0000-0000-0000-000000000000", false],
    ["00000000-0000-4000-8000-000000000000", true],
    ["ABCDEF12-3456-4ABC-BDEF-0123456789AB", true],
    ["abcdef12-3456-9abc-bdef-0123456789ab", false],
    ["abcdef12-3456-4abc-cdef-0123456789ab", false],
    ["abcdef12-3456-4abc-bdef-0123456789ab ", false],
    [42, false],
  ])("%s -> %s", (value, expected) => {
    expect(isUuid(value)).toBe(expected);
  });
});
