import { describe, expect, it } from "vitest";
import {
  describeOwedSettlement,
  describeStock,
  formatBackorderWarning,
  formatInsufficientStock,
  lowStockThreshold,
  stockLevel,
} from "./stock-wording";

describe("stock levels", () => {
  it.each([
    [0, 5, "out"],
    [-3, 5, "out"],
    [5, 5, "low"],
    [6, 5, "in"],
    [10, 0, "low"],
    [10, null, "low"],
    [11, undefined, "in"],
  ] as const)("%s units with reorder level %s is %s", (quantity, reorder, level) => {
    expect(stockLevel(quantity, reorder)).toBe(level);
  });

  it("falls back to a threshold of 10", () => {
    expect(lowStockThreshold(0)).toBe(10);
    expect(lowStockThreshold(null)).toBe(10);
    expect(lowStockThreshold(25)).toBe(25);
  });

  it.each([
    [7, 10, true, "7 left"],
    [30, 10, true, "30 left"],
    [0, 10, true, "Out of stock"],
    [7, 10, false, "Low stock"],
    [30, 10, false, "In stock"],
    [-2, 10, false, "Out of stock"],
  ])("describes %s (reorder %s, quantities visible %s) as %j", (quantity, reorder, visible, text) => {
    expect(describeStock(quantity, reorder, visible)).toBe(text);
  });
});

describe("shortage and owed-stock texts", () => {
  const texts: [actual: string, expected: string][] = [
    [formatInsufficientStock(3, true), "Insufficient stock — only 3 units available"],
    [formatInsufficientStock(1, true), "Insufficient stock — only 1 unit available"],
    [formatInsufficientStock(0, true), "Insufficient stock — only 0 units available"],
    [formatInsufficientStock(3, false), "Not enough stock for that quantity"],
    [formatBackorderWarning(3, 5, true), "Only 3 in stock. 2 will be recorded as owed until stock is received."],
    [formatBackorderWarning(0, 2, true), "Nothing in stock. 2 will be recorded as owed until stock is received."],
    [formatBackorderWarning(-4, 1, true), "Nothing in stock. 1 will be recorded as owed until stock is received."],
    [formatBackorderWarning(3, 5, false), "More than the recorded stock. The extra will be recorded as owed."],
    [describeOwedSettlement(4, 10, true), "4 already sold before this delivery. 6 will go on the shelf."],
    [describeOwedSettlement(4, 4, true), "4 already sold before this delivery. All 4 go to those sales; none go on the shelf."],
    [describeOwedSettlement(6, 2, true), "6 already sold before this delivery. All 2 go to those sales; none go on the shelf."],
    [
      describeOwedSettlement(6, 2, false),
      "Some of this was already sold before the delivery and is taken off what goes on the shelf.",
    ],
  ];
  it.each(texts.map(([actual, expected]) => [expected, actual]))("reads %j", (expected, actual) => {
    expect(actual).toBe(expected);
  });
});
