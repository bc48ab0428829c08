import { describe, expect, it } from "vitest";
import {
  addOrMergeLineItem,
  clampMoneyInput,
  clampReceivedQuantity,
  clearImmediateOnlyFields,
  costOverriddenLines,
  countSellingPriceOverrides,
  formatProductNamesList,
  getLineTotal,
  getOrderTotal,
  getReceiveZeroCostItems,
  getReceiveZeroSellingPriceItems,
  getValidatedAmountPaid,
  getZeroCostLineItems,
  getZeroSellingPriceLineItems,
  markRepricedLines,
  outstandingBulkQuantity,
  resolveBaseUnitCost,
  resolveReceiveButtonLabel,
  sellingPricePlaceholder,
  type PurchaseOrderLine,
  type ReceiveLine,
} from "./line-arithmetic";
import { purchaseOrderNumber } from "./purchase-order-number";

const line = (fields: Partial<PurchaseOrderLine>): PurchaseOrderLine => ({ product_id: "p", bulk_quantity: 1, units_per_bulk: 1, unit_cost: 0, ...fields });

describe("line and order totals", () => {
  it.each([
    ["standard, 3 cartons at 1200, override ignored", line({ bulk_quantity: 3, unit_cost: 1200, units_per_bulk: 12, cost_price_override: 50 }), "standard", 3600],
    ["immediate, 2 x 12 at an override of 95.5", line({ bulk_quantity: 2, units_per_bulk: 12, unit_cost: 1000, cost_price_override: 95.5 }), "immediate", 2292],
    ["immediate, override typed as text", line({ bulk_quantity: 2, units_per_bulk: 12, unit_cost: 1000, cost_price_override: "95.5" }), "immediate", 2292],
    ["immediate, empty override uses the bulk cost", line({ bulk_quantity: 2, units_per_bulk: 12, unit_cost: 1000, cost_price_override: "" }), "immediate", 2000],
    ["immediate, override rounds the base cost first", line({ bulk_quantity: 1, units_per_bulk: 3, unit_cost: 10, cost_price_override: 3.333 }), "immediate", 9.99],
  ] as const)("%s", (_name, input, type, total) => {
    expect(getLineTotal(input, type)).toBe(total);
  });

  it("sums an order and rounds it once", () => {
    const lines = [line({ bulk_quantity: 3, unit_cost: 0.1 }), line({ bulk_quantity: 3, unit_cost: 0.2 })];
    expect(getOrderTotal(lines, "standard")).toBe(0.9);
  });

  it.each([
    [null, 1000, 12, 83.33],
    ["", 1000, 12, 83.33],
    [95.5, 1000, 12, 95.5],
    [-4, 1000, 12, 0],
    ["abc", 1000, 12, 0],
    [null, 1000, 0, 1000],
    [null, 1000, null, 1000],
  ] as const)("base cost of override %j, unit cost %j, %j per bulk is %j", (override, unitCost, perBulk, cost) => {
    expect(resolveBaseUnitCost(override, unitCost, perBulk)).toBe(cost);
  });

  it.each([
    ["abc", 7500, 0],
    [-5, 7500, 0],
    [9000, 7500.456, 7500.46],
    ["1200.5", 7500, 1200.5],
  ] as const)("amount paid %j against %j is %j", (entered, total, paid) => {
    expect(getValidatedAmountPaid(entered, total)).toBe(paid);
  });
});

describe("receipt quantities and money fields", () => {
  it.each([
    ["4", 6, 4],
    ["", 6, 0],
    ["9", 6, 6],
    ["-2", 6, 0],
    ["3.7", 6, 3],
    ["2", -1, 0],
  ] as const)("typed %j with %j outstanding gives %j", (typed, outstanding, quantity) => {
    expect(clampReceivedQuantity(typed, outstanding)).toBe(quantity);
  });

  it("counts what is outstanding from a received quantity that may be missing or negative", () => {
    expect([outstandingBulkQuantity({ bulk_quantity: 10, quantity_received: 4 }), outstandingBulkQuantity({ bulk_quantity: 10, quantity_received: -3 }), outstandingBulkQuantity({ bulk_quantity: 2, quantity_received: 5 })]).toEqual([6, 10, 0]);
    expect(["", "-3", "12.5", "abc"].map(clampMoneyInput)).toEqual(["", "0", "12.5", "abc"]);
  });
});

describe("editing lines", () => {
  const product = { id: "p1", name: "amoxil", bulk_unit: null, units_per_bulk: 12, cost_price: 80 };

  it("adds a product once and merges a second add into its line", () => {
    const first = addOrMergeLineItem([], product);
    expect(first).toEqual({ merged: false, lines: [{ product_id: "p1", product_name: "amoxil", bulk_unit: "Carton", bulk_quantity: 1, units_per_bulk: 12, unit_cost: 960, subtotal: 960 }] });
    const second = addOrMergeLineItem(first.lines, product);
    expect(second.merged).toBe(true);
    expect(second.lines.map((l) => [l.product_id, l.bulk_quantity])).toEqual([["p1", 2]]);
    expect(addOrMergeLineItem([], { id: "p2" }).lines[0]).toMatchObject({ units_per_bulk: 1, unit_cost: 0, bulk_unit: "Carton" });
  });

  it("drops the immediate-only fields and marks lines whose price changed as text", () => {
    const lines = [
      line({ id: "a", selling_price: 500, cost_price_override: 40, lot_number: "L1", expiry_date: "2027-01-01" }),
      line({ id: "b", selling_price: null }),
      line({ id: "c", selling_price: "750" }),
    ];
    expect(clearImmediateOnlyFields(lines)[0]).toEqual({ id: "a", product_id: "p", bulk_quantity: 1, units_per_bulk: 1, unit_cost: 0 });
    expect(markRepricedLines(lines, { a: 500, b: null, c: 700 }).map((l) => l.reprice)).toEqual([false, false, true]);
  });

  it("counts price changes and finds zero-cost and zero-price lines", () => {
    const products = [
      { id: "p1", selling_price: 500 },
      { id: "p2", selling_price: 0 },
    ];
    const lines = [
      line({ product_id: "p1", selling_price: 500, unit_cost: 1200, units_per_bulk: 12 }),
      line({ product_id: "p1", selling_price: 650, unit_cost: 0 }),
      line({ product_id: "p2", unit_cost: 100 }),
      line({ product_id: "p2", bulk_quantity: 0, unit_cost: 0 }),
    ];
    expect(countSellingPriceOverrides(lines, products)).toBe(1);
    expect(getZeroCostLineItems(lines)).toEqual([lines[1]]);
    expect(getZeroSellingPriceLineItems(lines, products)).toEqual([lines[2]]);
  });
});

describe("receipt checks", () => {
  const orderLines = [
    { id: "l1", product_id: "p1", unit_cost: 1200, units_per_bulk: 12, product_units_per_bulk: 10, current_selling_price: 150 },
    { id: "l2", product_id: "p2", unit_cost: 0, units_per_bulk: 1, product_units_per_bulk: null, current_selling_price: null },
  ];
  const receipt = (fields: Partial<ReceiveLine>): ReceiveLine => ({ po_item_id: "l1", product_id: "p1", quantity: 1, ...fields });

  it("finds lines received at no cost: typed 0, an order line at no cost, or no order line at all", () => {
    const lines = [
      receipt({}),
      receipt({ cost_price: "0" }),
      receipt({ po_item_id: "l2", product_id: "p2" }),
      receipt({ po_item_id: "l2", product_id: "p2", cost_price: 40 }),
      receipt({ po_item_id: "gone", product_id: "p9" }),
      receipt({ cost_price: 0, quantity: 0 }),
    ];
    expect(getReceiveZeroCostItems(lines, orderLines)).toEqual([lines[1], lines[2], lines[4]]);
  });

  it("finds lines whose product would sell for nothing, and the typed costs to announce", () => {
    const lines = [receipt({}), receipt({ selling_price: 0 }), receipt({ po_item_id: "l2", product_id: "p2" }), receipt({ po_item_id: "l2", product_id: "p2", selling_price: 90 })];
    expect(getReceiveZeroSellingPriceItems(lines, orderLines)).toEqual([lines[1], lines[2]]);
    expect(costOverriddenLines([receipt({ cost_price: 95 }), receipt({ cost_price: 80, quantity: null }), receipt({ cost_price: 70, quantity: 0 }), receipt({ cost_price: "" })])).toEqual([
      { productId: "p1", cost: 95 },
      { productId: "p1", cost: 80 },
    ]);
  });
});

describe("names and labels", () => {
  it.each([
    [["A"], "A"],
    [["A", "B", "C"], "A, B, C"],
    [["A", "B", "C", "D", "E"], "A, B, C and 2 more"],
  ])("lists %j as %j", (names, text) => {
    expect(formatProductNamesList(names)).toBe(text);
  });

  it.each([
    [true, true, "Receive with ₦0 Cost & Sell Price"],
    [true, false, "Receive with ₦0 Cost"],
    [false, true, "Receive with ₦0 Sell Price"],
    [false, false, "Receive Purchase"],
  ])("zero cost %j and zero selling price %j label the button %j", (zeroCost, zeroPrice, label) => {
    expect(resolveReceiveButtonLabel(zeroCost, zeroPrice, "NGN")).toBe(label);
  });

  it("shows the current price or Unchanged, and the order's number or one made from its id", () => {
    expect([sellingPricePlaceholder(null, "NGN"), sellingPricePlaceholder(1500, "NGN")]).toEqual(["Unchanged", "₦1,500"]);
    expect(purchaseOrderNumber({ id: "3fa85f64-5717-4562-b3fc-2c963f66afa6", order_number: " " })).toBe("PO-3FA85F64");
    expect(purchaseOrderNumber({ id: "3fa85f64-5717", order_number: "LPO-2026-7" })).toBe("LPO-2026-7");
  });
});
