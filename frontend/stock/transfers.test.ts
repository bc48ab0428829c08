import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { execute, query } from "@/data/db";
import { ENGINES, type TestDatabase } from "@/data/testing/test-database";
import { insert } from "@/data/writes";
import { batchQuantity, closeShop, daysFromToday, openShop, receiveBatch, STORE_ID } from "./test-fixtures";
import { getTransferableProducts, markStockTransferReviewed, transferStock, TRANSFER_MESSAGES, type StockTransferRequest } from "./transfers";

const BRANCH = "store-2";
let test: TestDatabase | undefined;
afterEach(() => closeShop(test));

const counts = async () =>
  (await query("SELECT (SELECT COUNT(*) FROM stock_movements) AS movements, (SELECT COUNT(*) FROM stock_batches) AS batches, (SELECT COUNT(*) FROM products) AS products, (SELECT COUNT(*) FROM categories) AS categories"))[0];

describe.each(ENGINES)("stock transfers on the %s engine", (engine) => {
  let product: string;
  let a: string;
  let b: string;
  const request = (fields: Partial<StockTransferRequest> = {}): StockTransferRequest => ({
    sourceStoreId: STORE_ID,
    destStoreId: BRANCH,
    productId: product,
    quantity: 15,
    performedBy: "cashier-1",
    initiatedByRole: "sales_staff",
    ...fields,
  });

  beforeEach(async () => {
    test = await openShop(engine);
    await execute("INSERT INTO stores (id, name) VALUES (?, 'Branch')", [BRANCH]);
    const category = await insert("categories", { name: "Antibiotics" });
    product = await insert("products", { name: "Amoxil", barcode: "123", category_id: category, selling_price: 500, base_unit: "Tablet" });
    a = await receiveBatch(product, { units: 10, cost: 100, expiry: "2030-06-01" });
    b = await receiveBatch(product, { units: 8, cost: 130, expiry: null });
  });

  it("takes first expiry first, copies the product and its category into the other store, and flags a cashier's transfer", async () => {
    const result = await transferStock(request());
    expect(result).toMatchObject({ sourceProductId: product, quantityTransferred: 15, averageCostPrice: 110 });
    const out = await query("SELECT stock_batch_id, quantity, unit_cost, total_cost, reason, status, store_id FROM stock_movements WHERE movement_type = 'transfer_out' ORDER BY quantity");
    expect(out).toEqual([
      { stock_batch_id: a, quantity: -10, unit_cost: 100, total_cost: 1000, reason: "Transfer to Branch", status: "needs_review", store_id: STORE_ID },
      { stock_batch_id: b, quantity: -5, unit_cost: 130, total_cost: 650, reason: "Transfer to Branch", status: "needs_review", store_id: STORE_ID },
    ]);
    expect([await batchQuantity(a), await batchQuantity(b)]).toEqual([0, 3]);

    const [batch] = await query<{ id: string; batch_number: string; expiry_date: string; cost_price: number; quantity: number; store_id: string }>(
      "SELECT * FROM stock_batches WHERE product_id = ?",
      [result.destProductId],
    );
    expect(batch).toMatchObject({ batch_number: `TRANSFER-${result.transferId.slice(0, 8).toUpperCase()}`, expiry_date: "2030-06-01", cost_price: 110, quantity: 15, store_id: BRANCH });
    expect(await query("SELECT quantity, reason, status, store_id, reference_id FROM stock_movements WHERE movement_type = 'transfer_in'")).toEqual([
      { quantity: 15, reason: "Transfer from Main", status: "needs_review", store_id: BRANCH, reference_id: result.transferId },
    ]);
    expect(
      await query("SELECT p.name, p.barcode, p.show_online, p.store_id, p.base_unit, c.name AS category, c.store_id AS category_store FROM products p JOIN categories c ON c.id = p.category_id WHERE p.id = ?", [
        result.destProductId,
      ]),
    ).toEqual([{ name: "amoxil", barcode: "123", show_online: 1, store_id: BRANCH, base_unit: "Tablet", category: "antibiotics", category_store: BRANCH }]);

    expect(await markStockTransferReviewed(result.transferId)).toBe(3);
    expect(await markStockTransferReviewed(result.transferId)).toBe(0);
    expect(await query("SELECT DISTINCT status FROM stock_movements WHERE reference_id = ?", [result.transferId])).toEqual([{ status: "reviewed" }]);
  });

  it("puts the units on the other store's product of the same barcode, unflagged for an owner", async () => {
    const existing = await insert("products", { name: "Amoxicillin 500", barcode: "123", store_id: BRANCH }, { storeId: BRANCH });
    const result = await transferStock(request({ quantity: 4, initiatedByRole: "STORE_OWNER", reason: "Rebalancing" }));
    expect(result.destProductId).toBe(existing);
    expect(await query("SELECT DISTINCT status, reason FROM stock_movements WHERE reference_id = ?", [result.transferId])).toEqual([{ status: null, reason: "Rebalancing" }]);
  });

  it.each([
    [{ destStoreId: "" }, TRANSFER_MESSAGES.storesRequired],
    [{ destStoreId: STORE_ID }, TRANSFER_MESSAGES.sameStore],
    [{ quantity: Number.NaN }, TRANSFER_MESSAGES.quantity],
    [{ sourceStoreId: "gone" }, TRANSFER_MESSAGES.sourceMissing],
    [{ destStoreId: "gone" }, TRANSFER_MESSAGES.destinationMissing],
    [{ productId: "other" }, TRANSFER_MESSAGES.productMissing],
    [{ quantity: 19 }, "Insufficient stock: only 18 unit(s) available, requested 19"],
  ])("refuses %o with its message and writes nothing", async (fields, message) => {
    const before = await counts();
    await expect(transferStock(request(fields))).rejects.toThrow(message);
    expect(await counts()).toEqual(before);
  });

  it("offers and takes neither expired nor inactive batches", async () => {
    await receiveBatch(product, { units: 50, expiry: daysFromToday(-3) });
    const inactive = await receiveBatch(product, { units: 40 });
    await execute("UPDATE stock_batches SET is_active = 0 WHERE id = ?", [inactive]);
    expect(await getTransferableProducts(STORE_ID)).toEqual([{ id: product, name: "amoxil", barcode: "123", base_unit: "Tablet", available_quantity: 18 }]);
    expect(await getTransferableProducts(BRANCH)).toEqual([]);
    await expect(transferStock(request({ quantity: 20 }))).rejects.toThrow("only 18 unit(s)");
  });
});
