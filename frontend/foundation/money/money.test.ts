import { describe, expect, it } from "vitest";
import {
  calculateAvgBasket,
  calculateCartTotals,
  calculateCashShortfall,
  calculateDiscountAmount,
  calculateMaxAllowedCreditSplit,
  calculateMixedAmountPaid,
  calculateMixedChangeDue,
  calculateNetSaleAmount,
  calculateProportionalRefund,
  calculateSalePaymentStatus,
  calculateSplitShortage,
  calculateTax,
  calculateTaxPercentage,
  calculateTotal,
  getQuickCashOptions,
  isCreditSplitOverAllocated,
  roundMoney,
  type DiscountType,
  type PaymentSplit,
} from "./money";

describe("roundMoney", () => {
  it.each([
    [1.005, 1],
    [0.125, 0.13],
    [1.255, 1.25],
    [8.345, 8.35],
    [-0.125, -0.12],
    [0.1 + 0.2, 0.3],
    [967.5, 967.5],
  ])("rounds %s to %s in binary floating point", (x, expected) => {
    expect(roundMoney(x)).toBe(expected);
  });
});

describe("worked carts", () => {
  const line = (unitPrice: number, quantity: number) => ({ subtotal: roundMoney(unitPrice * quantity) });

  it.each<{
    name: string;
    lines: { subtotal: number }[];
    discount: number;
    type: DiscountType;
    vat: number;
    expected: { subtotal: number; discountAmount: number; tax: number; total: number };
    quickCash: number[];
  }>([
    {
      name: "600 + 400, 10 % off, VAT 7.5 charged after the discount",
      lines: [line(600, 1), line(400, 1)],
      discount: 10,
      type: "percentage",
      vat: 7.5,
      expected: { subtotal: 1000, discountAmount: 100, tax: 67.5, total: 967.5 },
      quickCash: [968, 1000, 2000, 5000],
    },
    {
      name: "3 x 333.33, 12.5 % off, VAT 7.5",
      lines: [line(333.33, 3)],
      discount: 12.5,
      type: "percentage",
      vat: 7.5,
      expected: { subtotal: 999.99, discountAmount: 125, tax: 65.62, total: 940.61 },
      quickCash: [941, 1000, 2000, 5000],
    },
    {
      name: "a fixed 800 on 500 discounts only the 500",
      lines: [line(250, 2)],
      discount: 800,
      type: "fixed",
      vat: 7.5,
      expected: { subtotal: 500, discountAmount: 500, tax: 0, total: 0 },
      quickCash: [],
    },
    {
      name: "a percentage above 100 discounts only the subtotal",
      lines: [line(120, 1)],
      discount: 150,
      type: "percentage",
      vat: 7.5,
      expected: { subtotal: 120, discountAmount: 120, tax: 0, total: 0 },
      quickCash: [],
    },
    {
      name: "100 % off",
      lines: [line(1250, 1)],
      discount: 100,
      type: "percentage",
      vat: 7.5,
      expected: { subtotal: 1250, discountAmount: 1250, tax: 0, total: 0 },
      quickCash: [],
    },
    {
      name: "3 x 1.00 at VAT 7.5 rounds the tax 0.22499... down",
      lines: [line(1, 3)],
      discount: 0,
      type: "fixed",
      vat: 7.5,
      expected: { subtotal: 3, discountAmount: 0, tax: 0.22, total: 3.22 },
      quickCash: [4, 500, 1000, 2000],
    },
    {
      name: "fixed 100 off 1000 at VAT 7.5 taxes 900",
      lines: [line(1000, 1)],
      discount: 100,
      type: "fixed",
      vat: 7.5,
      expected: { subtotal: 1000, discountAmount: 100, tax: 67.5, total: 967.5 },
      quickCash: [968, 1000, 2000, 5000],
    },
    {
      name: "a negative discount is ignored",
      lines: [line(1250, 1)],
      discount: -50,
      type: "fixed",
      vat: 0,
      expected: { subtotal: 1250, discountAmount: 0, tax: 0, total: 1250 },
      quickCash: [1250, 1500, 2000, 5000],
    },
  ])("$name", ({ lines, discount, type, vat, expected, quickCash }) => {
    const totals = calculateCartTotals(lines, discount, type, vat);
    expect(totals).toEqual(expected);
    expect(getQuickCashOptions(totals.total)).toEqual(quickCash);
  });

  it("tolerates lines without a subtotal", () => {
    expect(calculateCartTotals([{ subtotal: 10.1 }, {}, { subtotal: null }], 0, "fixed", 0).subtotal).toBe(10.1);
  });

  it("reports the tax percentage of the discounted sale below the VAT rate", () => {
    expect(calculateTaxPercentage(67.5, 1000)).toBe(6.75);
    expect(calculateTaxPercentage(10, 0)).toBe(0);
  });

  it("gives no discount or tax on negative inputs", () => {
    expect(calculateDiscountAmount(-10, 5, "fixed")).toBe(0);
    expect(calculateTax(-1, 7.5)).toBe(0);
    expect(calculateTax(100, -7.5)).toBe(0);
    expect(calculateTotal(100, 0, 150)).toBe(0);
  });
});

describe("getQuickCashOptions", () => {
  it.each([
    [1250, [1250, 1500, 2000, 5000]],
    [967.5, [968, 1000, 2000, 5000]],
    [0.01, [1, 500, 1000, 2000]],
    [60000, [60000, 100000]],
    [100000, [100000]],
    [5000, [5000, 6000, 10000, 20000]],
    [0, []],
    [-5, []],
    [Number.NaN, []],
    [Number.POSITIVE_INFINITY, []],
  ])("offers for %s: %j", (amount, expected) => {
    expect(getQuickCashOptions(amount)).toEqual(expected);
  });
});

describe("split payments", () => {
  const cash500credit600: PaymentSplit[] = [
    { method: "cash", amount: 500 },
    { method: "credit", amount: 600 },
  ];

  it("caps credit at what the other splits leave unpaid", () => {
    expect(calculateMixedAmountPaid(cash500credit600)).toBe(500);
    expect(calculateMaxAllowedCreditSplit(cash500credit600, 1000)).toBe(500);
    expect(isCreditSplitOverAllocated(cash500credit600, 1000)).toBe(true);
    expect(calculateSplitShortage(cash500credit600, 1000)).toEqual({
      isFullyCovered: true,
      totalSplitAmount: 1100,
      shortageAmount: 0,
      changeDueAmount: 100,
    });
  });

  it("allows a cent of slack on credit and on coverage", () => {
    const splits: PaymentSplit[] = [
      { method: "card", amount: 333.33, accountId: "acc-1" },
      { method: "credit", amount: 666.68 },
    ];
    expect(isCreditSplitOverAllocated(splits, 1000)).toBe(false);
    expect(isCreditSplitOverAllocated([{ method: "credit", amount: 1000.02 }], 1000)).toBe(true);
    expect(calculateSplitShortage([{ method: "cash", amount: 999.99 }], 1000)).toMatchObject({
      isFullyCovered: true,
      shortageAmount: 0.01,
    });
    expect(calculateSplitShortage([{ method: "cash", amount: 999.98 }], 1000).isFullyCovered).toBe(false);
  });

  it("counts negative and missing amounts as 0", () => {
    const splits = [
      { method: "cash", amount: -200 },
      { method: "transfer" },
      { method: "card", amount: 0.1 },
      { method: "card", amount: 0.2 },
    ] as PaymentSplit[];
    expect(calculateMixedAmountPaid(splits)).toBe(0.3);
    expect(calculateSplitShortage(splits, 0.3)).toMatchObject({ isFullyCovered: true, changeDueAmount: 0 });
  });

  it("gives change only from money handed over, never from credit", () => {
    expect(calculateMixedChangeDue([{ method: "cash", amount: 1500 }, { method: "credit", amount: 200 }], 1200)).toBe(300);
    expect(calculateMixedChangeDue([{ method: "cash", amount: 500 }, { method: "credit", amount: 900 }], 1200)).toBe(0);
  });

  it.each([
    ["credit", [], "pending"],
    ["mixed", [{ method: "cash", amount: 10 }, { method: "credit", amount: 5 }], "partial"],
    ["mixed", [{ method: "cash", amount: 10 }, { method: "credit", amount: 0 }], "completed"],
    ["mixed", undefined, "completed"],
    ["cash", [{ method: "credit", amount: 5 }], "completed"],
  ] as const)("a %s sale with splits %j is %s", (method, splits, expected) => {
    expect(calculateSalePaymentStatus(method, splits)).toBe(expected);
  });
});

describe("cash shortfall", () => {
  it.each([
    [500, 967.5, 467.5],
    [1000, 967.5, 0],
    [-20, 100, 100],
    [Number.NaN, 100, 0],
    [50, -1, 0],
  ])("tendered %s against %s is short by %s", (tendered, total, expected) => {
    expect(calculateCashShortfall(tendered, total)).toBe(expected);
  });
});

describe("refunds and net sales", () => {
  it.each([
    // Half the goods of a 1000 sale with 75 tax and 100 discount.
    [{ itemsSubtotal: 500, saleSubtotal: 1000, saleTaxAmount: 75, saleDiscountAmount: 100 }, 487.5],
    // One of three equal lines: the shares carry fractions of a cent.
    [{ itemsSubtotal: 333.33, saleSubtotal: 999.99, saleTaxAmount: 65.62, saleDiscountAmount: 125 }, 313.54],
    [{ itemsSubtotal: 200, saleSubtotal: 0, saleTaxAmount: 10, saleDiscountAmount: 5 }, 200],
    [{ itemsSubtotal: 100, saleSubtotal: 100, saleTaxAmount: 0, saleDiscountAmount: 150 }, 0],
  ])("refunds %j as %s", (input, expected) => {
    expect(calculateProportionalRefund(input)).toBe(expected);
  });

  it("averages net sale amounts, missing values counting as 0", () => {
    expect(calculateNetSaleAmount(100, 150)).toBe(0);
    expect(calculateNetSaleAmount(null, undefined)).toBe(0);
    expect(calculateAvgBasket([])).toBe(0);
    expect(
      calculateAvgBasket([
        { totalAmount: 100, totalRefunded: 40 },
        { totalAmount: 50 },
        { totalAmount: 10, totalRefunded: 20 },
      ]),
    ).toBe(110 / 3);
  });
});
