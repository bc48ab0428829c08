import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { execute, query } from "@/data/db";
import { ENGINES } from "@/data/testing/test-database";
import { insert } from "@/data/writes";
import { resetSessionStore, setSessionUser } from "@/identity/session/session-store";
import { addProduct, closeShop, openShop, receiveBatch } from "@/stock/test-fixtures";
import { buildNewCartItem, buildNewServiceCartItem } from "./cart-lines";
import type { CartLine, CartProduct } from "./cart-types";
import { commitSale } from "./sale-commit";
import { getTransactionDetails } from "./sale-reads";
import {
  calculateReturnRefund,
  processSaleReturn,
  recomputeResellerAfterReturn,
  RETURN_PERMISSION_MESSAGE,
  type ReturnSale,
  type ReturnSaleLine,
} from "./sale-return";
import { addCustomer, customerBalance, rowCounts, saleInput, saleRow } from "./sale-test-fixtures";

const signIn = (role: string) => setSessionUser({ id: "cashier-1", first_name: "Ngozi", last_name: "Eze", username: "ngozi", role }, { track: false });

const saleOf = (fields: Partial<ReturnSale>): ReturnSale => ({
  id: "s-1",
  subtotal: 1000,
  tax_amount: 67.5,
  discount_total: 100,
  discount_amount: 10,
  total_amount: 967.5,
  ...fields,
});

describe("the refund of a return", () => {
  it.each([
    { name: "half the units of the base sale", sale: {}, lines: [{ unitPrice: 250, quantity: 2 }], refund: 483.75 },
    { name: "the whole base sale", sale: {}, lines: [{ unitPrice: 250, quantity: 4 }], refund: 967.5 },
    { name: "the discount amount only when the total is missing", sale: { discount_total: null, discount_amount: 100 }, lines: [{ unitPrice: 250, quantity: 2 }], refund: 483.75 },
    { name: "no discount at all", sale: { discount_total: null, discount_amount: null }, lines: [{ unitPrice: 250, quantity: 2 }], refund: 533.75 },
    { name: "a sale without a subtotal", sale: { subtotal: 0 }, lines: [{ unitPrice: 250, quantity: 1 }], refund: 250 },
  ])("$name", ({ sale, lines, refund }) => {
    expect(calculateReturnRefund(saleOf(sale), lines, [])).toBe(refund);
  });
});

describe("the reseller fields after a return", () => {
  const lines: ReturnSaleLine[] = [
    { id: "l-1", product_id: "p-1", quantity: 2, unit_price: 1200, list_price: 1000, returned_quantity: 0 },
    { id: "l-2", product_id: "p-2", quantity: 2, unit_price: 1100, list_price: 1000, returned_quantity: 0 },
  ];
  const reseller = (fields: Partial<ReturnSale>) =>
    saleOf({ is_reseller_sale: 1, markup_type: "reseller", reseller_commission_percentage: 10, ...fields });

  it.each([
    { name: "an open commission follows the markup", sale: reseller({}), expected: { reseller_markup_amount: 400, reseller_commission_amount: 40 } },
    {
      name: "a paid-out commission is owed back by what it now exceeds",
      sale: reseller({ reseller_commission_redeemed: 1, reseller_commission_claim_type: "commission", reseller_commission_redeemed_amount: 60 }),
      expected: { reseller_markup_amount: 400, reseller_commission_owed_back: 20 },
    },
    { name: "a store claim only moves the markup", sale: reseller({ reseller_commission_redeemed: 1, reseller_commission_claim_type: "store_claim" }), expected: { reseller_markup_amount: 400 } },
    { name: "no reseller sale: nothing", sale: saleOf({ is_reseller_sale: 0 }), expected: {} },
  ])("$name", ({ sale, expected }) => {
    expect(recomputeResellerAfterReturn(sale, lines, new Map([["l-1", 1]]))).toEqual(expected);
  });

  it("leaves the fields alone when a line has no list price", () => {
    expect(recomputeResellerAfterReturn(reseller({}), [{ ...lines[0], list_price: null }, lines[1]], new Map())).toEqual({});
  });
});

describe.each(ENGINES)("processSaleReturn on the %s engine", (engine) => {
  let test: Awaited<ReturnType<typeof openShop>>;
  let tablet: CartProduct;
  beforeEach(async () => {
    test = await openShop(engine);
    signIn("manager");
    const id = await addProduct("tablet");
    await receiveBatch(id, { units: 10, cost: 100 });
    tablet = { id, name: "tablet", unit_price: 250, cost_price: 100, stock: 10 };
  });
  afterEach(() => {
    resetSessionStore();
    closeShop(test);
  });

  /** Commits a sale of `lines` (VAT 7.5 %, the given discount) and reads it back as the return dialog does. */
  async function sell(lines: CartLine[], overrides: Parameters<typeof saleInput>[1] = {}, discount = { value: 0, type: "fixed" as const }) {
    const saleId = await commitSale(saleInput(lines, overrides, discount));
    return { saleId, ...(await current(saleId)) };
  }
  async function current(saleId: string) {
    const sale = (await saleRow(saleId)) as ReturnSale;
    const details = await getTransactionDetails(saleId);
    return { sale, items: details.items as unknown as ReturnSaleLine[], services: details.services };
  }
  /** Returns `quantity` units of the sale's first line (discarding `discard` of them), with the dialog's refund. */
  async function returnUnits(saleId: string, quantity: number, discard = 0, reason = "Expired / Degraded") {
    const { sale, items } = await current(saleId);
    const line = items[0];
    const refund = calculateReturnRefund(sale, [{ unitPrice: line.unit_price, quantity }], []);
    return processSaleReturn(sale, "cashier-1", "changed mind", refund, [{ saleItemId: line.id, quantity, discardQuantity: discard, discardReason: reason }], items, []);
  }

  it("refunds half of the base sale, then the rest, and marks the sale as each return leaves it", async () => {
    const { saleId, sale } = await sell([buildNewCartItem(tablet, { quantity: 4 })], {}, { value: 100, type: "fixed" });
    expect(sale).toMatchObject({ subtotal: 1000, discount_total: 100, tax_amount: 67.5, total_amount: 967.5 });

    expect(await returnUnits(saleId, 2)).toMatchObject({ refund: 483.75, fullyReturned: false });
    expect((await saleRow(saleId)).payment_status).toBe("partially_refunded");
    expect(await returnUnits(saleId, 2)).toMatchObject({ refund: 483.75, fullyReturned: true });
    expect((await saleRow(saleId)).payment_status).toBe("refunded");
    const returns = await query<{ total_refunded: number; user_id: string; reason: string }>("SELECT total_refunded, user_id, reason FROM returns WHERE sale_id = ?", [saleId]);
    expect(returns).toEqual([
      { total_refunded: 483.75, user_id: "cashier-1", reason: "changed mind" },
      { total_refunded: 483.75, user_id: "cashier-1", reason: "changed mind" },
    ]);
    expect(await query("SELECT action FROM audit_logs WHERE table_name = 'returns'")).toEqual([{ action: "SALE_RETURN" }, { action: "SALE_RETURN" }]);
  });

  it("restocks the sound units on their batch and writes the discarded one off with its reason", async () => {
    const { saleId } = await sell([buildNewCartItem(tablet, { quantity: 3 })]);
    await returnUnits(saleId, 3, 1);
    expect(await query("SELECT quantity, unit_price, subtotal FROM return_items")).toEqual([{ quantity: 3, unit_price: 250, subtotal: 750 }]);
    const movements = await query<{ movement_type: string; quantity: number; reason: string; stock_batch_id: string | null }>(
      "SELECT movement_type, quantity, reason, stock_batch_id FROM stock_movements WHERE reference_type = 'return' ORDER BY movement_type",
    );
    const [batch] = await query<{ id: string; quantity: number }>("SELECT id, quantity FROM stock_batches WHERE product_id = ?", [tablet.id]);
    expect(movements).toEqual([
      { movement_type: "adjustment", quantity: -1, reason: expect.stringContaining("Expired / Degraded"), stock_batch_id: null },
      { movement_type: "return", quantity: 2, reason: expect.any(String), stock_batch_id: batch.id },
    ]);
    expect(Number(batch.quantity)).toBe(9);
  });

  it("takes the credit share of a mixed sale off the customer's debt, never below 0, and settles the sale", async () => {
    const customerId = await addCustomer(300);
    const lines = [buildNewCartItem(tablet, { quantity: 4 })];
    const splits = [
      { method: "cash" as const, amount: 600 },
      { method: "credit" as const, amount: 400 },
    ];
    const saleId = await commitSale(saleInput(lines, { method: "mixed", splits, customer: { id: customerId }, subtotal: 1000, tax: 0, total: 1000 }));
    expect(await customerBalance(customerId)).toBe(700);
    await execute("UPDATE customers SET outstanding_balance = 250 WHERE id = ?", [customerId]);

    expect(await returnUnits(saleId, 4)).toMatchObject({ refund: 1000, fullyReturned: true });
    expect(await customerBalance(customerId)).toBe(0);
    expect((await saleRow(saleId)).amount_paid).toBe(1000);
  });

  it("takes back the points earned on the returned value, and none for returned services", async () => {
    const customerId = await addCustomer(0, 20);
    const massage = buildNewServiceCartItem({ id: "svc-1", name: "massage", price: 500 });
    const saleId = await commitSale(
      saleInput([buildNewCartItem(tablet, { quantity: 4 }), massage], { customer: { id: customerId }, earnedPoints: 9, subtotal: 1500, tax: 0, total: 1500 }),
    );
    const { sale, items, services } = await current(saleId);
    await processSaleReturn(sale, "cashier-1", "", 500, [], items, [{ saleServiceId: services[0].id, quantity: 1, unitPrice: 500 }]);
    expect(await query("SELECT points FROM loyalty_transactions WHERE points < 0")).toEqual([]);
    expect(await query("SELECT quantity, refund_amount, reason FROM return_services")).toEqual([{ quantity: 1, refund_amount: 500, reason: null }]);

    // Half the sale's value in products: floor(9 × 0.5).
    await returnUnits(saleId, 3);
    expect(await query("SELECT points, type FROM loyalty_transactions WHERE points < 0")).toEqual([{ points: -4, type: "earned" }]);
  });

  it("refunds 5.38, 5.38 and 5.37 for three units at 5.00 and VAT 7.5 returned one by one", async () => {
    const { saleId, sale } = await sell([buildNewCartItem({ ...tablet, unit_price: 5 }, { quantity: 3 })]);
    expect(sale.total_amount).toBe(16.13);
    const refunds = [];
    for (let n = 0; n < 3; n++) refunds.push((await returnUnits(saleId, 1)).refund);
    expect(refunds).toEqual([5.38, 5.38, 5.37]);
  });

  it("spreads returned units over two lines of one product in order", async () => {
    const saleId = await commitSale(saleInput([buildNewCartItem(tablet, { quantity: 3 }), { ...buildNewCartItem(tablet, { quantity: 2 }), id: `${tablet.id}:second` , product_id: tablet.id }]));
    const { sale, items } = await current(saleId);
    await processSaleReturn(
      sale,
      "cashier-1",
      "",
      1000,
      [
        { saleItemId: items[0].id, quantity: 3, discardQuantity: 0, discardReason: "Damaged / Broken" },
        { saleItemId: items[1].id, quantity: 1, discardQuantity: 0, discardReason: "Damaged / Broken" },
      ],
      items,
      [],
    );
    expect((await current(saleId)).items.map((line) => [Number(line.quantity), line.returned_quantity])).toEqual([
      [3, 3],
      [2, 1],
    ]);
  });

  it("leaves nothing behind when a step fails, and refuses a user who may not process returns", async () => {
    const customerId = await addCustomer(967.5, 50);
    const { saleId } = await sell([buildNewCartItem(tablet, { quantity: 4 })], { method: "credit", customer: { id: customerId }, earnedPoints: 9 }, { value: 100, type: "fixed" });
    const before = await rowCounts(["feedback"]);
    const saleBefore = await saleRow(saleId);
    const pointsBefore = await query("SELECT loyalty_points, outstanding_balance FROM customers WHERE id = ?", [customerId]);
    await execute("CREATE TRIGGER refuse_points BEFORE INSERT ON loyalty_transactions BEGIN SELECT RAISE(ABORT, 'points refused'); END");

    await expect(returnUnits(saleId, 4, 1)).rejects.toThrow(/points refused/);
    expect(await rowCounts(["feedback"])).toEqual(before);
    expect(await saleRow(saleId)).toEqual(saleBefore);
    expect(await query("SELECT loyalty_points, outstanding_balance FROM customers WHERE id = ?", [customerId])).toEqual(pointsBefore);

    await execute("DROP TRIGGER refuse_points");
    signIn("sales_staff");
    await expect(returnUnits(saleId, 1)).rejects.toThrow(RETURN_PERMISSION_MESSAGE);
    expect(await rowCounts(["feedback"])).toEqual(before);
    resetSessionStore();
    const { sale, items } = await current(saleId);
    await expect(processSaleReturn(sale, null, "", 0, [], items, [])).rejects.toThrow("Cannot process a return without a signed-in user");
  });

  it("reopens a fully returned first dispensing, and leaves it dispensed after a partial return", async () => {
    const rxId = await insert("prescriptions", { patient_name: "Ada", status: "ready" });
    const { saleId } = await sell([buildNewCartItem(tablet, { quantity: 2 })], { prescriptionId: rxId });
    const status = async () => (await query<{ status: string }>("SELECT status FROM prescriptions WHERE id = ?", [rxId]))[0].status;
    expect(await status()).toBe("completed");
    await returnUnits(saleId, 1);
    expect(await status()).toBe("completed");
    await returnUnits(saleId, 1);
    expect(await status()).toBe("ready");
  });

  it("gives back exactly the refill a fully returned refill sale counted", async () => {
    const rxId = await insert("prescriptions", { patient_name: "Ada", status: "completed" });
    const often = await insert("prescription_items", { prescription_id: rxId, product_name: "a", refills_authorized: 3, refills_used: 0 });
    const once = await insert("prescription_items", { prescription_id: rxId, product_name: "b", refills_authorized: 1, refills_used: 0 });
    const used = async (id: string) =>
      (await query<{ refills_used: number; next_refill_date: string }>("SELECT refills_used, next_refill_date FROM prescription_items WHERE id = ?", [id]))[0];
    await sell([buildNewCartItem(tablet, { quantity: 1 })], { prescriptionId: rxId, isRefill: true });
    const afterFirst = await used(often);
    const { saleId } = await sell([buildNewCartItem(tablet, { quantity: 1 })], { prescriptionId: rxId, isRefill: true });
    await returnUnits(saleId, 1);
    expect(await used(often)).toEqual(afterFirst);
    expect(Number((await used(once)).refills_used)).toBe(1);
  });
});
