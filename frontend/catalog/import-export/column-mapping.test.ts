import { describe, expect, it } from "vitest";
import { detectColumnMapping, findDuplicateGroups, mapRowToProduct, type ProductDraft } from "./column-mapping";
import { matchedColumnsText } from "./import-texts";

describe("column mapping", () => {
  it("cleans headers, reads synonyms and gives each field to its first header", () => {
    const headers = ["Item Name", "Dept [note]", "Qty", "Price (%)", "Price"];
    const mapping = detectColumnMapping(headers);
    expect(mapping).toEqual({ "Item Name": "name", "Dept [note]": "ignore", Qty: "quantity", "Price (%)": "selling_price", Price: "ignore" });
    expect(matchedColumnsText(mapping)).toBe("We matched 3 of 5 columns automatically. Review or correct any below.");
    expect(detectColumnMapping(["  VENDOR   Name ", "P.Buying", "Reorder Point 1", "SKU", "Sell Online"])).toEqual({
      "  VENDOR   Name ": "supplier",
      "P.Buying": "cost_price",
      "Reorder Point 1": "reorder_level",
      SKU: "barcode",
      "Sell Online": "show_online",
    });
  });
});

describe("reading a row", () => {
  const mapping = detectColumnMapping(["Name", "Category", "Cost", "Price", "Qty", "Online", "Barcode"]);
  it.each<[string, Record<string, unknown>, Partial<ProductDraft> | null]>([
    ["prices with signs and separators", { Name: " Amoxil ", Price: "₦1,500.00", Cost: "-", Qty: "12 pcs" }, { name: "Amoxil", sellingPrice: 1500, quantity: 12 }],
    ["negative or unreadable numbers are absent", { Name: "A", Price: "-5", Cost: "1.2.3", Qty: -1 }, { name: "A" }],
    ["numbers in text columns keep their digits", { Name: 123, Category: 7, Barcode: 5012345678900 }, { name: "123", category: "7", barcode: "5012345678900" }],
    ["online words", { Name: "A", Online: " Hidden " }, { name: "A", showOnline: false }],
    ["online numbers and flags", { Name: "A", Online: 2 }, { name: "A", showOnline: true }],
    ["unknown online words are absent", { Name: "A", Online: "maybe", Barcode: "  " }, { name: "A" }],
    ["no name gives no draft", { Name: "  ", Price: 5 }, null],
  ])("%s", (_label, row, draft) => {
    expect(mapRowToProduct(row as never, mapping)).toEqual(draft);
  });
});

it("joins rows sharing a barcode or a name and category, transitively", () => {
  const drafts: ProductDraft[] = [
    { name: "Amoxil", barcode: "1" },
    { name: "amoxil ", category: "" },
    { name: "Other", barcode: "1" },
    { name: "Amoxil", category: "Antibiotics" },
    { name: "Lonely", barcode: " " },
    { name: "Lonely", category: "x" },
  ];
  expect(findDuplicateGroups(drafts)).toEqual([[0, 1, 2]]);
});
