import { describe, expect, it } from "vitest";
import { emptyProductForm, missingDetailsMessage, productPayload } from "./form-rules";
import { pickerEntries, type PickerOption } from "./picker-candidates";

describe("the product form's Missing details question", () => {
  it.each([
    [0, 0, "Selling Price and Reorder Level are not set. You can add these later, but stock alerts and sales may not work as expected until you do. Continue anyway?"],
    [0, 5, "Selling Price is not set. You can add this later, but stock alerts and sales may not work as expected until you do. Continue anyway?"],
    [250, 0, "Reorder Level is not set. You can add this later, but stock alerts and sales may not work as expected until you do. Continue anyway?"],
    [250, 5, null],
  ])("price %s and reorder level %s", (sellingPrice, reorderLevel, message) => {
    expect(missingDetailsMessage({ sellingPrice, reorderLevel })).toBe(message);
  });

  it("hands over a name-only form with both figures 0, texts trimmed and empty ones as NULL", () => {
    const payload = productPayload({ ...emptyProductForm(), name: "  Amoxil ", category: " Antibiotics " });
    expect(payload).toMatchObject({ name: "Amoxil", category_id: "Antibiotics", selling_price: 0, reorder_level: 0, barcode: null, base_unit: "Unit", units_per_bulk: 1, show_online: 1, is_active: 1 });
    expect(payload).not.toHaveProperty("id");
  });
});

describe("the product picker's order", () => {
  const local = (name: string, stock: number | null, extra: Partial<PickerOption> = {}): PickerOption => ({ name, source: "local", stock_quantity: stock, reorder_level: 5, ...extra });
  const catalog = [
    local("Plenty", 100),
    local("Low four", 4),
    local("Unknown", null),
    local("Empty", 0),
    local("Owes one", 20, { stock_owed: 1 }),
    local("Low two", 2),
    local("Owes three", 0, { stock_owed: 3 }),
    // A reorder level of 0 counts as 10.
    local("Low by default", 9, { reorder_level: 0 }),
  ];
  const suggestion: PickerOption = { name: "Suggested", source: "global" };

  it("lists owed stock (most first), then none in stock, then low (least first) under Needs Restocking, suggestions after the catalog", () => {
    const entries = pickerEntries([suggestion, ...catalog], "");
    expect(entries.map((entry) => [entry.option.name, entry.header ?? null])).toEqual([
      ["Owes three", "Needs Restocking"],
      ["Owes one", null],
      ["Empty", null],
      ["Low two", null],
      ["Low four", null],
      ["Low by default", null],
      ["Plenty", "All Products"],
      ["Unknown", null],
      ["Suggested", null],
    ]);
  });

  it("drops the headers while typing and shows at most 50", () => {
    const many = Array.from({ length: 80 }, (_, n) => local(`Amox ${n}`, 0));
    const typed = pickerEntries(many, "amox");
    expect(typed).toHaveLength(50);
    expect(typed.some((entry) => entry.header)).toBe(false);
  });
});
