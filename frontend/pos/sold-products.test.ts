import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { execute, query, setActiveStoreId } from "@/data/db";
import { ENGINES, type TestDatabase } from "@/data/testing/test-database";
import { closeShop, openShop, STORE_ID } from "@/stock/test-fixtures";
import { getCommonlySoldProductIds, getRecentlySoldProductIds } from "./sold-products";

let test: TestDatabase | undefined;
afterEach(() => closeShop(test));

async function sold(productId: string, quantity: number, createdAt: string, store = STORE_ID, deleted = 0) {
  await execute(
    `INSERT INTO sale_items (id, sale_id, product_id, quantity, unit_price, total_price, created_at, store_id, _deleted)
      VALUES (?, 's-1', ?, ?, 100, 100, ?, ?, ?)`,
    [`${productId}-${createdAt}-${store}`, productId, quantity, createdAt, store, deleted],
  );
}

describe.each(ENGINES)("recently and commonly sold products on the %s engine", (engine) => {
  beforeEach(async () => {
    test = await openShop(engine);
  });

  it("ranks the active store's lines, deleted ones counted, and caps the lists at 5 and 8", async () => {
    for (let i = 1; i <= 9; i++) await sold(`p-${i}`, i, `2026-03-0${i}T10:00:00.000Z`);
    // p-1 sold again last, in a line that was later deleted; p-9 sold a lot elsewhere.
    await sold("p-1", 10, "2026-03-20T10:00:00.000Z", STORE_ID, 1);
    await sold("p-10", 50, "2026-03-21T10:00:00.000Z", "store-2");
    expect(await getRecentlySoldProductIds()).toEqual(["p-1", "p-9", "p-8", "p-7", "p-6"]);
    expect(await getCommonlySoldProductIds()).toEqual(["p-1", "p-9", "p-8", "p-7", "p-6", "p-5", "p-4", "p-3"]);
    setActiveStoreId(null);
    expect((await getRecentlySoldProductIds())[0]).toBe("p-10");
    expect((await getCommonlySoldProductIds())[0]).toBe("p-10");
  });

  it("reads through the store and product index", async () => {
    const plan = await query<{ detail: string }>(
      "EXPLAIN QUERY PLAN SELECT product_id FROM sale_items WHERE product_id IS NOT NULL AND store_id = ? GROUP BY product_id ORDER BY SUM(quantity) DESC LIMIT 8",
      [STORE_ID],
    );
    expect(plan.map((row) => row.detail).join("\n")).toContain("idx_sale_items_store_id_product_id");
  });
});
