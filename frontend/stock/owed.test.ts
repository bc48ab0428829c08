import { describe, expect, it } from "vitest";
import { deriveSaleStockOwedStatus, extraSettlementCost, groupOwedMovements, openUnits } from "./owed";
import { repeatableId as receiptRecordId } from "@/data/db";

describe("deriveSaleStockOwedStatus", () => {
  it.each([
    [0, 0, "none"],
    [0.0000005, 0, "none"],
    [2, 0, "open"],
    [2, 1, "partial"],
    [2, 2, "settled"],
    [2, 3, "settled"],
    [2, 0.0000005, "open"],
  ])("owed %d, settled %d is %s", (owed, settled, status) => expect(deriveSaleStockOwedStatus(owed, settled)).toBe(status));
});

describe("owed groups", () => {
  const owed = (sale: string, quantity: number, unit_cost: number) => ({ reference_type: "backorder", reference_id: sale, quantity, unit_cost });
  const settled = (sale: string, quantity: number, unit_cost: number) => ({
    reference_type: "backorder_settlement",
    reference_id: sale,
    quantity: -quantity,
    unit_cost,
  });

  it("groups by sale in the order of each sale's first owed row and ignores sales never owed", () => {
    const groups = groupOwedMovements([settled("S0", 1, 50), owed("S1", 4, 100), owed("S2", 5, 90), settled("S1", 1, 120), owed("S1", 1, 110)]);
    expect(groups.map((g) => [g.saleId, g.owed, openUnits(g)])).toEqual([
      ["S1", 5, 4],
      ["S2", 5, 5],
    ]);
    expect(groups[0].averageOwedCost).toBeCloseTo(102);
  });

  it("charges only settled units still owed and never a cost-free settlement", () => {
    const [group] = groupOwedMovements([owed("S", 4, 100), settled("S", 3, 120), settled("S", 3, 130), settled("S", 2, 0)]);
    // 3 at +20, then only 1 of the next 3 at +30; the free settlement adds nothing.
    expect(extraSettlementCost(group)).toBe(90);
  });
});

describe("receiptRecordId", () => {
  it("gives the same UUID-shaped id for the same parts and another for other parts", () => {
    const id = receiptRecordId("po_receipt_backorder_settlement", "line-1", 0, "sale-1");
    expect(id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-5[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(receiptRecordId("po_receipt_backorder_settlement", "line-1", 0, "sale-1")).toBe(id);
    expect(receiptRecordId("po_receipt_backorder_settlement", "line-1", 1, "sale-1")).not.toBe(id);
    expect(receiptRecordId("a", "bc")).not.toBe(receiptRecordId("ab", "c"));
  });
});
