import { describe, expect, it } from "vitest";
import type { PrescriptionItemRow } from "@/customers";
import { product } from "./test-fixtures";
import { prescriptionLines } from "./use-prescription-dispense";

const item = (fields: Partial<PrescriptionItemRow>): PrescriptionItemRow =>
  ({ id: "i", prescription_id: "rx", product_name: "paracetamol", strength: "500mg", quantity: 2, ...fields }) as PrescriptionItemRow;

describe("the cart lines of a prescription", () => {
  const products = [
    product({ id: "p-500", name: "paracetamol", strength: "500mg", unit_price: 100 }),
    product({ id: "p-plain", name: "zinc", strength: "", unit_price: 40 }),
  ];

  it.each([
    { name: "an exact name and strength", items: [item({})], lines: [["p-500", 2, 200]] },
    { name: "a missing quantity as 1", items: [item({ quantity: 0 })], lines: [["p-500", 1, 100]] },
    { name: "no line for another strength", items: [item({ strength: "1g" })], lines: [] },
    { name: "no line for a name in another case", items: [item({ product_name: "Paracetamol" })], lines: [] },
    { name: "a missing strength as an empty one", items: [item({ product_name: "zinc", strength: null, quantity: 3 })], lines: [["p-plain", 3, 120]] },
    { name: "one line for two items of one product", items: [item({}), item({ quantity: 1 })], lines: [["p-500", 3, 300]] },
  ])("makes $name", ({ items, lines }) => {
    expect(prescriptionLines(items, products).map((line) => [line.id, line.quantity, line.subtotal])).toEqual(lines);
  });

  it("prices a line at the catalog price, as a product line", () => {
    expect(prescriptionLines([item({})], products)[0]).toMatchObject({ unit_price: 100, original_unit_price: 100, item_type: "product" });
  });
});
