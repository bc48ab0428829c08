import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { execute } from "@/data/db";
import { ENGINES, type TestDatabase } from "@/data/testing/test-database";
import { insert, softDelete } from "@/data/writes";
import { closeShop, openShop, STORE_ID } from "@/stock/test-fixtures";
import {
  computeSaleProfit,
  getDailyCloseData,
  getRecentSales,
  getSaleById,
  getSaleByTransactionNumber,
  getSaleForPrescription,
  getSalesTotalsByPaymentMethod,
  getTransactionCountByDate,
  getTransactionDetails,
} from "./sale-reads";

type Fields = Record<string, string | number | null>;

let counter = 0;
const sale = (fields: Fields = {}) =>
  insert("sales", {
    transaction_number: `TXN-${++counter}`,
    subtotal: 1000,
    total_amount: 1000,
    payment_method: "cash",
    user_id: "cashier-1",
    transaction_date: "2026-06-15T10:00:00.000Z",
    created_at: "2026-06-15T10:00:00.000Z",
    ...fields,
  });
const line = (saleId: string, productId: string, fields: Fields = {}) =>
  insert("sale_items", { sale_id: saleId, product_id: productId, quantity: 1, unit_price: 1000, total_price: 1000, ...fields });
const owedMovement = (saleId: string, productId: string, referenceType: string, quantity: number) =>
  execute(
    `INSERT INTO stock_movements (id, product_id, movement_type, quantity, reference_id, reference_type, reason, movement_date)
     VALUES (?, ?, 'adjustment', ?, ?, ?, 'Already sold before this delivery — po-7', '2026-06-16T09:00:00.000Z')`,
    [`m-${++counter}`, productId, quantity, saleId, referenceType],
  );
const refund = async (saleId: string, total: number, lines: Array<[string, number]>, created_at = "2026-06-15T12:00:00.000Z") => {
  const returnId = await insert("returns", { sale_id: saleId, user_id: "cashier-1", total_refunded: total, created_at });
  for (const [product_id, quantity] of lines)
    await insert("return_items", { return_id: returnId, product_id, quantity, unit_price: 0, subtotal: 0 });
  return returnId;
};

describe.each(ENGINES)("sale reads on the %s engine", (engine) => {
  let test: TestDatabase | undefined;
  let zinc: string;
  let amox: string;
  beforeEach(async () => {
    test = await openShop(engine);
    zinc = await insert("products", { name: "zinc", selling_price: 1000 });
    amox = await insert("products", { name: "amox", selling_price: 1000 });
    await execute("INSERT INTO users (id, first_name, last_name) VALUES ('cashier-1', 'Bola', 'Ade'), ('cashier-2', 'Chi', NULL)");
    await execute("INSERT INTO stores (id, name) VALUES ('store-2', 'Annex')");
  });
  afterEach(() => closeShop(test));

  it("lists a sale with its names, counts, refunds, owed stock and price adjustments", async () => {
    const customer = await insert("customers", { first_name: "ada", last_name: null, phone: "0803" });
    const id = await sale({ customer_id: customer });
    await line(id, zinc, { quantity: 2, unit_price: 1200, list_price: 1000, total_price: 2400 });
    await line(id, amox, { quantity: 3, unit_price: 999.996, list_price: 1000, total_price: 3000 });
    await line(id, amox, { quantity: 1, unit_price: 800, list_price: 1000, total_price: 800 });
    await insert("sale_services", { sale_id: id, service_name: "Consultation", quantity: 1, unit_price: 500, total_price: 500 });
    await softDelete("products", zinc);
    await refund(id, 300, []);
    await softDelete("returns", await refund(id, 900, []));
    await owedMovement(id, zinc, "backorder", 2);
    await owedMovement(id, zinc, "backorder_settlement", -1.0000001);

    const [row] = await getRecentSales();
    expect(row).toMatchObject({
      id,
      customer_name: "ada",
      cashier_name: "Bola Ade",
      item_count: 7,
      total_refunded: 300,
      item_names: "zinc||amox||amox||Consultation",
      stock_originally_owed: 2,
      stock_settled: 1,
      price_markup_total: 400,
      price_cut_total: 200,
    });
  });

  it("lists live sales of the store newest first, one cashier's when asked, walk-ins without a name", async () => {
    const older = await sale({ created_at: "2026-06-14T10:00:00.000Z" });
    const newer = await sale({ user_id: "cashier-2" });
    await softDelete("sales", await sale({ created_at: "2026-06-16T10:00:00.000Z" }));
    await sale({ store_id: "store-2", created_at: "2026-06-16T10:00:00.000Z" });

    const all = await getRecentSales();
    expect(all.map((row) => row.id)).toEqual([newer, older]);
    expect(all[0]).toMatchObject({ customer_name: null, cashier_name: "Chi", item_count: 0, item_names: null });
    expect((await getRecentSales("cashier-1")).map((row) => row.id)).toEqual([older]);
  });

  it("bounds the list by local days and reads up to 500 rows once a date is given", async () => {
    // 23:30 UTC on the 14th is 00:30 on the 15th in Lagos.
    await execute(
      `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 520)
       INSERT INTO sales (id, transaction_number, subtotal, total_amount, store_id, created_at, _deleted)
       SELECT 'bulk-' || i, 'TXN-bulk-' || i, 10, 10, ?, '2026-06-14T23:30:00.000Z', 0 FROM n`,
      [STORE_ID],
    );
    const before = await sale({ created_at: "2026-06-14T22:59:59.999Z" });
    const after = await sale({ created_at: "2026-06-15T23:00:00.000Z" });

    expect(await getRecentSales()).toHaveLength(100);
    const from = await getRecentSales(undefined, { from: "2026-06-15" });
    expect(from).toHaveLength(500);
    expect(from[0].id).toBe(after);
    const day = await getRecentSales(undefined, { from: "2026-06-15", to: "2026-06-15" });
    expect(day.map((row) => row.id)).not.toContain(after);
    expect(await getRecentSales(undefined, { to: "2026-06-14" })).toEqual([expect.objectContaining({ id: before })]);
  });

  it("finds one sale by id in any store, by number in the active store, and the newest for a prescription", async () => {
    const elsewhere = await sale({ store_id: "store-2", transaction_number: "TXN-FAR", prescription_id: "rx-1", created_at: "2026-06-10T10:00:00.000Z" });
    const newest = await sale({ prescription_id: "rx-1", created_at: "2026-06-12T10:00:00.000Z" });
    await line(newest, zinc, { quantity: 4 });

    expect(await getSaleById(elsewhere)).toMatchObject({ id: elsewhere, customer_name: null });
    expect(await getSaleByTransactionNumber("TXN-FAR")).toBeNull();
    expect(await getSaleForPrescription("rx-1")).toMatchObject({ id: newest, item_count: 4 });
    await softDelete("sales", newest);
    expect(await getSaleById(newest)).toBeNull();
    expect((await getSaleForPrescription("rx-1"))?.id).toBe(elsewhere);
    expect(await getSaleForPrescription("rx-none")).toBeNull();
  });

  it("spreads returned units over the product's lines in order and marks the lines of owed products", async () => {
    const id = await sale({ total_amount: 5000 });
    const first = await line(id, zinc, { quantity: 3, created_at: "2026-06-15T10:00:00.001Z" });
    const second = await line(id, zinc, { quantity: 2, created_at: "2026-06-15T10:00:00.002Z" });
    const other = await line(id, amox, { quantity: 1, created_at: "2026-06-15T10:00:00.003Z" });
    await refund(id, 1000, [[zinc, 3]]);
    await refund(id, 500, [[zinc, 1]]);
    await softDelete("returns", await refund(id, 700, [[amox, 1]]));
    await insert("sale_services", { sale_id: id, service_name: "Consultation", quantity: 1, unit_price: 500, total_price: 500 });
    await owedMovement(id, amox, "backorder", 1);

    const details = await getTransactionDetails(id);
    expect(details.items.map((item) => [item.id, item.returned_quantity])).toEqual([
      [first, 3],
      [second, 1],
      [other, 0],
    ]);
    expect(details.returnsData).toEqual([{ total_refunded: 1500 }]);
    expect(details.items[2]).toMatchObject({ product_name: "amox", originally_owed: 1, settled_units: 0, outstanding_units: 1 });
    expect(details.items[0]).not.toHaveProperty("originally_owed");
    expect(details.stockReconciliation).toMatchObject({ originallyOwed: 1, status: "open" });
    expect(details.services.map((service) => service.service_name)).toEqual(["Consultation"]);
  });

  it("falls back to the plain lines when the full reading fails, and to nothing when they fail too", async () => {
    const errors = vi.spyOn(console, "error").mockImplementation(() => {});
    const id = await sale();
    const only = await line(id, zinc, { quantity: 2 });
    await execute("DROP TABLE return_items");
    const fallback = await getTransactionDetails(id);
    expect(fallback.items.map((item) => [item.id, item.product_name, item.returned_quantity])).toEqual([[only, "zinc", 0]]);
    expect(fallback).toMatchObject({ returnsData: [], services: [] });

    await execute("DROP TABLE sale_items");
    expect(await getTransactionDetails(id)).toMatchObject({ items: [], returnsData: [], services: [] });
    expect(errors.mock.calls.map((call) => call[0])).toEqual([
      "Failed to fetch transaction details:",
      "Failed to fetch transaction details:",
      "Fallback query also failed:",
    ]);
    errors.mockRestore();
  });

  it("reads one local day for the daily close, its takings per method and its count", async () => {
    const cash = await sale({ total_amount: 900, transaction_date: "2026-06-14T23:30:00.000Z" });
    const card = await sale({ total_amount: 400, payment_method: "card", transaction_date: "2026-06-15T22:59:59.999Z" });
    await sale({ total_amount: 50, transaction_date: "2026-06-15T23:00:00.000Z" });
    await sale({ total_amount: 70, store_id: "store-2" });
    await line(cash, zinc, { quantity: 2, cost_price: 300, total_price: 900, created_at: "2026-06-14T23:30:00.001Z" });
    await line(cash, zinc, { quantity: 2, cost_price: 400, total_price: 900, created_at: "2026-06-14T23:30:00.002Z" });
    const yesterday = await sale({ transaction_date: "2026-06-13T10:00:00.000Z" });
    const returned = await refund(yesterday, 100, [[amox, 1]]);
    await line(yesterday, amox, { quantity: 1, cost_price: null });
    await refund(cash, 200, [[zinc, 1]], "2026-06-15T09:00:00.000Z");

    const day = await getDailyCloseData("2026-06-15");
    expect(day.salesToday.map((row) => row.id).sort()).toEqual([cash, card].sort());
    expect(day.itemsToday.map((row) => [row.product_name, row.cost_price])).toEqual([
      ["zinc", 300],
      ["zinc", 400],
    ]);
    expect(day.returnsToday.map((row) => [row.sale_id, row.payment_method])).toEqual([
      [cash, "cash"],
      [yesterday, "cash"],
    ]);
    expect(day.returnItemsToday.map((row) => [row.return_id, row.cost_price])).toEqual([
      [expect.any(String), 350],
      [returned, 0],
    ]);
    expect(await getSalesTotalsByPaymentMethod("2026-06-15")).toEqual([
      { payment_method: "card", total: 400 },
      { payment_method: "cash", total: 900 },
    ]);
    expect(await getTransactionCountByDate("2026-06-15")).toBe(2);
    expect(await getTransactionCountByDate("2026-06-01")).toBe(0);
  });
});

describe("computeSaleProfit", () => {
  it.each([
    ["nothing returned", 2000, 0, [{ quantity: 1, cost_price: 1500 }], 500],
    ["half returned and refunded", 2000, 1000, [{ quantity: 2, returned_quantity: 1, cost_price: 750 }], 250],
    ["the batch's cost for a line without its own", 1000, null, [{ quantity: 2, cost_price: null, batch_cost_price: 100 }], 800],
    ["no cost at all", 1000, 0, [{ quantity: 2 }], 1000],
  ])("%s", (_case, total, refunded, lines, profit) => {
    expect(computeSaleProfit({ total_amount: total }, lines, refunded)).toBe(profit);
  });
});
