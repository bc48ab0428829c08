import { describe, expect, it } from "vitest";
import { markRepricedLines } from "../line-arithmetic";
import type { PurchaseOrderWithItems } from "../purchase-order-reads";
import { amountPaidToStore, loadOrderIntoEditor, marginPercent, paymentStatusForType } from "./editor-rules";

describe("the order editor's rules", () => {
  it("starts an immediate purchase paid and an order on credit, and stores what each status pays", () => {
    expect([paymentStatusForType("immediate"), paymentStatusForType("standard")]).toEqual(["paid", "unpaid"]);
    expect(amountPaidToStore("paid", "", 7500)).toBe(7500);
    expect(amountPaidToStore("unpaid", "3000", 7500)).toBe(0);
    expect(amountPaidToStore("partial", "9000", 7500)).toBe(7500);
    expect(amountPaidToStore("partial", "abc", 7500)).toBe(0);
  });

  it("gives the margin of a price over its cost, and none for a price of 0", () => {
    expect(marginPercent(1500, 1000)).toBe("33.33%");
    expect(marginPercent(80, 100)).toBe("-25.00%");
    expect(marginPercent(0, 100)).toBeNull();
  });

  it("loads an immediate purchase with the products' current prices, so leaving them reprices nothing", () => {
    const order = {
      id: "o-1",
      type: "immediate",
      supplier_id: null,
      notes: null,
      payment_status: null,
      amount_paid: 0,
      due_date: null,
      items: [{ id: "l-1", product_id: "p-1", bulk_quantity: 2, unit_cost: 1200, selling_price: 1400, current_selling_price: 1500, cost_price_override: 95.5, lot_number: "B-1", expiry_date: "2027-06-01" }],
    } as unknown as PurchaseOrderWithItems;
    const loaded = loadOrderIntoEditor(order);
    expect(loaded).toMatchObject({ type: "immediate", vendorId: "__self__", paymentStatus: "unpaid", loadedPrices: { "l-1": "1500" } });
    expect(loaded.lines[0]).toMatchObject({ selling_price: "1500", cost_price_override: "95.5", lot_number: "B-1", expiry_date: "2027-06-01" });
    expect(markRepricedLines(loaded.lines, loaded.loadedPrices)[0].reprice).toBe(false);
    const changed = [{ ...loaded.lines[0], selling_price: "1600" }];
    expect(markRepricedLines(changed, loaded.loadedPrices)[0].reprice).toBe(true);
  });
});
