import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { getProductsWithStock } from "@/catalog/product-reads";
import { ENGINES, type TestDatabase } from "@/data/testing/test-database";
import { insert } from "@/data/writes";
import { closeShop, openShop, receiveBatch } from "@/stock/test-fixtures";
import { buildProductCodeIndex, findProductByCode } from "./product-codes";

let test: TestDatabase | undefined;
afterEach(() => closeShop(test));

describe.each(ENGINES)("the code index over the till's product list on the %s engine", (engine) => {
  beforeEach(async () => {
    test = await openShop(engine);
  });

  it("finds by barcode or single live batch, case and space ignored, the first product in list order", async () => {
    const upper = await insert("products", { name: "amlodipine", barcode: "ABC123X", selling_price: 100 });
    const lower = await insert("products", { name: "bendroflumethiazide", barcode: "abc999y", selling_price: 100 });
    const twoBatches = await insert("products", { name: "ciprofloxacin", barcode: null, selling_price: 100 });
    await receiveBatch(twoBatches, { units: 5, batchNumber: "B1" });
    await receiveBatch(twoBatches, { units: 5, batchNumber: "B2" });
    const oneBatch = await insert("products", { name: "doxycycline", barcode: null, selling_price: 100 });
    await receiveBatch(oneBatch, { units: 5, batchNumber: "LOT-77" });
    // A later product with the same barcode never wins.
    await insert("products", { name: "zz amlodipine copy", barcode: "abc123x", selling_price: 100 });

    const index = buildProductCodeIndex(await getProductsWithStock());
    const found = (code: string) => findProductByCode(index, code)?.id ?? null;
    expect(found("abc123x")).toBe(upper);
    expect(found("ABC999Y")).toBe(lower);
    expect(found("  Abc123X ")).toBe(upper);
    expect(found("B1")).toBeNull();
    expect(found("B2")).toBeNull();
    expect(found("lot-77")).toBe(oneBatch);
    expect(found("")).toBeNull();
    expect(found("nothing")).toBeNull();
  });
});
