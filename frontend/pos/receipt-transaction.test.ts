import { describe, expect, it } from "vitest";
import { buildReceiptTransaction, receiptCashierName } from "./receipt-transaction";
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
