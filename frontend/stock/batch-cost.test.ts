import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { query } from "@/data/db";
import type { TestDatabase } from "@/data/testing/test-database";
import { softDelete } from "@/data/writes";
import { BATCH_COST_INVALID_MESSAGE, BATCH_MISSING_MESSAGE, correctBatchCost, isBatchCostChange } from "./batch-cost";
import { addProduct, closeShop, openShop, receiveBatch } from "./test-fixtures";

let test: TestDatabase | undefined;
afterEach(() => closeShop(test));

describe("correcting a batch's cost", () => {
  beforeEach(async () => {
    test = await openShop("browser");
  });

  it.each([
    ["13", true],
    ["12.351", false],
    ["12.35", false],
    ["0", true],
    ["", false],
    ["-1", false],
    ["abc", false],
    ["1000000001", false],
  ])("over a stored 12.35, %j is a change to review: %s", (typed, change) => {
    expect(isBatchCostChange(12.35, typed)).toBe(change);
  });

  it("writes the rounded cost with the cost it replaced, and refuses a bad value or a deleted batch", async () => {
    const product = await addProduct("Amoxil");
    const batch = await receiveBatch(product, { units: 30, cost: 12.35, batchNumber: "PC-77" });
    expect(await correctBatchCost(batch, "13.004")).toBe(true);
    expect(await query("SELECT cost_price FROM stock_batches WHERE id = ?", [batch])).toEqual([{ cost_price: 13 }]);
    const [audit] = await query<{ details: string }>("SELECT details FROM audit_logs WHERE action = 'BATCH_COST_CORRECTED'");
    expect(JSON.parse(audit.details)).toMatchObject({ product_id: product, batch_number: "PC-77", previous_cost_price: 12.35, cost_price: 13 });

    expect(await correctBatchCost(batch, "13.001")).toBe(false);
    await expect(correctBatchCost(batch, "-2")).rejects.toThrow(BATCH_COST_INVALID_MESSAGE);
    await softDelete("stock_batches", batch);
    await expect(correctBatchCost(batch, "14")).rejects.toThrow(BATCH_MISSING_MESSAGE);
  });
});
