import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { query, transaction } from "@/data/db";
import { ENGINES, type TestDatabase } from "@/data/testing/test-database";
import { insert, softDelete, update } from "@/data/writes";
import { closeShop, openShop, STORE_ID } from "@/stock/test-fixtures";
import {
  applySaleLoyalty,
  calculateEarnedPoints,
  customerTierName,
  displayedLoyaltyTiers,
  ensureLoyaltyDefaultsSeeded,
  getLoyaltyRedemptionOptions,
  getLoyaltyTiers,
  parseEarnRate,
  reverseReturnLoyalty,
  tierValues,
  TIER_NAME_REQUIRED,
  TIER_NEGATIVE_MESSAGE,
  EARN_RATE_INVALID,
} from ".";

describe("loyalty settings values", () => {
  const form = { name: " Gold ", minSpend: "300000", multiplier: "2", color: "bg-yellow-500", benefits: "Priority support, , Birthday 10% " };
  it.each<[string, Partial<typeof form>, ReturnType<typeof tierValues>]>([
    ["a full tier", {}, { ok: true, values: { name: "Gold", min_spend: 300000, points_multiplier: 2, color: "bg-yellow-500", benefits: ["Priority support", "Birthday 10%"] } }],
    ["text figures fall back", { minSpend: "x", multiplier: "0", color: "pink" }, { ok: true, values: { name: "Gold", min_spend: 0, points_multiplier: 1, color: "bg-gray-400", benefits: ["Priority support", "Birthday 10%"] } }],
    ["a blank name", { name: "  " }, { ok: false, error: TIER_NAME_REQUIRED }],
    ["a negative multiplier", { multiplier: "-1" }, { ok: false, error: TIER_NEGATIVE_MESSAGE }],
    ["a negative minimum spend", { minSpend: "-5" }, { ok: false, error: TIER_NEGATIVE_MESSAGE }],
  ])("%s", (_, change, expected) => {
    expect(tierValues({ ...form, ...change })).toEqual(expected);
  });

  it("reads the earn rate per 100 of currency", () => {
    expect(parseEarnRate("1.5")).toEqual({ ok: true, values: 0.015 });
    for (const bad of ["", "abc", "-1"]) expect(parseEarnRate(bad)).toEqual({ ok: false, error: EARN_RATE_INVALID });
  });

  it("shows the defaults without stored tiers, by spend, with the shopping assistant outside pharmacies", () => {
    expect([0, 150_000, 300_000, 600_000].map((spend) => customerTierName([], spend))).toEqual(["Bronze", "Silver", "Gold", "Platinum"]);
    expect(customerTierName([{ name: "Club", min_spend: 1000 }, { name: "Elite", min_spend: 5000 }], 200)).toBe("Club");
    expect(displayedLoyaltyTiers([], "shop")[3].benefits).toContain("Shopping assistant");
    expect(displayedLoyaltyTiers([], "pharmacy")[3].benefits).toContain("Personal specialist");
  });
});

describe.each(ENGINES)("the loyalty program on the %s engine", (engine) => {
  let test: TestDatabase | undefined;
  let customerId: string;
  beforeEach(async () => {
    test = await openShop(engine);
    customerId = await insert("customers", { first_name: "ada", loyalty_points: 0 });
  });
  afterEach(() => {
    vi.useRealTimers();
    closeShop(test);
  });

  const ledger = () =>
    query<{ points: number; type: string; transaction_id: string }>(
      "SELECT points, type, transaction_id FROM loyalty_transactions WHERE customer_id = ? ORDER BY rowid",
      [customerId],
    );
  const balance = async () => Number((await query<{ p: number }>("SELECT loyalty_points AS p FROM customers WHERE id = ?", [customerId]))[0].p);

  it("seeds the default tiers and rewards once, with the same ids on every till", async () => {
    await ensureLoyaltyDefaultsSeeded("owner-1", "₦");
    const ids = async () => (await query<{ id: string }>("SELECT id FROM loyalty_tiers UNION ALL SELECT id FROM loyalty_redemption_options ORDER BY id")).map((row) => row.id);
    const first = await ids();
    expect(first).toHaveLength(7);
    expect((await getLoyaltyTiers()).map((tier) => [tier.name, tier.min_spend, tier.points_multiplier])).toEqual([
      ["Bronze", 0, 1],
      ["Silver", 100000, 1.5],
      ["Gold", 300000, 2],
      ["Platinum", 500000, 3],
    ]);
    expect((await getLoyaltyRedemptionOptions()).map((reward) => reward.label)).toEqual(["₦500 Discount", "₦1,000 Discount", "Free Delivery"]);

    // Deleting them all and opening the settings again adds nothing.
    for (const tier of await getLoyaltyTiers()) await softDelete("loyalty_tiers", tier.id);
    await ensureLoyaltyDefaultsSeeded("owner-1");
    expect(await getLoyaltyTiers()).toEqual([]);

    closeShop(test);
    test = await openShop(engine);
    await ensureLoyaltyDefaultsSeeded("owner-2", "₦");
    expect(await ids()).toEqual(first);
  });

  it("seeds only what the store lacks and marks it seeded", async () => {
    await insert("loyalty_tiers", { name: "House", min_spend: 0, points_multiplier: 1 });
    await ensureLoyaltyDefaultsSeeded(null);
    expect((await getLoyaltyTiers()).map((tier) => tier.name)).toEqual(["House"]);
    expect(await getLoyaltyRedemptionOptions()).toHaveLength(3);
    const [store] = await query<{ at: string | null }>("SELECT loyalty_defaults_seeded_at AS at FROM stores WHERE id = ?", [STORE_ID]);
    expect(store.at).toEqual(expect.any(String));
  });

  it("earns at the default tiers' multipliers from 100,000 of net spend", async () => {
    await ensureLoyaltyDefaultsSeeded(null);
    await insert("sales", { transaction_number: "TXN-A", customer_id: customerId, subtotal: 99_999.99, total_amount: 99_999.99 });
    expect(await calculateEarnedPoints({ id: customerId }, true, 1000, 0.01)).toBe(10);
    await insert("sales", { transaction_number: "TXN-B", customer_id: customerId, subtotal: 0.01, total_amount: 0.01 });
    expect(await calculateEarnedPoints({ id: customerId }, true, 1000, 0.01)).toBe(15);
  });

  it("writes off the points of the old lot a redemption left, at the next sale", async () => {
    vi.useFakeTimers({ toFake: ["Date"], now: new Date("2026-06-15T10:00:00.000Z") });
    const at = (iso: string) => ({ customer_id: customerId, created_at: iso });
    await insert("loyalty_transactions", { ...at("2025-05-15T10:00:00.000Z"), points: 300, type: "earned" });
    await insert("loyalty_transactions", { ...at("2025-12-15T10:00:00.000Z"), points: -100, type: "redeemed" });
    await insert("loyalty_transactions", { ...at("2026-06-08T10:00:00.000Z"), points: 50, type: "earned" });
    await update("customers", customerId, { loyalty_points: 250 });

    await transaction((tx) => applySaleLoyalty({ id: customerId }, true, 10, null, "S1", "S1", tx));
    expect((await ledger()).slice(3)).toEqual([
      { points: -200, type: "expired", transaction_id: "S1" },
      { points: 10, type: "earned", transaction_id: "S1" },
    ]);
    expect(await balance()).toBe(60);
  });

  describe("returns", () => {
    let saleId: string;
    let productId: string;
    beforeEach(async () => {
      productId = await insert("products", { name: "zinc", selling_price: 100 });
      saleId = await insert("sales", {
        transaction_number: "TXN-R",
        customer_id: customerId,
        subtotal: 1000,
        total_amount: 1000,
        points_earned: 9,
        points_redeemed: 500,
      });
      await update("customers", customerId, { loyalty_points: 20 });
    });

    async function giveBack(units: number, fullyReturned: boolean, services = 0): Promise<string> {
      return transaction(async (tx) => {
        const returnId = await insert("returns", { sale_id: saleId, user_id: "cashier-1", total_refunded: units * 100 + services }, { tx });
        if (units > 0) {
          await insert("return_items", { return_id: returnId, product_id: productId, quantity: units, unit_price: 100, subtotal: units * 100 }, { tx });
        }
        await reverseReturnLoyalty(saleId, returnId, { fullyReturned }, tx);
        return returnId;
      });
    }

    it("takes back and gives back points by the cumulative returned share, to the last point", async () => {
      const first = await giveBack(5, false);
      expect(await balance()).toBe(20 + 250 - 4);
      const second = await giveBack(5, true);
      expect(await balance()).toBe(266 + 250 - 5);
      expect(await ledger()).toEqual([
        { points: -4, type: "earned", transaction_id: first },
        { points: 250, type: "redeemed", transaction_id: first },
        { points: -5, type: "earned", transaction_id: second },
        { points: 250, type: "redeemed", transaction_id: second },
      ]);
    });

    it("changes no points for a returned service alone, and takes back the rest when the sale is all returned", async () => {
      await giveBack(0, false, 300);
      expect(await ledger()).toEqual([]);
      await giveBack(3, false);
      expect((await ledger()).map((row) => row.points)).toEqual([-2, 150]);
      // The last units returned leave nothing returnable: whatever is left moves, whatever the share.
      await giveBack(1, true);
      expect((await ledger()).slice(2).map((row) => row.points)).toEqual([-7, 350]);
    });

    it("never leaves the balance below zero", async () => {
      await update("sales", saleId, { points_redeemed: 0 });
      await update("customers", customerId, { loyalty_points: 2 });
      await giveBack(10, true);
      expect(await balance()).toBe(0);
    });
  });
});
