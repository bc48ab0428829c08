import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { query } from "@/data/db";
import { ENGINES, type TestDatabase } from "@/data/testing/test-database";
import { insert, update } from "@/data/writes";
import { closeShop, openSale, openShop } from "@/stock/test-fixtures";
import {
  applySaleLoyalty,
  calculateEarnedPoints,
  calculateExpiringPoints,
  InsufficientLoyaltyPointsError,
  LoyaltyRedemptionBelowMinimumError,
  type LoyaltyLedgerRow,
} from ".";

const NOW = new Date("2026-06-15T10:00:00.000Z");
const monthsAgo = (months: number) => {
  const date = new Date(NOW);
  date.setMonth(date.getMonth() - months);
  return date.toISOString();
};
const row = (points: number, created_at: string | null, type = "earned"): LoyaltyLedgerRow => ({ points, type, created_at });

describe("calculateExpiringPoints", () => {
  it.each<[string, LoyaltyLedgerRow[], number, number]>([
    ["a redemption uses the oldest lot first", [row(300, monthsAgo(13)), row(-100, monthsAgo(6), "redeemed"), row(50, monthsAgo(0))], 250, 200],
    ["capped at the balance", [row(300, monthsAgo(13))], 80, 80],
    ["nothing expires inside the window", [row(300, monthsAgo(11))], 300, 0],
    ["undated lots never expire and go last", [row(100, null), row(-100, monthsAgo(2), "redeemed"), row(100, monthsAgo(14))], 100, 0],
    ["an empty ledger", [], 100, 0],
    ["no balance", [row(300, monthsAgo(13))], 0, 0],
  ])("%s", (_, ledger, balance, expected) => {
    expect(calculateExpiringPoints(ledger, balance, NOW)).toBe(expected);
  });

  it("moves the cut-off back by calendar months, clamping to the month's end", () => {
    const now = new Date(2028, 1, 29, 9, 30);
    const justAfter = new Date(2027, 1, 28, 9, 31).toISOString();
    const justBefore = new Date(2027, 1, 28, 9, 29).toISOString();
    expect(calculateExpiringPoints([row(10, justAfter)], 10, now)).toBe(0);
    expect(calculateExpiringPoints([row(10, justBefore)], 10, now)).toBe(10);
  });
});

describe.each(ENGINES)("sale loyalty on the %s engine", (engine) => {
  let test: TestDatabase | undefined;
  let customerId: string;
  beforeEach(async () => {
    test = await openShop(engine);
    customerId = await insert("customers", { first_name: "ada", loyalty_points: 0 });
  });
  afterEach(() => closeShop(test));

  const ledger = () =>
    query<{ points: number; type: string; transaction_id: string }>(
      "SELECT points, type, transaction_id FROM loyalty_transactions WHERE customer_id = ? ORDER BY rowid",
      [customerId],
    );
  const balance = async () => Number((await query<{ p: number }>("SELECT loyalty_points AS p FROM customers WHERE id = ?", [customerId]))[0].p);

  it("earns at the multiplier of the highest tier the spend before the sale reaches", async () => {
    const customer = { id: customerId };
    expect(await calculateEarnedPoints(customer, true, 12_345, 0.01)).toBe(123);
    await insert("loyalty_tiers", { name: "Bronze", min_spend: 0, points_multiplier: 1 });
    await insert("loyalty_tiers", { name: "Silver", min_spend: 100_000, points_multiplier: 1.5 });
    await insert("sales", { transaction_number: "TXN-A", customer_id: customerId, subtotal: 99_999, total_amount: 99_999 });
    expect(await calculateEarnedPoints(customer, true, 12_345, 0.01)).toBe(123);

    // A refunded sale adds nothing to the spend; one more unit of currency reaches the next tier.
    const big = await insert("sales", { transaction_number: "TXN-B", customer_id: customerId, subtotal: 1000, total_amount: 1000 });
    await insert("returns", { sale_id: big, user_id: "cashier-1", total_refunded: 1000 });
    expect(await calculateEarnedPoints(customer, true, 12_345, 0.01)).toBe(123);
    await insert("sales", { transaction_number: "TXN-C", customer_id: customerId, subtotal: 1, total_amount: 1 });
    expect(await calculateEarnedPoints(customer, true, 12_345, null)).toBe(185);

    expect(await calculateEarnedPoints(null, true, 12_345, 0.01)).toBe(0);
    expect(await calculateEarnedPoints(customer, false, 12_345, 0.01)).toBe(0);
  });

  it("writes off expired points, adds the earned and takes the reward, tagged with the sale", async () => {
    const daysAgo = (days: number) => new Date(Date.now() - days * 86_400_000).toISOString();
    await insert("loyalty_transactions", { customer_id: customerId, points: 300, type: "earned", created_at: daysAgo(400) });
    await insert("loyalty_transactions", { customer_id: customerId, points: 150, type: "earned", created_at: daysAgo(3) });
    await update("customers", customerId, { loyalty_points: 450 });
    await openSale("S1");

    await applySaleLoyalty({ id: customerId }, true, 9, { id: "r-1", pointsCost: 100 }, "S1", "S1");
    expect(await balance()).toBe(59);
    expect((await ledger()).slice(2)).toEqual([
      { points: -300, type: "expired", transaction_id: "S1" },
      { points: 9, type: "earned", transaction_id: "S1" },
      { points: -100, type: "redeemed", transaction_id: "S1" },
    ]);
  });

  it.each([
    [0, LoyaltyRedemptionBelowMinimumError, "This reward has no points cost to redeem"],
    [50, LoyaltyRedemptionBelowMinimumError, "Rewards must cost at least 100 points to redeem"],
    [200, InsufficientLoyaltyPointsError, "Customer only has 150 unexpired points — this reward costs 200"],
  ])("refuses a reward costing %d and writes nothing", async (cost, kind, message) => {
    await update("customers", customerId, { loyalty_points: 150 });
    const attempt = applySaleLoyalty({ id: customerId }, true, 10, { id: "r", pointsCost: cost }, "S1", "S1");
    await expect(attempt).rejects.toThrow(new kind(message));
    await expect(attempt).rejects.toBeInstanceOf(kind);
    expect(await balance()).toBe(150);
    expect(await ledger()).toEqual([]);
  });

  it("does nothing with the program off, without a customer, or with nothing earned or redeemed", async () => {
    await applySaleLoyalty({ id: customerId }, false, 10, null, "S1", "S1");
    await applySaleLoyalty(null, true, 10, null, "S1", "S1");
    await applySaleLoyalty({ id: customerId }, true, 0, null, "S1", "S1");
    expect(await ledger()).toEqual([]);
  });
});
