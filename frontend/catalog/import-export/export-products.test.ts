import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { execute, query } from "@/data/db";
import { ENGINES, type TestDatabase } from "@/data/testing/test-database";
import { insert } from "@/data/writes";
import { closeShop, openShop, receiveBatch, STORE_ID } from "@/stock/test-fixtures";
import { createProduct } from "../product-writes";
import { parseWorkbookSheet, readWorkbookFile } from "../spreadsheets";
import { buildExportBlob, getProductExportRows, readExportColumnChoice } from "./export-products";
import { setProductsShowOnline } from "./storefront-visibility";

let test: TestDatabase | undefined;
afterEach(() => closeShop(test));

describe.each(ENGINES)("catalog export on the %s engine", (engine) => {
  beforeEach(async () => {
    test = await openShop(engine);
  });

  it("reads each product with its plain average cost, stock, supplier and display case, by name", async () => {
    const amoxil = await createProduct({ name: "amoxil caps", category_id: "antibiotics", barcode: "501", selling_price: 400, show_online: 1 });
    const supplier = await insert("suppliers", { name: "Emzor Ltd" });
    await receiveBatch(amoxil, { units: 10, cost: 100 });
    const second = await receiveBatch(amoxil, { units: 1, cost: 300 });
    await execute("UPDATE stock_batches SET supplier_id = ? WHERE id = ?", [supplier, second]);
    await createProduct({ name: "gauze", reorder_level: null, show_online: 0 });
    await execute("INSERT INTO products (id, name, store_id) VALUES ('other', 'aspirin', 'store-2')");

    expect(await getProductExportRows()).toEqual([
      { name: "AMOXIL CAPS", category: "ANTIBIOTICS", supplier: "Emzor Ltd", barcode: "501", costPrice: 200, sellingPrice: 400, quantity: 11, reorderLevel: 10, showOnline: "Yes" },
      { name: "GAUZE", category: "", supplier: "", barcode: "", costPrice: 0, sellingPrice: 0, quantity: 0, reorderLevel: 0, showOnline: "No" },
    ]);
    await execute("UPDATE stores SET uppercase_display_enabled = 0 WHERE id = ?", [STORE_ID]);
    expect((await getProductExportRows([amoxil])).map((row) => [row.name, row.category])).toEqual([["Amoxil Caps", "Antibiotics"]]);
  });

  it("writes only the chosen columns, in column order", async () => {
    await createProduct({ name: "=cmd", barcode: "5012345678900" });
    const blob = await buildExportBlob(await getProductExportRows(), ["barcode", "name"], "csv");
    expect(await blob.text()).toBe("Product Name,Barcode\r\n'=CMD,5012345678900");
    const xlsx = await buildExportBlob(await getProductExportRows(), ["name", "quantity"], "xlsx");
    const handle = await readWorkbookFile(new File([xlsx], "p.xlsx"));
    expect(handle.sheetNames).toEqual(["Products"]);
    expect(parseWorkbookSheet(handle, "Products")).toEqual({ headers: ["Product Name", "Stock Quantity"], rows: [{ "Product Name": "=CMD", "Stock Quantity": 0 }] });
  });

  it("shows or hides only the products that change, within the listed ones", async () => {
    const ids = [];
    for (const [name, shown] of [["a", 1], ["b", 0], ["c", 1], ["d", null]] as const) ids.push(await createProduct({ name, show_online: shown }));
    expect(await setProductsShowOnline(false, ids.slice(0, 3))).toBe(2);
    expect(await setProductsShowOnline(false, ids.slice(0, 3))).toBe(0);
    expect(await setProductsShowOnline(true)).toBe(4);
    expect(await query("SELECT DISTINCT show_online FROM products")).toEqual([{ show_online: 1 }]);
  });
});

it.each([
  [null, 9],
  ["not a list", 9],
  [["barcode", "name", "nonsense"], 2],
  [[], 9],
])("reads the remembered export columns %j", (stored, count) => {
  const keys = readExportColumnChoice(stored);
  expect(keys).toHaveLength(count);
  if (count === 2) expect(keys).toEqual(["name", "barcode"]);
});
