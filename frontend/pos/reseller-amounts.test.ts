import { describe, expect, it } from "vitest";
import { calculateResellerAmounts } from "./reseller-amounts";

const lines = [
  { unit_price: 1200, original_unit_price: 1000, quantity: 1 },
  { unit_price: 900, original_unit_price: 1000, quantity: 1 },
];

describe("calculateResellerAmounts", () => {
  it.each([
    ["an agent earns the percentage of the net markup", lines, true, "reseller", { resellerMarkup: 100, resellerCommissionAmount: 10 }],
    ["a store markup earns no commission", lines, true, "store", { resellerMarkup: 100, resellerCommissionAmount: 0 }],
    ["prices cut below list give no markup", [{ unit_price: 800, original_unit_price: 1000, quantity: 2 }], true, "reseller", { resellerMarkup: 0, resellerCommissionAmount: 0 }],
    ["an ordinary sale has neither", lines, false, null, { resellerMarkup: 0, resellerCommissionAmount: 0 }],
    ["quantities and cents are counted, then rounded", [{ unit_price: 10.335, original_unit_price: 10, quantity: 3 }], true, "reseller", { resellerMarkup: 1.01, resellerCommissionAmount: 0.1 }],
  ] as const)("%s", (_, cart, reseller, markup, expected) => {
    expect(calculateResellerAmounts(cart, reseller, markup, 10)).toEqual(expected);
  });
});
