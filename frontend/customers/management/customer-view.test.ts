import { describe, expect, it } from "vitest";
import type { CustomerRow } from "../customer-records";
import { customerFigures, itemSummary, tierForSpend, tierList, toCustomerView } from "./customer-view";

const builtIn = tierList([]);
const storeTiers = tierList([
  { id: "t1", name: "Regular", min_spend: 1000, points_multiplier: 1 },
  { id: "t2", name: "Star", min_spend: 5000, points_multiplier: 2 },
]);

describe("the tier a customer is shown in", () => {
  it.each([
    [0, builtIn, "Bronze"],
    [99_999.99, builtIn, "Bronze"],
    [150_000, builtIn, "Silver"],
    [300_000, builtIn, "Gold"],
    [600_000, builtIn, "Platinum"],
    // Below the store's lowest tier: that lowest tier.
    [200, storeTiers, "Regular"],
    [5000, storeTiers, "Star"],
    [10, [], "Bronze"],
  ])("net spend %d", (spend, tiers, expected) => {
    expect(tierForSpend(spend, tiers)).toBe(expected);
  });
});

function row(index: number, points: number, spent = 0): CustomerRow {
  return {
    id: `c-${index}`,
    first_name: ` Ada${index}`,
    last_name: null,
    outstanding_balance: 0,
    loyalty_points: points,
    total_spent: spent,
    last_visit: null,
    visit_count: 0,
    created_at: null,
    is_active: 1,
  };
}

describe("the page figures", () => {
  it("averages points over the members only and splits customers by tier, highest first", () => {
    const customers = Array.from({ length: 40 }, (_, i) => toCustomerView(row(i, i < 10 ? 15 : 0, i < 4 ? 600_000 : 0), builtIn, "2026-12-26"));
    const figures = customerFigures(customers, builtIn);
    expect(figures).toMatchObject({ totalCustomers: 40, loyaltyMembers: 10, totalPoints: 150, avgPoints: 15 });
    expect(figures.segmentation).toEqual([
      { name: "Platinum", count: 4, percentage: 10 },
      { name: "Gold", count: 0, percentage: 0 },
      { name: "Silver", count: 0, percentage: 0 },
      { name: "Bronze", count: 36, percentage: 90 },
    ]);
    expect(customers[0]).toMatchObject({ name: "Ada0", joinDate: "2026-12-26", status: "active" });
  });

  it("gives 0 points a member without members", () => {
    expect(customerFigures([], builtIn).avgPoints).toBe(0);
  });
});

describe("the items of an activity entry", () => {
  it.each([
    [["Paracetamol", "Vitamin C", "Plaster", "Gauze"], 4, "Paracetamol, Vitamin C +2 more"],
    [["Paracetamol"], 1, "Paracetamol"],
    [[], 3, "3 item(s)"],
  ])("%j", (itemNames, itemCount, expected) => {
    expect(itemSummary({ itemNames, itemCount })).toBe(expected);
  });
});
