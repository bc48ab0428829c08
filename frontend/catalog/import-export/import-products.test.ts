import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { execute, query } from "@/data/db";
import { ENGINES, type TestDatabase } from "@/data/testing/test-database";
import { closeShop, openShop, receiveBatch } from "@/stock/test-fixtures";
import { createProduct } from "../product-writes";
import { parseWorkbookSheet, readWorkbookFile } from "../spreadsheets";
import { detectColumnMapping, mapRowToProduct, type ProductDraft } from "./column-mapping";
import { importProductRows, ImportRowError, IMPORT_NEEDS_PERFORMER } from "./import-products";
import { importResultText } from "./import-texts";

let test: TestDatabase | undefined;
afterEach(() => closeShop(test));

const HEADERS = "Name,Category,Supplier,Cost,Price,Qty";

async function draftsOf(lines: string[]): Promise<ProductDraft[]> {
  const handle = await readWorkbookFile(new File([[HEADERS, ...lines].join("\r\n")], "products.csv"));
  const { headers, rows } = parseWorkbookSheet(handle, "Sheet1");
  const mapping = detectColumnMapping(headers);
  return rows.map((row) => mapRowToProduct(row, mapping)).filter((draft): draft is ProductDraft => draft !== null);
}

async function importLines(lines: string[], options = {}) {
  return importProductRows(await draftsOf(lines), () => {}, { performedBy: "owner-1", ...options });
}

async function stockOf(name: string): Promise<number> {
  const [row] = await query<{ stock: number }>(
    "SELECT COALESCE(SUM(b.quantity), 0) AS stock FROM products p LEFT JOIN stock_batches b ON b.product_id = p.id AND b._deleted = 0 AND b.is_active = 1 WHERE p.name = ?",
    [name],
  );
  return Number(row.stock);
}

async function footprint() {
  const [row] = await query(
    `SELECT (SELECT COUNT(*) FROM products) AS products, (SELECT COUNT(*) FROM stock_batches) AS batches,
      (SELECT COUNT(*) FROM stock_movements) AS movements, (SELECT COUNT(*) FROM _sync_queue) AS queue,
      (SELECT COUNT(*) FROM audit_logs) AS audits, (SELECT COUNT(*) FROM categories) AS categories,
      (SELECT COUNT(*) FROM suppliers) AS suppliers, (SELECT COUNT(*) FROM stock_audits) AS counts`,
  );
  return row;
}

describe.each(ENGINES)("product import on the %s engine", (engine) => {
  beforeEach(async () => {
    test = await openShop(engine);
  });

  it("creates a product with its opening stock through one purchase movement, and a re-import only updates it", async () => {
    const first = await importLines(["Amoxil,Antibiotics,,250,400,12"]);
    expect(importResultText(first, false)).toBe("1 product created, 0 updated, 0 skipped.");
    const [batch] = await query("SELECT b.* FROM stock_batches b JOIN products p ON p.id = b.product_id WHERE p.name = 'amoxil'");
    expect(batch).toMatchObject({ batch_number: "Opening Stock", quantity: 12, cost_price: 250, supplier_id: null, expiry_date: null });
    const movements = await query("SELECT * FROM stock_movements");
    expect(movements).toHaveLength(1);
    expect(movements[0]).toMatchObject({
      movement_type: "purchase",
      quantity: 12,
      unit_cost: 250,
      total_cost: 3000,
      reference_type: "import",
      reason: "Bulk import - opening stock",
      performed_by: "owner-1",
      stock_batch_id: batch.id,
    });

    const again = await importLines(["Amoxil,Antibiotics,,250,450,12"]);
    expect(importResultText(again, false)).toBe("0 products created, 1 updated, 0 skipped.");
    expect(await stockOf("amoxil")).toBe(12);
    expect(await query("SELECT selling_price, reorder_level, show_online FROM products")).toEqual([{ selling_price: 450, reorder_level: 10, show_online: 1 }]);
  });

  it("finds or makes the batch's supplier and skips the batch for a quantity of 0", async () => {
    await importLines(["Panadol,,Emzor Ltd,50,80,3", "Gauze,,emzor ltd,,20,5", "Plaster,,,,10,0"]);
    expect(await query("SELECT name FROM suppliers")).toEqual([{ name: "Emzor Ltd" }]);
    const batches = await query<{ name: string; supplier: string | null; total_cost: number | null }>(
      `SELECT p.name, s.name AS supplier, m.total_cost FROM stock_batches b JOIN products p ON p.id = b.product_id
        LEFT JOIN suppliers s ON s.id = b.supplier_id JOIN stock_movements m ON m.stock_batch_id = b.id ORDER BY p.name`,
    );
    expect(batches).toEqual([
      { name: "gauze", supplier: "Emzor Ltd", total_cost: null },
      { name: "panadol", supplier: "Emzor Ltd", total_cost: 150 },
    ]);
    expect(await query("SELECT name FROM products WHERE name = 'plaster'")).toHaveLength(1);
  });

  it("matches by barcode, then name and category, then a same-named product without a category", async () => {
    const withCategory = await createProduct({ name: "Vitamin C", category_id: "Supplements", barcode: "111" });
    const uncategorised = await createProduct({ name: "Zinc" });
    await createProduct({ name: "Iron", category_id: "Supplements" });
    const drafts: ProductDraft[] = [
      { name: "Vitamin C", category: "SUPPLEMENTS", sellingPrice: 99 },
      { name: "Zinc", category: "Minerals" },
      { name: "Iron", category: "Minerals" },
      { name: "Renamed C", barcode: "111" },
    ];
    const result = await importProductRows(drafts);
    expect([result.created, result.updated]).toEqual([1, 3]);
    const rows = await query<{ id: string; name: string; category: string | null; selling_price: number }>(
      "SELECT p.id, p.name, c.name AS category, p.selling_price FROM products p LEFT JOIN categories c ON c.id = p.category_id ORDER BY p.rowid",
    );
    expect(rows.find((row) => row.id === withCategory)).toMatchObject({ name: "renamed c", selling_price: 99 });
    expect(rows.find((row) => row.id === uncategorised)).toMatchObject({ category: "minerals" });
    expect(rows.filter((row) => row.name === "iron").map((row) => row.category)).toEqual(["supplements", "minerals"]);
  });

  it("lets a later row update the product an earlier row of the same import created", async () => {
    await importLines(["Amoxil,Antibiotics,,250,400,12", "Amoxil,Antibiotics,,250,420,30"]);
    const drafts: ProductDraft[] = [
      { name: "Ors", barcode: "555", quantity: 4 },
      { name: "ORS sachet", barcode: "555", sellingPrice: 70 },
    ];
    const result = await importProductRows(drafts);
    expect([result.created, result.updated]).toEqual([1, 1]);
    expect(await query("SELECT name, selling_price FROM products WHERE barcode = '555'")).toEqual([{ name: "ors sachet", selling_price: 70 }]);
    expect(await stockOf("amoxil")).toBe(12);
  });

  it("sets a matched product's batch cost only when it has exactly one active, unexpired batch", async () => {
    const single = await createProduct({ name: "Single" });
    const singleBatch = await receiveBatch(single, { units: 0, cost: 100 });
    const double = await createProduct({ name: "Double" });
    await receiveBatch(double, { units: 2, cost: 100 });
    await receiveBatch(double, { units: 3, cost: 100 });
    await importProductRows([{ name: "Single", costPrice: 130 }, { name: "Double", costPrice: 130 }]);
    expect(await query("SELECT cost_price FROM stock_batches WHERE id = ?", [singleBatch])).toEqual([{ cost_price: 130 }]);
    expect(await query("SELECT DISTINCT cost_price FROM stock_batches WHERE product_id = ?", [double])).toEqual([{ cost_price: 100 }]);
  });

  it("brings matched products to the file's counts through one recorded count when asked", async () => {
    await importLines(["Amoxil,Antibiotics,,250,400,12", "Gauze,,,,20,4"]);
    await expect(importLines(["Amoxil,Antibiotics,,250,400,9"], { updateStockForMatched: true, performedBy: null })).rejects.toThrow(IMPORT_NEEDS_PERFORMER);
    const result = await importLines(["Amoxil,Antibiotics,,250,400,9", "Gauze,,,,20,4"], { updateStockForMatched: true });
    expect(importResultText(result, true)).toBe("0 products created, 2 updated, 0 skipped, 1 stock count adjusted.");
    expect(await stockOf("amoxil")).toBe(9);
    expect(await query("SELECT expected_quantity, actual_quantity, notes, user_id FROM stock_audits")).toEqual([
      { expected_quantity: 12, actual_quantity: 9, notes: "Bulk import stock update", user_id: "owner-1" },
    ]);
    expect(await query("SELECT reference_type, quantity FROM stock_movements WHERE movement_type = 'adjustment'")).toEqual([
      { reference_type: "import", quantity: -3 },
    ]);
  });

  it("keeps nothing when a row fails, and names that row", async () => {
    await execute("CREATE TRIGGER refuse_third BEFORE INSERT ON products WHEN NEW.name = 'third' BEGIN SELECT RAISE(ABORT, 'forced refusal'); END");
    const before = await footprint();
    const failure = await importLines(["First,Tabs,Emzor,10,20,5", "Second,Caps,,10,20,5", "Third,,,10,20,5", "Fourth,,,1,2,3", "Fifth,,,1,2,3"]).catch((error) => error);
    expect(failure).toBeInstanceOf(ImportRowError);
    expect(failure.message).toMatch(/^Row 3 \(Third\): .*forced refusal/);
    expect(await footprint()).toEqual(before);
  });

  it("answers the saved counts when only the stock count afterwards fails", async () => {
    await importLines(["Amoxil,Antibiotics,,250,400,12"]);
    await execute("CREATE TRIGGER refuse_counts BEFORE INSERT ON stock_audits BEGIN SELECT RAISE(ABORT, 'counts are closed'); END");
    const result = await importLines(["Amoxil,Antibiotics,,250,500,7", "Gauze,,,,20,4"], { updateStockForMatched: true });
    expect(result).toMatchObject({ created: 1, updated: 1, stockAdjusted: 0 });
    expect(result.stockError).toMatch(/counts are closed/);
    expect(importResultText(result, true)).toBe("1 product created, 1 updated, 0 skipped.");
    expect(await stockOf("amoxil")).toBe(12);
    expect(await query("SELECT selling_price FROM products WHERE name = 'amoxil'")).toEqual([{ selling_price: 500 }]);
  });

  it("stores a barcode typed as a number as its digits", async () => {
    const [draft] = [mapRowToProduct({ Name: "Amoxil", Barcode: 5012345678900 }, detectColumnMapping(["Name", "Barcode"]))!];
    await importProductRows([draft]);
    expect(await query("SELECT barcode, typeof(barcode) AS kind FROM products")).toEqual([{ barcode: "5012345678900", kind: "text" }]);
  });
});
