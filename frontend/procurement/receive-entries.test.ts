import { describe, expect, it } from "vitest";
import type { PurchaseOrderItem, PurchaseOrderWithItems } from "./purchase-order-reads";
import { initialReceiveEntries, receiveLinesFromEntries } from "./receive-entries";

const item = (id: string, fields: Partial<PurchaseOrderItem>) =>
  ({ id, product_id: `p-${id}`, bulk_quantity: 10, units_per_bulk: 12, unit_cost: 1200, quantity_received: 0, lot_number: "L-1", expiry_date: "2027-03-01", cost_price_override: 95.5, current_selling_price: 150, ...fields }) as PurchaseOrderItem;
const order = (type: string, items: PurchaseOrderItem[]) => ({ id: "po", type, items }) as unknown as PurchaseOrderWithItems;

describe("the receive panel's entries", () => {
  it("open with what is outstanding, and the stored lot, expiry and cost only for an immediate line not yet received", () => {
    const immediate = order("immediate", [item("fresh", {}), item("started", { quantity_received: 4 })]);
    expect(initialReceiveEntries(immediate)).toEqual({
      fresh: { quantity: "10", cost: "95.5", sellingPrice: "", lotNumber: "L-1", expiryDate: "2027-03-01" },
      started: { quantity: "6", cost: "95.5", sellingPrice: "", lotNumber: "", expiryDate: "" },
    });
    expect(initialReceiveEntries(order("standard", [item("line", {})]))).toEqual({ line: { quantity: "10", cost: "", sellingPrice: "", lotNumber: "", expiryDate: "" } });
  });

  it("become receipt lines with the quantity kept to what is outstanding and blanks as nothing", () => {
    const standard = order("standard", [item("line", { quantity_received: 7 })]);
    expect(receiveLinesFromEntries(standard, { line: { quantity: "9", cost: " ", sellingPrice: "175", lotNumber: " B-2 ", expiryDate: "" } })).toEqual([
      { po_item_id: "line", product_id: "p-line", quantity: 3, cost_price: null, selling_price: "175", lot_number: "B-2", expiry_date: null, current_selling_price: 150 },
    ]);
  });
});
