import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { insert } from "@/data/writes";
import { getOutstandingBackorders } from "@/stock";
import { closeShop, daysFromToday, openShop, receiveBatch } from "@/stock/test-fixtures";
import type { TestDatabase } from "@/data/testing/test-database";
import { createProduct, getProductsWithDetails } from "..";
import { INVENTORY_FILTERS, passesInventoryFilter, toCatalogRow, type InventoryFilter } from "./catalog-rows";

let test: TestDatabase | undefined;
afterEach(() => closeShop(test));

describe("inventory filters over the catalog read", () => {
  beforeEach(async () => {
    test = await openShop("browser");
  });

  it("passes each product through exactly the filters its stock, expiry and owed units call for", async () => {
    const emptyWithReorder = await createProduct({ name: "Empty", reorder_level: 5 });
    const emptyNoReorder = await createProduct({ name: "Empty zero", reorder_level: 0 });
    const healthy = await createProduct({ name: "Healthy", reorder_level: 5 });
    await receiveBatch(healthy, { units: 50, expiry: daysFromToday(400) });
    const expired = await createProduct({ name: "Expired", reorder_level: 5 });
    await receiveBatch(expired, { units: 20, expiry: daysFromToday(-1) });
    const soon = await createProduct({ name: "Soon", reorder_level: 5 });
    await receiveBatch(soon, { units: 20, expiry: daysFromToday(30) });
    // An undated in-stock batch beside a dated one: no next expiry, so never "expired" through it.
    const undated = await createProduct({ name: "Undated", reorder_level: 5 });
    await receiveBatch(undated, { units: 20, expiry: null });
    await receiveBatch(undated, { units: 20, expiry: daysFromToday(-3) });
    const owing = await createProduct({ name: "Owing", reorder_level: 5 });
    await receiveBatch(owing, { units: 40, expiry: daysFromToday(400) });
    await insert("stock_movements", { product_id: owing, movement_type: "adjustment", reference_type: "backorder", reference_id: "sale-1", quantity: 3 });

    const owed = new Map((await getOutstandingBackorders()).map((entry) => [entry.productId, entry.outstanding]));
    const rows = (await getProductsWithDetails()).map((product) => toCatalogRow(product));
    const passing = (id: string) => {
      const row = rows.find((each) => each.id === id)!;
      return INVENTORY_FILTERS.filter((filter) => filter !== "all" && passesInventoryFilter(row, filter as InventoryFilter, owed));
    };

    expect(Object.fromEntries([emptyWithReorder, emptyNoReorder, healthy, expired, soon, undated, owing].map((id) => [rows.find((r) => r.id === id)!.name, passing(id)]))).toEqual({
      empty: ["low_stock", "out_of_stock"],
      "empty zero": ["low_stock", "out_of_stock"],
      healthy: ["active"],
      expired: ["expired"],
      soon: ["active", "expiring_soon"],
      undated: ["active"],
      owing: ["active", "stock_owed"],
    });
  });
});
