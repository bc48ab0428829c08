import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { query } from "@/data/db";
import { ENGINES, type TestDatabase } from "@/data/testing/test-database";
import { closeShop, openShop, STORE_ID } from "@/stock/test-fixtures";
import { requestedQuantity } from "./request-item-dialog";
import { deleteRequestedProduct, getRequestedProducts, logRequestedProduct, markRequestedProductAsOrdered } from "./requested-products";

let test: TestDatabase | undefined;
afterEach(() => closeShop(test));

const FIELDS = "product_name, request_count, quantity, requested_by_customer, notes, status, store_id";

describe.each(ENGINES)("customer product requests on the %s engine", (engine) => {
  beforeEach(async () => {
    test = await openShop(engine);
  });

  it("merges a repeated ask into the open request, ignoring case in the name, the customers and the notes", async () => {
    const first = await logRequestedProduct("paracetamol", "Ada", 1, "500mg");
    const second = await logRequestedProduct("Paracetamol", "ada", 1, "500MG");
    expect(second).toBe(first);
    await logRequestedProduct("PARACETAMOL", "Bayo", 3, "urgent");
    await logRequestedProduct("paracetamol");
    expect(await query(`SELECT ${FIELDS} FROM requested_products`)).toEqual([
      { product_name: "paracetamol", request_count: 4, quantity: 6, requested_by_customer: "Ada, Bayo", notes: "500mg | urgent", status: "pending", store_id: STORE_ID },
    ]);
  });

  it("binds the name as a value, so quotes and wildcards are just text", async () => {
    await logRequestedProduct("o'neil's % tonic");
    await logRequestedProduct("O'NEIL'S % TONIC");
    await logRequestedProduct("o_neil_s _ tonic");
    expect((await getRequestedProducts()).map((r) => [r.product_name, r.request_count])).toEqual([
      ["o'neil's % tonic", 2],
      ["o_neil_s _ tonic", 1],
    ]);
  });

  it("never merges into an ordered request, lists most asked first then newest, and hides deleted ones", async () => {
    const ordered = await logRequestedProduct("insulin pen", "Ada");
    await markRequestedProductAsOrdered(ordered);
    const reopened = await logRequestedProduct("Insulin Pen", "Chidi");
    expect(reopened).not.toBe(ordered);
    await logRequestedProduct("glucometer");
    await logRequestedProduct("glucometer");
    const gone = await logRequestedProduct("test strips");
    await deleteRequestedProduct(gone);

    expect((await getRequestedProducts("all")).map((r) => [r.product_name, r.status])).toEqual([
      ["glucometer", "pending"],
      ["Insulin Pen", "pending"],
      ["insulin pen", "ordered"],
    ]);
    expect((await getRequestedProducts()).map((r) => r.product_name)).toEqual(["glucometer", "Insulin Pen"]);
    expect((await getRequestedProducts("ordered")).map((r) => r.id)).toEqual([ordered]);
    await expect(markRequestedProductAsOrdered("missing")).rejects.toThrow("Request not found");
  });
});

describe("the quantity asked for", () => {
  it.each([
    ["3", 3],
    ["", 1],
    ["abc", 1],
    ["2.7", 2],
  ])("%j is logged as %d", (text, quantity) => {
    expect(requestedQuantity(text)).toBe(quantity);
  });
});
