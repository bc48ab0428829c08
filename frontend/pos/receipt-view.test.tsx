// @vitest-environment jsdom
import { cleanup, render } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { RECEIPT_FOOTER_DEFAULT } from "@/foundation/build/constants";
import type { ReceiptTransaction } from "./receipt-transaction";
import { ReceiptView, type ReceiptStoreProfile } from "./receipt-view";

let storeProfile: ReceiptStoreProfile = {};
vi.mock("@/identity", () => ({ useStore: () => ({ storeProfile }) }));

const sale: ReceiptTransaction = {
  id: "9f1c2a7e-5b6d-4c3a-9e8f-0123456789ab",
  date: "2026-06-15T10:05:00.000Z",
  cashier: "Bola Ade",
  items: [{ id: "l1", name: "zinc tablets", quantity: 2, unit_price: 450, subtotal: 900 }],
  customer: null,
  subtotal: 900,
  tax: 67.5,
  discount: 0,
  total: 967.5,
  paymentMethod: "cash",
  amountPaid: 1000,
  change: 32.5,
};

function text(transaction: ReceiptTransaction, props: Partial<Parameters<typeof ReceiptView>[0]> = {}) {
  const { container } = render(<ReceiptView transaction={transaction} paperSize="thermal" {...props} />);
  return { text: container.textContent ?? "", container };
}

describe("ReceiptView", () => {
  afterEach(() => {
    cleanup();
    storeProfile = {};
  });

  it("prints a cash receipt's number, totals, tendered amount, change and code", () => {
    storeProfile = { name: "Corner Shop", vat_percentage: 7.5, tax_number: "TIN-1" };
    const { text: receipt, container } = text(sale);
    for (const part of ["CORNER SHOP".toLowerCase(), "Receipt no:RCT-9F1C2A7E", "Customer:Walk-in Customer", "Date:15/06/2026, 11:05", "Cashier:BOLA ADE", "Sub total:₦900", "Tax (7.5%):₦67.5", "Total:₦967.5", "Payment type:CASH", "Total paid:₦1,000", "Change:₦32.5", RECEIPT_FOOTER_DEFAULT])
      expect(receipt.toLowerCase()).toContain(part.toLowerCase());
    expect(receipt).not.toContain("Tax No:");
    expect(container.querySelector("[data-slot=receipt-barcode] rect, [data-slot=receipt-barcode] g")).not.toBeNull();
  });

  it("prints the tax number on a tax invoice and the rate a stored sale charged", () => {
    storeProfile = { vat_percentage: 10, tax_number: "TIN-1" };
    const { text: invoice } = text({ ...sale, taxRate: 7.5 }, { documentType: "tax" });
    expect(invoice).toContain("Tax invoice no:INV-9F1C2A7E");
    expect(invoice).toContain("Tax No: TIN-1");
    expect(invoice).toContain("Tax (7.5%):");
  });

  it.each([
    ["a card sale paid in full", { paymentMethod: "card", amountPaid: 967.5, change: 0 }, false, false],
    ["a credit sale", { paymentMethod: "credit", amountPaid: 0, change: 0 }, true, false],
    ["cash with change", { paymentMethod: "cash" }, true, true],
  ] as const)("shows the paid and change lines as they apply: %s", (_case, payment, paid, change) => {
    const { text: receipt } = text({ ...sale, ...payment });
    expect(receipt.includes("Total paid:")).toBe(paid);
    expect(receipt.includes("Change:")).toBe(change);
    if (payment.paymentMethod === "credit") expect(receipt).toContain("Total paid:₦0");
  });

  it.each([
    ["never set", undefined, RECEIPT_FOOTER_DEFAULT],
    ["cleared", "", null],
    ["its own text", "No refund after 24 hours", "No refund after 24 hours"],
  ])("prints the footer when %s", (_case, footer, shown) => {
    storeProfile = { receipt_footer: footer === undefined ? null : footer };
    const { container } = text(sale);
    const lines = Array.from(container.querySelectorAll("footer p")).map((p) => p.textContent);
    expect(lines).toEqual(shown ? [shown] : []);
  });

  it("prints a quote without payment or code, and store texts as text", () => {
    storeProfile = { name: "<b>shop</b>", receipt_header: "<img src=x onerror=alert(1)>", hide_powered_by: 1, show_barcode_on_receipt: 1 };
    const { text: quote, container } = text({ ...sale, paymentMethod: "", amountPaid: 0, change: 0 }, { documentType: "quote" });
    expect(quote).toContain("Quote no:QTE-9F1C2A7E");
    expect(quote).toContain("Indicative pricing only - not a tax invoice. Prices may change before purchase.");
    expect(quote).not.toContain("Payment type:");
    expect(container.querySelector("[data-slot=receipt-barcode]")).toBeNull();
    expect(container.querySelector("img, b")).toBeNull();
    expect(quote).toContain('"<img src=x onerror=alert(1)>"');
    expect(quote).not.toContain("Powered by");
  });

  it("shows a mixed payment's breakdown, and the bare method when it has none", () => {
    const splits = [
      { method: "cash" as const, amount: 500 },
      { method: "card" as const, amount: 467.5 },
    ];
    expect(text({ ...sale, paymentMethod: "mixed", paymentSplits: splits, amountPaid: 967.5, change: 0 }).text).toContain(
      "Payment Breakdown (MIXED)CASH:₦500CARD:₦467.5",
    );
    cleanup();
    expect(text({ ...sale, paymentMethod: "mixed", amountPaid: 967.5, change: 0 }).text).toContain("Payment type:MIXED");
  });
});
