import { describe, expect, it } from "vitest";
import type { ExpiringBatch, StockOverviewRow } from "@/stock";
import { attentionEntries } from "./overview-rules";
import { historyEntries } from "./product-history";

const NOW = new Date("2026-12-10T10:00:00Z");
const batch = (id: string, expiry: string, quantity: number): ExpiringBatch => ({ id, name: "amoxil", batch_number: id, expiry_date: expiry, stock_quantity: quantity, base_unit: "Tablet" });
const product = (id: string, quantity: number, reorder: number | null): StockOverviewRow =>
  ({ id, product_name: id, reorder_level: reorder, quantity, base_unit: null }) as StockOverviewRow;

describe("what needs attention", () => {
  it("words expiring batches first, then critical and low products, and hides numbers from those who may not see them", () => {
    const entries = attentionEntries(
      [batch("B1", "2026-12-01", 1), batch("B2", "2026-12-10T12:00:00Z", 4), batch("B3", "2026-12-20", 6)],
      [product("out", 0, 5), product("few", 3, 10), product("fine", 50, 10), product("one", 1, 1)],
      true,
      NOW,
    );
    expect(entries.map((entry) => [entry.text, entry.action.label])).toEqual([
      ["Batch B1 · Expired on 01/12/2026 · 1 Tablet", "View batch"],
      ["Batch B2 · Expires in 1 days · 4 Tablets", "View batch"],
      ["Batch B3 · Expires in 10 days · 6 Tablets", "View batch"],
      ["Out of stock · Missing out on sales", "Reorder"],
      ["3 units left · Reorder at 10 units", "Reorder"],
      ["1 unit left · Reorder at 1 unit", "Reorder"],
    ]);
    expect(attentionEntries([batch("B1", "2026-12-20", 6)], [product("few", 3, 10)], false, NOW).map((entry) => entry.text)).toEqual([
      "Batch B1 · Expires in 10 days",
      "Low stock · Reorder at 10 units",
    ]);
  });
});

describe("a product's history", () => {
  const money = (value: number) => `₦${value.toFixed(2)}`;
  const history = {
    auditLogs: [
      { id: "a1", action: "INSERT", details: JSON.stringify({ id: "p", name: "amoxil", is_active: 1, barcode: "", store_id: "s" }), user_name: "Ngozi Eze", created_at: "2026-12-01T08:00:00Z" },
      { id: "a2", action: "UPDATE", details: "not json", user_name: "", created_at: "2026-12-02T08:00:00Z" },
      { id: "a3", action: "BATCH_COST_CORRECTED", details: JSON.stringify({ batch_number: null, previous_cost_price: 12.35, cost_price: 13 }), user_name: "Ngozi Eze", created_at: "2026-12-04T08:00:00Z" },
    ],
    stockMovements: [
      { id: "m1", movement_type: "adjustment", reference_type: "backorder", quantity: 3, performed_by_name: "Ada", created_at: "2026-12-03T08:00:00Z" },
      { id: "m2", movement_type: "adjustment", reference_type: "stock_audit", quantity: -2, reason: "Quick edit from catalog", performed_by_name: "Ada", created_at: "2026-12-05T08:00:00Z" },
    ],
  };

  it("merges audit rows and movements newest first with their titles and descriptions", () => {
    expect(historyEntries(history, true, money).map((entry) => [entry.title, entry.description, entry.by])).toEqual([
      ["Stock Adjusted", "-2 units. Reason: Quick edit from catalog", "Ada"],
      ["Batch Cost Corrected", "Batch #Default: cost price ₦12.35 → ₦13.00.", "Ngozi Eze"],
      ["Stock Shortfall", "3 units owed to customer.", "Ada"],
      ["Product Updated", "not json", "System"],
      ["Product Created", "Created with: Name: amoxil • Active: Yes • Barcode: -", "Ngozi Eze"],
    ]);
    expect(historyEntries(history, false, money)[1].description).toBe("Batch #Default: cost price corrected.");
  });
});
