import { describe, expect, it } from "vitest";
import { buildReceiptTransaction, receiptCashierName, saleToReceiptTransaction } from "./receipt-transaction";
import { buildNewCartItem, buildNewServiceCartItem } from "./cart-lines";
import { product } from "./test-fixtures";

describe("buildReceiptTransaction", () => {
  it("lists the lines, marks services and names the customer, unpaid", () => {
    const cart = [buildNewCartItem(product()), buildNewServiceCartItem({ id: "s-1", name: "Blood pressure check", price: 500 })];
    const receipt = buildReceiptTransaction(cart, 600, 45, 0, 645, { first_name: "Ada", last_name: null, phone: "0803" }, "Bola Ade");
    expect(receipt).toMatchObject({
      cashier: "Bola Ade",
      items: [
        { id: "p-1", name: "paracetamol 500mg", quantity: 1, unit_price: 100, subtotal: 100 },
        { id: "s-1", name: "Blood pressure check (Service)", quantity: 1, unit_price: 500, subtotal: 500 },
      ],
      customer: { name: "Ada", phone: "0803" },
      subtotal: 600,
      tax: 45,
      discount: 0,
      total: 645,
      paymentMethod: "",
      amountPaid: 0,
      change: 0,
    });
    expect(receipt.id).toMatch(/^[0-9a-f]{8}-/);
    expect(buildReceiptTransaction([], 0, 0, 0, 0, null, "Cashier").customer).toBeNull();
  });

  it.each([
    [{ first_name: "Bola", last_name: "Ade", username: "bola" }, "Bola Ade"],
    [{ first_name: "Bola", last_name: null, username: "bola" }, "Bola"],
    [{ first_name: "", username: "bola" }, "bola"],
    [null, "Cashier"],
  ])("names the cashier %j as %s", (user, name) => {
    expect(receiptCashierName(user)).toBe(name);
  });
});

describe("saleToReceiptTransaction", () => {
  const stored = {
    id: "9f1c2a7e-0000-4000-8000-000000000001",
    transaction_date: "2026-06-15T10:00:00.000Z",
    created_at: "2026-06-15T09:59:59.000Z",
    cashier_name: "Bola Ade",
    customer_name: "Ada Obi",
    customer_phone: "0803",
    subtotal: 2000,
    tax_amount: 135,
    discount_total: 200,
    total_amount: 1935,
    payment_method: "cash",
    amount_paid: 2000,
    change_given: 65,
  };

  it("reads the stored sale, its product and service lines, and the tax rate it charged", () => {
    const receipt = saleToReceiptTransaction(stored, [
      { id: "l1", product_name: "zinc", quantity: 2, unit_price: 500, total_price: 1000 },
      { id: "l2", product_name: null, quantity: 1, unit_price: 500, total_price: null, subtotal: null },
      { id: "s1", service_name: "Consultation", quantity: 1, unit_price: 500, subtotal: 500 },
    ]);
    expect(receipt).toEqual({
      id: stored.id,
      date: stored.transaction_date,
      cashier: "Bola Ade",
      items: [
        { id: "l1", name: "zinc", quantity: 2, unit_price: 500, subtotal: 1000 },
        { id: "l2", name: "Unknown Item", quantity: 1, unit_price: 500, subtotal: 500 },
        { id: "s1", name: "Consultation (Service)", quantity: 1, unit_price: 500, subtotal: 500 },
      ],
      customer: { name: "Ada Obi", phone: "0803" },
      subtotal: 2000,
      tax: 135,
      discount: 200,
      total: 1935,
      paymentMethod: "cash",
      amountPaid: 2000,
      change: 65,
      taxRate: 7.5,
    });
  });

  it("falls back only for missing values: a credit sale's stored 0 paid stays 0", () => {
    const bare = { id: "s", subtotal: 100, total_amount: 100, created_at: "2026-01-01T00:00:00.000Z" };
    expect(saleToReceiptTransaction(bare, [])).toMatchObject({
      date: "2026-01-01T00:00:00.000Z",
      customer: null,
      discount: 0,
      paymentMethod: "cash",
      amountPaid: 100,
      change: 0,
      taxRate: 0,
    });
    expect(saleToReceiptTransaction({ ...bare, payment_method: "credit", amount_paid: 0, change_given: 0 }, []).amountPaid).toBe(0);
    expect(saleToReceiptTransaction({ ...bare, discount_total: null, discount_amount: 30 }, []).discount).toBe(30);
  });

  it.each([
    ["the splits of an object", '{"splits":[{"method":"cash","amount":600},{"method":"card","amount":400}]}', 2],
    ["a bare list", '[{"method":"transfer","amount":1000}]', 1],
    ["unparseable details", "{not json", undefined],
    ["an object without splits", '{"note":"x"}', undefined],
  ])("reads the mixed payment's breakdown from %s", (_case, details, count) => {
    const receipt = saleToReceiptTransaction({ id: "s", total_amount: 1000, payment_method: "mixed", payment_details: details }, []);
    expect(receipt.paymentSplits?.length).toBe(count);
  });
});
