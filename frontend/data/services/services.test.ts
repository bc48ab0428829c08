// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { execute, setActiveStoreId } from "../db";
import { seedCatalog } from "../testing/catalog-fixture";
import { createTestDatabase, ENGINES, type TestDatabase } from "../testing/test-database";
import { registerBatchQuantityResolver } from "../writes";
import { getCustomers, getProductById, getProducts } from ".";

let test: TestDatabase;
afterEach(() => {
  test?.cleanup();
  registerBatchQuantityResolver(null);
  setActiveStoreId(null);
});

describe.each(ENGINES)("record services on the %s engine", (engine) => {
  beforeEach(async () => {
    test = createTestDatabase(engine);
    await seedCatalog();
    setActiveStoreId("A");
  });

  describe("products", () => {
    it.each([
      { name: "the active store's live products by name", args: [], store: "A", ids: ["p-amox", "p-bisa"] },
      { name: "every store's when none is active", args: [], store: null, ids: ["p-amox", "p-asp", "p-bisa"] },
      { name: "the second page", args: [2, 1], store: "A", ids: ["p-bisa"] },
      { name: "a search on the generic name", args: [1, 50, "dulco"], store: "A", ids: ["p-bisa"] },
      { name: "a search on part of the barcode", args: [1, 50, "5110"], store: "A", ids: ["p-amox"] },
      { name: "a search that matches nothing", args: [1, 50, "xyz"], store: "A", ids: [] },
    ] as { name: string; args: [number?, number?, string?]; store: string | null; ids: string[] }[])(
      "getProducts answers $name",
      async ({ args, store, ids }) => {
        setActiveStoreId(store);
        const result = await getProducts(...args);
        expect(result.data.map((p) => p.id)).toEqual(ids);
        expect([result.page, result.limit]).toEqual([args[0] ?? 1, args[1] ?? 50]);
      },
    );

    it("sums only live, active batches and names the category even when it is deleted", async () => {
      const { data } = await getProducts();
      const [amoxil, bisacodyl] = data;
      expect(amoxil).toMatchObject({ stock_quantity: 8, expiry_date: "2027-01-15", category_name: "antibiotics", barcode: "6151100" });
      expect(String(amoxil.batch_number).split(", ").sort()).toEqual(["L1", "L2"]);
      expect(bisacodyl).toMatchObject({ stock_quantity: 0, expiry_date: null, batch_number: null, category_name: null });
    });

    it("getProductById finds a deleted product of any store, and null for an unknown id", async () => {
      expect(await getProductById("p-zinc")).toMatchObject({ id: "p-zinc", _deleted: 1, stock_quantity: 0 });
      expect(await getProductById("p-asp")).toMatchObject({ id: "p-asp" });
      expect((await getProductById("p-amox"))?.stock_quantity).toBe(8);
      expect(await getProductById("nope")).toBeNull();
    });
  });

  it("getCustomers lists live customers by first name", async () => {
    await execute(
      "INSERT INTO customers (id, first_name, _deleted) VALUES ('k-1', 'Zainab', 0), ('k-2', 'Bola', 0), ('k-3', 'Ade', 1)",
    );
    expect((await getCustomers()).map((c) => c.first_name)).toEqual(["Bola", "Zainab"]);
  });
});
