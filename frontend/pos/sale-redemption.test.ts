import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { query } from "@/data/db";
import { ENGINES } from "@/data/testing/test-database";
import { insert } from "@/data/writes";
import { closeShop } from "@/stock/test-fixtures";
import { InsufficientLoyaltyPointsError, LoyaltyRedemptionBelowMinimumError } from "@/customers";
import { commitSale } from "./sale-commit";
import { addCustomer, lineOf, openTill, rowCounts, saleInput, type Till } from "./sale-test-fixtures";

describe.each(ENGINES)("redeeming a reward in a sale on the %s engine", (engine) => {
  let till: Till;
  beforeEach(async () => {
    till = await openTill(engine);
  });
  afterEach(() => closeShop(till?.test));

  const reward = (pointsCost: number) => ({ id: "r-1", label: "Discount", pointsCost, discountValue: 100 });
  const sell = (customerId: string, pointsCost: number) =>
    commitSale(saleInput([lineOf(till.zinc)], { customer: { id: customerId }, redeemedOption: reward(pointsCost), earnedPoints: 4 }));

  it("accepts a reward that costs exactly the unexpired points", async () => {
    const customerId = await addCustomer(0, 100);
    await insert("loyalty_transactions", { customer_id: customerId, points: 100, type: "earned" });
    await sell(customerId, 100);
    const [row] = await query<{ p: number }>("SELECT loyalty_points AS p FROM customers WHERE id = ?", [customerId]);
    expect(Number(row.p)).toBe(4);
  });

  it.each<[number, number, new (message: string) => Error, string]>([
    [50, 450, LoyaltyRedemptionBelowMinimumError, "Rewards must cost at least 100 points to redeem"],
    [0, 450, LoyaltyRedemptionBelowMinimumError, "This reward has no points cost to redeem"],
    [500, 450, InsufficientLoyaltyPointsError, "Customer only has 450 unexpired points — this reward costs 500"],
  ])("refuses a reward costing %d with %d points and undoes the whole sale", async (cost, held, kind, message) => {
    const customerId = await addCustomer(0, held);
    const before = await rowCounts();
    const attempt = sell(customerId, cost);
    await expect(attempt).rejects.toThrow(message);
    await expect(attempt).rejects.toBeInstanceOf(kind);
    expect(await rowCounts()).toEqual(before);
  });
});
