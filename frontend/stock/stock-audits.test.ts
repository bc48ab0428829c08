import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { query } from "@/data/db";
import { ENGINES, type TestDatabase } from "@/data/testing/test-database";
import { addProduct, batchQuantity, closeShop, daysFromToday, movementsOf, openShop, receiveBatch } from "./test-fixtures";
import { getProductStockQuantity } from "./batches";
import { STOCK_AUDIT_PERFORMER_REQUIRED, submitStockAudit } from "./stock-audits";

let test: TestDatabase | undefined;
afterEach(() => closeShop(test));

const counts = async () => (await query("SELECT (SELECT COUNT(*) FROM stock_audits) AS audits, (SELECT COUNT(*) FROM _sync_queue) AS queued"))[0];

describe.each(ENGINES)("recording a count on the %s engine", (engine) => {
  beforeEach(async () => {
    test = await openShop(engine);
  });

  it("writes nothing for a count equal to the stock, and posts the difference of another as a reconciled count", async () => {
    const product = await addProduct("Amoxil");
    const soon = await receiveBatch(product, { units: 5, expiry: daysFromToday(30) });
    const later = await receiveBatch(product, { units: 7, expiry: daysFromToday(300) });
    const before = await counts();
    expect(await submitStockAudit([{ productId: product, systemQty: 12, countedQty: 12, reason: "Quick edit from catalog" }], "u-1")).toEqual([]);
    expect(await counts()).toEqual(before);

    const [audit] = await submitStockAudit([{ productId: product, systemQty: 12, countedQty: 6, reason: "Quick edit from catalog" }], "u-1");
    expect(await query("SELECT expected_quantity, actual_quantity, difference, notes, user_id, status FROM stock_audits")).toEqual([
      { expected_quantity: 12, actual_quantity: 6, difference: -6, notes: "Quick edit from catalog", user_id: "u-1", status: "reconciled" },
    ]);
    // Taken first expiry first.
    expect((await movementsOf(audit)).map((m) => [m.stock_batch_id, m.quantity, m.reference_type, m.reason])).toEqual([
      [soon, -5, "stock_audit", "Quick edit from catalog"],
      [later, -1, "stock_audit", "Quick edit from catalog"],
    ]);
    expect([await batchQuantity(soon), await batchQuantity(later), await getProductStockQuantity(product)]).toEqual([0, 6, 6]);

    // A gain lands on the first active batch in selling order, an emptied one included.
    const [gain] = await submitStockAudit([{ productId: product, countedQty: 9 }], "u-1");
    expect((await movementsOf(gain)).map((m) => [m.stock_batch_id, m.quantity])).toEqual([[soon, 3]]);
    expect(await getProductStockQuantity(product)).toBe(9);
  });

  it("measures against the baseline, puts a shortfall on the latest batch and sets counted prices", async () => {
    const product = await addProduct("Panadol");
    const expired = await receiveBatch(product, { units: 4, expiry: daysFromToday(-2), cost: 80 });
    const sellable = await receiveBatch(product, { units: 3, expiry: daysFromToday(90), cost: 80 });
    // Counted 0 when the stock was 10: 3 come off the sellable batch and the other 7 from the latest batch.
    const [audit] = await submitStockAudit(
      [{ productId: product, systemQty: 10, baselineQty: 10, countedQty: 0, systemCostPrice: 80, countedCostPrice: 95, systemSellingPrice: 500, countedSellingPrice: 650 }],
      "u-1",
    );
    expect((await movementsOf(audit)).map((m) => [m.quantity, m.unit_cost, m.reason])).toEqual([
      [-3, 95, "Cycle count adjustment"],
      [-7, 95, "Cycle count adjustment (shortfall exceeded tracked batch quantity)"],
    ]);
    expect(await query("SELECT id, cost_price FROM stock_batches ORDER BY expiry_date")).toEqual([
      { id: expired, cost_price: 80 },
      { id: sellable, cost_price: 95 },
    ]);
    expect(await query("SELECT selling_price FROM products")).toEqual([{ selling_price: 650 }]);
    expect(await query("SELECT cost_price_difference, selling_price_difference FROM stock_audits")).toEqual([{ cost_price_difference: 15, selling_price_difference: 150 }]);

  });

  it("takes a shortfall beyond the sellable batches from the batch updated last, expired included", async () => {
    const product = await addProduct("Ibuprofen");
    const first = await receiveBatch(product, { units: 2, expiry: daysFromToday(30) });
    const second = await receiveBatch(product, { units: 4, expiry: daysFromToday(200) });
    const expired = await receiveBatch(product, { units: 4, expiry: daysFromToday(-5) });
    const [audit] = await submitStockAudit([{ productId: product, systemQty: 10, baselineQty: 10, countedQty: 2 }], "u-1");
    expect((await movementsOf(audit)).map((m) => [m.stock_batch_id, m.quantity, m.reason])).toEqual([
      [first, -2, "Cycle count adjustment"],
      [second, -4, "Cycle count adjustment"],
      [expired, -2, "Cycle count adjustment (shortfall exceeded tracked batch quantity)"],
    ]);
    expect([await batchQuantity(first), await batchQuantity(second), await batchQuantity(expired)]).toEqual([0, 0, 2]);
  });

  it("refuses a count without a performing user", async () => {
    const product = await addProduct("Vitamin C");
    await expect(submitStockAudit([{ productId: product, countedQty: 3 }], null)).rejects.toThrow(STOCK_AUDIT_PERFORMER_REQUIRED);
    expect(await counts()).toMatchObject({ audits: 0 });
  });
});
