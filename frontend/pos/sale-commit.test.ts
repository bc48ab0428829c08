import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { query } from "@/data/db";
import { ENGINES } from "@/data/testing/test-database";
import { insert } from "@/data/writes";
import { closeShop } from "@/stock/test-fixtures";
import { InsufficientLoyaltyPointsError } from "@/customers";
import { withUnitPrice } from "./cart-lines";
import { calculateResellerAmounts } from "./reseller-amounts";
import { getPendingResellerCommissionTotal, redeemResellerCommission } from "./reseller-commission";
import { commitSale, newTransactionNumber } from "./sale-commit";
import { addCustomer, customerBalance, lineOf, openTill, rowCounts, saleInput, saleRow, type Till } from "./sale-test-fixtures";
import { updateCartSpotSourcing } from "./spot-sourcing";

describe.each(ENGINES)("commitSale on the %s engine", (engine) => {
  let till: Till;
  beforeEach(async () => {
    till = await openTill(engine);
  });
  afterEach(() => closeShop(till?.test));

  it("writes a cash sale with its totals, every row audited with the sale id and queued", async () => {
    const cart = [lineOf(till.amox), lineOf(till.zinc)];
    const auditsBefore = (await rowCounts()).audit_logs;
    const transactionNumber = newTransactionNumber();
    const saleId = await commitSale(saleInput(cart, { tendered: "1000", transactionNumber }, { value: 10, type: "percentage" }));

    expect(transactionNumber).toMatch(/^TXN-[0-9A-F]{12}$/);
    expect(await saleRow(saleId)).toMatchObject({
      transaction_number: transactionNumber,
      customer_id: null,
      user_id: "cashier-1",
      subtotal: 1000,
      discount_total: 100,
      discount_amount: 10,
      discount_percentage: 10,
      discount_type: "percentage",
      tax_amount: 67.5,
      tax_percentage: 6.75,
      total_amount: 967.5,
      amount_paid: 1000,
      change_given: 32.5,
      payment_method: "cash",
      payment_status: "completed",
      payment_details: '{"splits":[],"accountId":null}',
      notes: "POS Sale",
      receipt_printed: 0,
      is_reseller_sale: 0,
      markup_type: null,
      points_earned: 0,
      points_redeemed: 0,
      store_id: "store-1",
      _version: 1,
      _synced: 0,
    });

    const lines = await query<{ id: string; product_id: string; quantity: number; list_price: number; cost_price: number }>(
      "SELECT id, product_id, quantity, list_price, cost_price FROM sale_items WHERE sale_id = ? ORDER BY rowid",
      [saleId],
    );
    expect(lines.map((line) => [line.product_id, Number(line.quantity), line.list_price, line.cost_price])).toEqual([
      [till.amox.id, 1, 600, 400],
      [till.zinc.id, 1, 400, 250],
    ]);

    const audits = await query<{ table_name: string; record_id: string; correlation_id: string | null }>(
      "SELECT table_name, record_id, correlation_id FROM audit_logs ORDER BY rowid LIMIT -1 OFFSET ?",
      [auditsBefore],
    );
    expect(audits.every((audit) => audit.correlation_id === saleId)).toBe(true);
    const movements = await query<{ id: string }>("SELECT id FROM stock_movements WHERE reference_id = ?", [saleId]);
    const written = [`sales:${saleId}`, ...lines.map((line) => `sale_items:${line.id}`), ...movements.map((m) => `stock_movements:${m.id}`)];
    const audited = new Set(audits.map((audit) => `${audit.table_name}:${audit.record_id}`));
    expect(written.filter((row) => !audited.has(row))).toEqual([]);
    const queued = new Set(
      (await query<{ table_name: string; record_id: string }>("SELECT table_name, record_id FROM _sync_queue")).map(
        (row) => `${row.table_name}:${row.record_id}`,
      ),
    );
    expect([...audited].filter((row) => !queued.has(row))).toEqual([]);
  });

  it("puts a mixed sale's credit splits, summed, on the customer's account", async () => {
    const customerId = await addCustomer(0);
    const cart = [{ ...lineOf(till.zinc, 2), unit_price: 500, subtotal: 1000 }];
    const splits = [
      { method: "cash" as const, amount: 500 },
      { method: "credit" as const, amount: 250 },
      { method: "credit" as const, amount: 250 },
    ];
    const input = { ...saleInput(cart, { method: "mixed", splits, customer: { id: customerId } }), tax: 0, total: 1000 };
    const saleId = await commitSale(input);
    expect(await saleRow(saleId)).toMatchObject({ payment_status: "partial", amount_paid: 500, change_given: 0, customer_id: customerId });
    expect(JSON.parse(String((await saleRow(saleId)).payment_details)).splits).toEqual(splits);
    expect(await customerBalance(customerId)).toBe(500);
  });

  it("adds a credit sale's total to what the customer owes", async () => {
    const customerId = await addCustomer(200);
    const input = saleInput([lineOf(till.amox), lineOf(till.zinc)], { method: "credit", customer: { id: customerId } }, { value: 10, type: "percentage" });
    const saleId = await commitSale(input);
    expect(await saleRow(saleId)).toMatchObject({ amount_paid: 0, change_given: 0, payment_status: "pending" });
    expect(await customerBalance(customerId)).toBe(1167.5);
  });

  it.each([
    ["credit", []],
    ["mixed", [{ method: "cash" as const, amount: 500 }, { method: "credit" as const, amount: 967.5 - 500 }]],
  ] as const)("refuses %s without a customer before writing anything", async (method, splits) => {
    const before = await rowCounts();
    await expect(commitSale(saleInput([lineOf(till.amox)], { method, splits: [...splits] }))).rejects.toThrow(
      "Please select a customer for credit sales",
    );
    expect(await rowCounts()).toEqual(before);
  });

  it("rolls every table back on a duplicate transaction number and on a reward the customer cannot afford", async () => {
    await commitSale(saleInput([lineOf(till.zinc)], { transactionNumber: "TXN-000000000001" }));
    const before = await rowCounts();
    await expect(commitSale(saleInput([lineOf(till.zinc)], { transactionNumber: "TXN-000000000001" }))).rejects.toThrow(
      "UNIQUE constraint failed",
    );
    expect(await rowCounts()).toEqual(before);

    const customerId = await addCustomer(0, 90);
    const before2 = await rowCounts();
    const reward = { id: "r-1", label: "500 off", pointsCost: 100, discountValue: 100 };
    const attempt = commitSale(
      saleInput([lineOf(till.amox), lineOf(till.zinc)], { method: "credit", customer: { id: customerId }, redeemedOption: reward, earnedPoints: 9 }),
    );
    await expect(attempt).rejects.toBeInstanceOf(InsufficientLoyaltyPointsError);
    expect(await rowCounts()).toEqual(before2);
  });

  it("records the points, the reward and a first dispensing in the sale", async () => {
    const customerId = await addCustomer(0, 500);
    const rxId = await insert("prescriptions", { patient_name: "Ada", status: "ready" });
    const reward = { id: "r-1", label: "500 off", pointsCost: 200, discountValue: 100 };
    const saleId = await commitSale(
      saleInput([lineOf(till.zinc)], { customer: { id: customerId }, redeemedOption: reward, earnedPoints: 4, prescriptionId: rxId }),
    );
    expect(await saleRow(saleId)).toMatchObject({ points_earned: 4, points_redeemed: 200, prescription_id: rxId });
    const [customer] = await query<{ loyalty_points: number }>("SELECT loyalty_points FROM customers WHERE id = ?", [customerId]);
    expect(Number(customer.loyalty_points)).toBe(304);
    const [rx] = await query<{ status: string }>("SELECT status FROM prescriptions WHERE id = ?", [rxId]);
    expect(rx.status).toBe("completed");
    const correlated = await query("SELECT 1 FROM audit_logs WHERE table_name IN ('prescriptions', 'loyalty_transactions', 'customers') AND correlation_id = ?", [saleId]);
    expect(correlated.length).toBe(4);
  });

  it("marks a refill in the payment details and lists service lines", async () => {
    const rxId = await insert("prescriptions", { patient_name: "Ada", status: "completed" });
    const cart = [lineOf(till.zinc), { ...lineOf(till.zinc), id: "svc-1", name: "Consultation", item_type: "service" as const, stock: null }];
    const saleId = await commitSale(saleInput(cart, { method: "card", accountId: "acc-1", prescriptionId: rxId, isRefill: true }));
    expect((await saleRow(saleId)).payment_details).toBe('{"splits":[],"accountId":"acc-1","is_refill":true,"refill_items":[]}');
    expect((await saleRow(saleId)).amount_paid).toBe(860);
    const services = await query("SELECT service_id, service_name, quantity, unit_price, total_price, notes FROM sale_services WHERE sale_id = ?", [saleId]);
    expect(services).toEqual([{ service_id: "svc-1", service_name: "Consultation", quantity: 1, unit_price: 400, total_price: 400, notes: null }]);
    expect(await query("SELECT 1 FROM sale_items WHERE sale_id = ?", [saleId])).toHaveLength(1);
  });

  it("stores an agent's markup and commission, counts it as pending until redeemed once", async () => {
    const listed = { ...till.amox, unit_price: 1000, stock: 3 };
    const cart = [withUnitPrice(lineOf(listed), 1200), withUnitPrice(lineOf({ ...till.zinc, unit_price: 1000 }), 900)];
    const amounts = calculateResellerAmounts(cart, true, "reseller", 10);
    const saleId = await commitSale(
      saleInput(cart, {
        isResellerSale: true,
        markupType: "reseller",
        commissionPercentage: 10,
        resellerMarkup: amounts.resellerMarkup,
        commissionAmount: amounts.resellerCommissionAmount,
      }),
    );
    expect(await saleRow(saleId)).toMatchObject({
      is_reseller_sale: 1,
      markup_type: "reseller",
      reseller_commission_percentage: 10,
      reseller_markup_amount: 100,
      reseller_commission_amount: 10,
      reseller_commission_redeemed: 0,
    });
    expect(await getPendingResellerCommissionTotal()).toBe(10);

    await expect(redeemResellerCommission(saleId, "cashier-2", "commission", { isAdmin: false })).rejects.toThrow(
      "Only an admin or the cashier who made this sale can redeem its commission",
    );
    const fields = await redeemResellerCommission(saleId, "cashier-1", "commission", { isAdmin: false });
    expect(fields).toMatchObject({ reseller_commission_redeemed: 1, reseller_commission_redeemed_amount: 10, reseller_commission_claim_type: "commission", reseller_commission_redeemed_by: "cashier-1" });
    expect(await getPendingResellerCommissionTotal()).toBe(0);
    const [audit] = await query<{ action: string }>("SELECT action FROM audit_logs WHERE record_id = ? ORDER BY rowid DESC LIMIT 1", [saleId]);
    expect(audit.action).toBe("RESELLER_COMMISSION_REDEEMED");
    await expect(redeemResellerCommission(saleId, "admin-1", "store_claim", { isAdmin: true })).rejects.toThrow(
      "This commission has already been redeemed",
    );
  });

  it("claims a store markup at once and refuses to redeem a missing or ordinary sale", async () => {
    const cart = [withUnitPrice(lineOf(till.zinc), 500)];
    const saleId = await commitSale(saleInput(cart, { isResellerSale: true, markupType: "store", commissionPercentage: 10, resellerMarkup: 100 }));
    expect(await saleRow(saleId)).toMatchObject({
      reseller_commission_amount: 0,
      reseller_commission_redeemed: 1,
      reseller_commission_redeemed_amount: 0,
      reseller_commission_claim_type: "store_claim",
      reseller_commission_redeemed_by: "cashier-1",
    });
    expect(await getPendingResellerCommissionTotal()).toBe(0);

    const ordinary = await commitSale(saleInput([lineOf(till.zinc)]));
    await expect(redeemResellerCommission(ordinary, "cashier-1", "commission", { isAdmin: true })).rejects.toThrow(
      "This sale has no reseller commission to redeem",
    );
    await expect(redeemResellerCommission("missing", "cashier-1", "commission", { isAdmin: true })).rejects.toThrow("Sale not found");
  });

  it("sells a split line's shelf part from stock and its spot part without touching the shelf", async () => {
    const config = { sourcingCost: 650, paymentSource: "cash_drawer" as const, partner: "Kiosk 4", quantity: 2, sellingPrice: 800 };
    const { cart } = updateCartSpotSourcing([lineOf(till.amox, 5)], till.amox.id, config, 3, false, false, {
      split: true,
      shelfQuantity: 3,
      spotQuantity: 2,
    });
    const saleId = await commitSale(saleInput(cart));

    const movements = await query<{ quantity: number }>("SELECT quantity FROM stock_movements WHERE reference_id = ?", [saleId]);
    expect(movements.reduce((sum, m) => sum + Number(m.quantity), 0)).toBe(-3);
    const items = await query<{ quantity: number; unit_price: number; cost_price: number; stock_batch_id: string | null }>(
      "SELECT quantity, unit_price, cost_price, stock_batch_id FROM sale_items WHERE sale_id = ? ORDER BY rowid",
      [saleId],
    );
    expect(items.map((item) => [Number(item.quantity), item.unit_price, item.cost_price, item.stock_batch_id === null])).toEqual([
      [3, 600, 400, false],
      [2, 800, 650, true],
    ]);
    const sale = await saleRow(saleId);
    expect(sale.notes).toBe("POS Sale [Spot Sourced: 2x amoxicillin]");
    expect(JSON.parse(String(sale.payment_details)).spot_sourcing).toEqual([
      { product_id: till.amox.id, product_name: "amoxicillin", quantity: 2, unit_cost: 650, payment_source: "cash_drawer", partner: "Kiosk 4" },
    ]);
  });

  it("moves no stock for a line sourced all outside", async () => {
    const { cart } = updateCartSpotSourcing([lineOf(till.amox, 5)], till.amox.id, { sourcingCost: 650, quantity: 5, sellingPrice: 800 }, 3, false, false);
    expect(cart.map((line) => [line.id, line.quantity, line.is_spot_sourced])).toEqual([[till.amox.id, 5, true]]);
    const saleId = await commitSale(saleInput(cart, { note: "  walk-in  " }));
    expect(await query("SELECT 1 FROM stock_movements WHERE reference_id = ?", [saleId])).toEqual([]);
    expect((await saleRow(saleId)).notes).toBe("walk-in [Spot Sourced: 5x amoxicillin]");
  });
});
