import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { execute, query, setActiveStoreId, setCurrentUser } from "@/data/db";
import { ENGINES, type TestDatabase } from "@/data/testing/test-database";
import { insert, logAction, update } from "@/data/writes";
import { displayName } from "@/identity";
import { closeShop, daysFromToday, openShop, receiveBatch, STORE_ID } from "@/stock/test-fixtures";
import {
  createProduct,
  deleteProduct,
  getAverageCostPrice,
  getCategoryByName,
  getCategoryList,
  getLastPurchaseCost,
  getProductBasicInfo,
  getProductCreator,
  getProductHistory,
  getProductList,
  getProductsWithDetails,
  getProductsWithStock,
  getSupplierByName,
  getSupplierNames,
  quickEditProduct,
  saveProductForm,
} from ".";
import { emptyProductForm, productPayload } from "./product-form/form-rules";

let test: TestDatabase | undefined;
afterEach(() => closeShop(test));

const OTHER_STORE = "store-2";
const daysAgoIso = (days: number) => new Date(Date.now() - days * 86_400_000).toISOString();

async function detailsOf(productId: string) {
  return (await getProductsWithDetails()).find((p) => p.id === productId);
}
async function stockRowOf(productId: string) {
  return (await getProductsWithStock()).find((p) => p.id === productId);
}

/** Everything a refused write must leave untouched. */
async function writeCounts() {
  const [row] = await query(
    "SELECT (SELECT COUNT(*) FROM _sync_queue) AS queue, (SELECT COUNT(*) FROM audit_logs) AS audits, (SELECT COUNT(*) FROM categories) AS categories, (SELECT COUNT(*) FROM products WHERE _deleted = 1) AS deleted",
  );
  return row;
}

describe.each(ENGINES)("catalog products on the %s engine", (engine) => {
  beforeEach(async () => {
    test = await openShop(engine);
  });

  it("stores a typed name trimmed and lower-case, shown upper-case or with its words capitalised", async () => {
    const id = await createProduct({ name: "  Panadol Extra  " });
    const info = await getProductBasicInfo(id);
    expect(info).toEqual({ name: "panadol extra", generic_name: null, dosage_form: null });
    expect([displayName(info!.name, true), displayName(info!.name, false)]).toEqual(["PANADOL EXTRA", "Panadol Extra"]);
  });

  describe("figures derived from batches", () => {
    it("counts an expired batch in the stock quantity but not in the sellable stock", async () => {
      const id = await createProduct({ name: "Amoxil", reorder_level: 0, selling_price: 250 });
      await receiveBatch(id, { units: 5, expiry: daysFromToday(-2), cost: 80 });
      expect(await detailsOf(id)).toMatchObject({ stock_quantity: 5, expiry_date: daysFromToday(-2) });
      // No sellable batch: the cost falls back to the last bought price.
      expect(await stockRowOf(id)).toMatchObject({ stock: 0, unit_price: 250, reorder_level: 10, cost_price: 80, batch_number: null });
    });

    it("weights the average cost by quantity", async () => {
      const id = await createProduct({ name: "Coartem" });
      await receiveBatch(id, { units: 2, cost: 100, expiry: daysFromToday(90) });
      await receiveBatch(id, { units: 6, cost: 120, expiry: daysFromToday(60), batchNumber: "L-6" });
      await receiveBatch(id, { units: 0, cost: 999 });
      expect(await getAverageCostPrice(id)).toBe(115);
      expect(await detailsOf(id)).toMatchObject({ cost_price: 115, stock_quantity: 8, expiry_date: daysFromToday(60), batch_number: "L-6" });
      expect((await stockRowOf(id))?.cost_price).toBe(115);
      expect(await getAverageCostPrice(await createProduct({ name: "Empty" }))).toBeNull();
    });

    it("shows no next expiry while an undated batch holds stock", async () => {
      const id = await createProduct({ name: "Vitamin C" });
      await receiveBatch(id, { units: 3, expiry: null });
      await receiveBatch(id, { units: 4, expiry: daysFromToday(30) });
      expect(await detailsOf(id)).toMatchObject({ expiry_date: null, stock_quantity: 7 });
      expect(await stockRowOf(id)).toMatchObject({ stock: 7 });
    });

    it("skips adjustment batches in any letter case and zero costs for the last bought price", async () => {
      const id = await createProduct({ name: "Flagyl" });
      await receiveBatch(id, { units: 1, cost: 90, batchNumber: "ADJ-4", createdAt: daysAgoIso(1) });
      await receiveBatch(id, { units: 1, cost: 0, batchNumber: "Lot 2", createdAt: daysAgoIso(1) });
      expect((await detailsOf(id))?.last_bought_price).toBeNull();
      expect(await getLastPurchaseCost(id)).toBe(0);

      await receiveBatch(id, { units: 1, cost: 70, batchNumber: null, createdAt: daysAgoIso(3) });
      await receiveBatch(id, { units: 1, cost: 75, batchNumber: "Lot 3", createdAt: daysAgoIso(2) });
      await receiveBatch(id, { units: 1, cost: 95, batchNumber: "adj-9", createdAt: daysAgoIso(0) });
      expect(await getLastPurchaseCost(id)).toBe(75);
      expect((await detailsOf(id))?.last_bought_price).toBe(75);
    });

    it("names the category even when deleted in the catalog, and only live ones in the compact lists", async () => {
      const categoryId = await insert("categories", { name: "Antibiotics", is_active: 1 });
      const id = await createProduct({ name: "Ampiclox", category_id: categoryId, generic_name: null });
      await execute("UPDATE categories SET _deleted = 1 WHERE id = ?", [categoryId]);
      expect((await detailsOf(id))?.category_name).toBe("antibiotics");
      expect(await stockRowOf(id)).toMatchObject({ category_name: "", generic_name: "", strength: "" });
      expect((await getProductList()).find((p) => p.id === id)).toMatchObject({ category_id: categoryId, category_name: null });
    });

    it("lists the sellable batch numbers first expiry first and the last reconciled count", async () => {
      const id = await createProduct({ name: "Septrin" });
      await receiveBatch(id, { units: 2, expiry: daysFromToday(40), batchNumber: "B" });
      await receiveBatch(id, { units: 2, expiry: daysFromToday(20), batchNumber: "A" });
      await receiveBatch(id, { units: 2, expiry: daysFromToday(-1), batchNumber: "OLD" });
      const audit = { product_id: id, expected_quantity: 6, actual_quantity: 6, difference: 0, user_id: "cashier-1" };
      await insert("stock_audits", { ...audit, status: "reconciled", reconciled_at: "2026-03-01T10:00:00.000Z" });
      await insert("stock_audits", { ...audit, status: "reconciled", reconciled_at: "2026-04-01T10:00:00.000Z" });
      await insert("stock_audits", { ...audit, status: "pending", reconciled_at: "2026-05-01T10:00:00.000Z" });
      expect(String((await stockRowOf(id))?.batch_number).split(", ").sort()).toEqual(["A", "B"]);
      expect((await detailsOf(id))?.last_audited_at).toBe("2026-04-01T10:00:00.000Z");
    });
  });

  it("lists the active store's live products only: the catalog newest first, the compact lists by name", async () => {
    const older = await insert("products", { name: "Zinc", created_at: daysAgoIso(2) });
    const newer = await insert("products", { name: "Aspirin", created_at: daysAgoIso(1) });
    const gone = await createProduct({ name: "Gone" });
    await execute("UPDATE products SET _deleted = 1 WHERE id = ?", [gone]);
    await insert("products", { name: "Elsewhere" }, { storeId: OTHER_STORE });

    expect((await getProductsWithDetails()).map((p) => p.id)).toEqual([newer, older]);
    expect((await getProductsWithStock()).map((p) => p.name)).toEqual(["aspirin", "zinc"]);
    expect((await getProductList()).map((p) => p.name)).toEqual(["aspirin", "zinc"]);
    expect(await getProductBasicInfo(gone)).toMatchObject({ name: "gone" });
    expect(await getProductBasicInfo("missing")).toBeNull();
  });

  it("answers the product's creator and its history, hidden movements left out, optionally one user's", async () => {
    await execute("INSERT INTO users (id, first_name, last_name, username) VALUES ('cashier-1', 'Ada', 'Obi', 'ada'), ('manager-1', 'Musa', NULL, 'musa')");
    const id = await createProduct({ name: "Panadol" });
    const batchId = await receiveBatch(id, { units: 4 });
    setCurrentUser({ id: "manager-1" });
    await update("products", id, { selling_price: 300 });
    await logAction("BATCH_COST_CORRECTED", "stock_batches", batchId, { from: 100, to: 90 });
    await insert("stock_movements", { product_id: id, stock_batch_id: batchId, movement_type: "sync_reconciliation", quantity: 1 });

    expect(await getProductCreator(id)).toMatchObject({ user_name: "Ada Obi" });
    expect(await getProductCreator("missing")).toBeNull();

    const all = await getProductHistory(id);
    expect(all.auditLogs.map((a) => [a.action, a.user_name])).toEqual([
      ["BATCH_COST_CORRECTED", "Musa"],
      ["UPDATE", "Musa"],
      ["INSERT", "Ada Obi"],
    ]);
    expect(all.stockMovements.map((m) => [m.movement_type, m.performed_by_name])).toEqual([["purchase", ""]]);

    const managers = await getProductHistory(id, "manager-1");
    expect(managers.auditLogs.map((a) => a.action)).toEqual(["BATCH_COST_CORRECTED", "UPDATE"]);
    expect(managers.stockMovements).toEqual([]);
  });

  describe("deleteProduct", () => {
    it("refuses while a batch holds stock, even a negative one, and writes nothing", async () => {
      const id = await createProduct({ name: "Ventolin" });
      // The ledger never takes a batch below 0; a pulled batch can arrive that way.
      const batchId = await receiveBatch(id, { units: 0 });
      await execute("UPDATE stock_batches SET quantity = -3 WHERE id = ?", [batchId]);
      const before = await writeCounts();
      await expect(deleteProduct(id)).rejects.toThrow(
        "This product still has 3 in stock. Clear or write off the stock before deleting it.",
      );
      expect(await writeCounts()).toEqual(before);
    });

    it.each([
      [1, "This product is on 1 open purchase order. Receive or cancel it before deleting it."],
      [2, "This product is on 2 open purchase orders. Receive or cancel them before deleting it."],
    ])("refuses while %i open purchase orders hold it", async (open, message) => {
      const id = await createProduct({ name: "Augmentin" });
      const statuses = ["pending", "sent", "partially_received"].slice(0, open);
      for (const status of [...statuses, "received", "cancelled"]) {
        const poId = await insert("purchase_orders", { status });
        for (let line = 0; line < 2; line++) {
          await insert("purchase_order_items", { po_id: poId, product_id: id, bulk_quantity: 1, units_per_bulk: 1, unit_cost: 5, subtotal: 5 });
        }
      }
      await expect(deleteProduct(id)).rejects.toThrow(message);
    });

    it("soft-deletes a product without stock or open orders", async () => {
      const id = await createProduct({ name: "Buscopan" });
      const batchId = await receiveBatch(id, { units: 0 });
      const poId = await insert("purchase_orders", { status: "pending" });
      const lineId = await insert("purchase_order_items", { po_id: poId, product_id: id, bulk_quantity: 1, units_per_bulk: 1, unit_cost: 5, subtotal: 5 });
      await execute("UPDATE purchase_order_items SET _deleted = 1 WHERE id = ?", [lineId]);
      await deleteProduct(id);
      expect(await query("SELECT _deleted FROM products WHERE id = ?", [id])).toEqual([{ _deleted: 1 }]);
      expect(await query("SELECT COUNT(*) AS n FROM stock_batches WHERE id = ?", [batchId])).toEqual([{ n: 1 }]);
    });
  });

  describe("categories by name", () => {
    it("createProduct takes the store's own category in any case, else makes one, never a shared one", async () => {
      const own = await insert("categories", { name: "Antibiotics", is_active: 1 });
      const shared = await insert("categories", { name: "Vitamins", is_active: 1, store_id: null });
      await execute("UPDATE categories SET store_id = NULL WHERE id = ?", [shared]);

      const first = await createProduct({ name: "A", category_id: "ANTIBIOTICS " });
      const second = await createProduct({ name: "B", category_id: "vitamins" });
      const third = await createProduct({ name: "C", category_id: own });
      const categoryOf = async (id: string) => (await query<{ category_id: string }>("SELECT category_id FROM products WHERE id = ?", [id]))[0].category_id;

      expect(await categoryOf(first)).toBe(own);
      expect(await categoryOf(third)).toBe(own);
      const made = await categoryOf(second);
      expect(made).not.toBe(shared);
      expect(await query("SELECT name, store_id, is_active FROM categories WHERE id = ?", [made])).toEqual([
        { name: "vitamins", store_id: STORE_ID, is_active: 1 },
      ]);
    });

    it("createProduct leaves no category behind when the product insert fails", async () => {
      const before = await writeCounts();
      await expect(createProduct({ name: null, category_id: "Antibiotics" })).rejects.toThrow(/NOT NULL/);
      expect(await writeCounts()).toEqual(before);
    });

    it("lists the store's and shared active categories with their product counts", async () => {
      const cream = await insert("categories", { name: "CRÈME", is_active: 1 });
      const shared = await insert("categories", { name: "Shared", is_active: 1 });
      await execute("UPDATE categories SET store_id = NULL, is_active = NULL WHERE id = ?", [shared]);
      await insert("categories", { name: "Hidden", is_active: 0 });
      await insert("categories", { name: "Theirs", is_active: 1 }, { storeId: OTHER_STORE });
      const gone = await insert("categories", { name: "Gone", is_active: 1 });
      await execute("UPDATE categories SET _deleted = 1 WHERE id = ?", [gone]);
      for (const name of ["a", "b", "c"]) await createProduct({ name, category_id: cream });
      await insert("products", { name: "theirs", category_id: shared }, { storeId: OTHER_STORE });

      expect(await getCategoryList()).toEqual([
        { id: cream, name: "crème", productCount: 3 },
        { id: shared, name: "shared", productCount: 0 },
      ]);
      expect(await getCategoryByName("  crÈme ")).toBe(cream);
      expect(await getCategoryByName("SHARED")).toBe(shared);
      expect(await getCategoryByName("theirs")).toBeNull();
      expect(await getCategoryByName("gone")).toBeNull();
    });
  });

  it("quick edit writes only the given fields and finds or makes the category by name", async () => {
    const id = await createProduct({ name: "Dettol", selling_price: 100, reorder_level: 5 });
    const product = async () => (await query("SELECT selling_price, reorder_level, category_id FROM products WHERE id = ?", [id]))[0];

    await quickEditProduct({ id, sellingPrice: 150 });
    expect(await product()).toEqual({ selling_price: 150, reorder_level: 5, category_id: null });

    await quickEditProduct({ id, category: "  Antiseptics " });
    const made = (await product()).category_id as string;
    expect(await query("SELECT name, is_active FROM categories WHERE id = ?", [made])).toEqual([{ name: "antiseptics", is_active: 1 }]);

    await quickEditProduct({ id, category: "ANTISEPTICS", reorderLevel: 0 });
    expect(await product()).toEqual({ selling_price: 150, reorder_level: 0, category_id: made });

    await quickEditProduct({ id, category: "   " });
    expect((await product()).category_id).toBeNull();
  });

  it("finds suppliers of the active store by name, letter case folded beyond ASCII", async () => {
    const cream = await insert("suppliers", { name: "Crème Pharma" });
    await insert("suppliers", { name: "Emzor Ltd" });
    await insert("suppliers", { name: "CRÈME PHARMA" }, { storeId: OTHER_STORE });
    const gone = await insert("suppliers", { name: "Gone Ltd" });
    await execute("UPDATE suppliers SET _deleted = 1 WHERE id = ?", [gone]);

    for (const typed of ["CRÈME PHARMA", " crème pharma", "Crème Pharma"]) {
      expect((await getSupplierByName(typed))?.id).toBe(cream);
    }
    expect((await getSupplierByName("emzor ltd"))?.name).toBe("Emzor Ltd");
    expect(await getSupplierByName("gone ltd")).toBeNull();
    expect((await getSupplierNames()).sort()).toEqual(["Crème Pharma", "Emzor Ltd"]);
    setActiveStoreId(OTHER_STORE);
    expect(await getSupplierNames()).toEqual(["CRÈME PHARMA"]);
  });
});

describe("saving the product form", () => {
  beforeEach(async () => {
    test = await openShop("browser");
  });

  it("adds with the category found by name or made, and updates every field but the id", async () => {
    const existing = await insert("categories", { name: "Antibiotics", is_active: 1, store_id: STORE_ID });
    const id = await saveProductForm({ ...productPayload({ ...emptyProductForm(), name: " Amoxil ", category: "ANTIBIOTICS " }) });
    const [added] = await query("SELECT name, category_id, selling_price, reorder_level, store_id FROM products WHERE id = ?", [id]);
    expect(added).toEqual({ name: "amoxil", category_id: existing, selling_price: 0, reorder_level: 0, store_id: STORE_ID });

    await saveProductForm(productPayload({ ...emptyProductForm(), name: "Amoxil 500", category: "Penicillins", sellingPrice: 300, reorderLevel: 4 }, id));
    const [updated] = await query<{ name: string; category: string; selling_price: number }>(
      "SELECT p.name, c.name AS category, p.selling_price FROM products p JOIN categories c ON c.id = p.category_id WHERE p.id = ?",
      [id],
    );
    expect(updated).toEqual({ name: "amoxil 500", category: "penicillins", selling_price: 300 });
    expect(await query("SELECT COUNT(*) AS n FROM products")).toEqual([{ n: 1 }]);

    await expect(saveProductForm(productPayload({ ...emptyProductForm(), name: "Gone" }, "no-such-product"))).rejects.toThrow("This product no longer exists.");
  });
});
