import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { execute, query, setActiveStoreId } from "@/data/db";
import { ENGINES, type TestDatabase } from "@/data/testing/test-database";
import { insert, STORE_MISMATCH_MESSAGE, update } from "@/data/writes";
import { resetSessionStore, setSessionUser } from "@/identity/session/session-store";
import { closeShop, openShop } from "@/stock/test-fixtures";
import { transaction } from "@/data/db";
import {
  applyReturnToCreditAccount,
  overpaymentMessage,
  PAYMENT_AMOUNT_MESSAGE,
  PAYMENT_PERMISSION_MESSAGE,
  recordCustomerPayment,
} from ".";

const signIn = (role: string) => setSessionUser({ id: "user-1", first_name: "Ngozi", last_name: "Eze", username: "ngozi", role }, { track: false });

describe.each(ENGINES)("credit accounts on the %s engine", (engine) => {
  let test: TestDatabase | undefined;
  let customerId: string;
  let minute = 0;

  beforeEach(async () => {
    test = await openShop(engine);
    signIn("manager");
    minute = 0;
    customerId = await insert("customers", { first_name: "ada", outstanding_balance: 0 });
  });
  afterEach(() => {
    resetSessionStore();
    closeShop(test);
  });

  /** A sale with its credit part added to the balance, as the till's commit writes them. */
  async function sale(number: string, total: number, paid: number, status: string, method: string): Promise<string> {
    const id = await insert("sales", {
      transaction_number: number,
      customer_id: customerId,
      subtotal: total,
      total_amount: total,
      amount_paid: paid,
      payment_method: method,
      payment_status: status,
      transaction_date: new Date().toISOString(),
      created_at: `2026-03-01T10:${String(minute++).padStart(2, "0")}:00.000Z`,
    });
    const [{ b }] = await query<{ b: number }>("SELECT outstanding_balance AS b FROM customers WHERE id = ?", [customerId]);
    await update("customers", customerId, { outstanding_balance: Number(b) + total - paid });
    return id;
  }

  const sales = () =>
    query<{ transaction_number: string; total_amount: number; amount_paid: number; payment_status: string }>(
      "SELECT transaction_number, total_amount, amount_paid, payment_status FROM sales ORDER BY transaction_number",
    );
  const balance = async () => Number((await query<{ b: number }>("SELECT outstanding_balance AS b FROM customers WHERE id = ?", [customerId]))[0].b);
  const payments = () => query("SELECT customer_id, amount, payment_method, notes FROM customer_payments");
  const snapshot = async () => ({ sales: await sales(), balance: await balance(), payments: await payments() });

  it("settles the oldest sale first, to the cent", async () => {
    const row = (n: string, total: number, paid: number, status: string) => ({ transaction_number: n, total_amount: total, amount_paid: paid, payment_status: status });
    await sale("S1", 200, 0, "pending", "credit");
    expect(await balance()).toBe(200);
    await sale("S2", 500, 300, "partial", "mixed");
    expect(await balance()).toBe(400);
    await sale("S3", 150, 0, "pending", "credit");
    expect(await balance()).toBe(550);

    expect(await recordCustomerPayment(customerId, 320, "cash", "  ")).toBe(230);
    expect(await sales()).toEqual([row("S1", 200, 200, "completed"), row("S2", 500, 420, "partial"), row("S3", 150, 0, "pending")]);
    expect(await balance()).toBe(230);

    expect(await recordCustomerPayment(customerId, 230, "transfer", "April")).toBe(0);
    expect(await sales()).toEqual([row("S1", 200, 200, "completed"), row("S2", 500, 500, "completed"), row("S3", 150, 150, "completed")]);
    expect(await balance()).toBe(0);
    expect(await payments()).toEqual([
      { customer_id: customerId, amount: 320, payment_method: "cash", notes: null },
      { customer_id: customerId, amount: 230, payment_method: "transfer", notes: "April" },
    ]);
  });

  it("pays a refunded credit sale without changing its status and never touches a completed one", async () => {
    await sale("S1", 100, 90, "completed", "credit");
    await sale("S2", 100, 60, "partially_refunded", "credit");
    await sale("S3", 100, 0, "refunded", "cash");
    await update("customers", customerId, { outstanding_balance: 100 });

    expect(await recordCustomerPayment(customerId, 100, "cash")).toBe(0);
    expect((await sales()).map((s) => [s.amount_paid, s.payment_status])).toEqual([
      [90, "completed"],
      [100, "partially_refunded"],
      [0, "refunded"],
    ]);
  });

  it("clears a remainder of a cent or less", async () => {
    await update("customers", customerId, { outstanding_balance: 1000.005 });
    expect(await recordCustomerPayment(customerId, 1000, "cash")).toBe(0);
    expect(await balance()).toBe(0);
  });

  it.each<[string, () => Promise<unknown>, string]>([
    ["more than the balance", () => recordCustomerPayment(customerId, 250.01, "cash"), overpaymentMessage(230)],
    ["a zero amount", () => recordCustomerPayment(customerId, 0, "cash"), PAYMENT_AMOUNT_MESSAGE],
    ["a negative amount", () => recordCustomerPayment(customerId, -5, "cash"), PAYMENT_AMOUNT_MESSAGE],
    ["an amount that is not a number", () => recordCustomerPayment(customerId, Number.NaN, "cash"), PAYMENT_AMOUNT_MESSAGE],
    [
      "a user without manage_customers",
      () => {
        signIn("auditor");
        return recordCustomerPayment(customerId, 10, "cash");
      },
      PAYMENT_PERMISSION_MESSAGE,
    ],
    [
      "a failure after the payment row",
      async () => {
        await execute("CREATE TRIGGER fail_sale_update BEFORE UPDATE ON sales BEGIN SELECT RAISE(ABORT, 'forced failure'); END");
        return recordCustomerPayment(customerId, 50, "cash");
      },
      "forced failure",
    ],
    [
      "a customer of another store",
      async () => {
        await execute("INSERT INTO stores (id, name) VALUES ('store-2', 'Annex')");
        setActiveStoreId("store-2");
        return recordCustomerPayment(customerId, 50, "cash");
      },
      STORE_MISMATCH_MESSAGE,
    ],
  ])("refuses %s and changes nothing", async (_, attempt, message) => {
    await sale("S1", 200, 0, "pending", "credit");
    await sale("S2", 30, 0, "pending", "credit");
    const before = await snapshot();
    expect(before.balance).toBe(230);

    await expect(attempt()).rejects.toThrow(message);
    expect(await snapshot()).toEqual(before);
  });

  it.each<[string, { method: string; total: number; paid: number; splits?: { method: string; amount: number }[] }, number, number, number, number]>([
    // description, sale, balance before, refund, amount paid after, balance after
    ["a credit sale's refund cancels what it owes", { method: "credit", total: 200, paid: 0 }, 200, 50, 50, 150],
    ["a mixed sale's refund counts only its credit share", { method: "mixed", total: 500, paid: 300, splits: [{ method: "cash", amount: 300 }, { method: "credit", amount: 200 }] }, 200, 250, 400, 100],
    // The commit put only 200 of the 400 credit split on the account (the rest of the total was paid).
    ["a mixed sale's over-allocated credit split counts as the commit capped it", { method: "mixed", total: 500, paid: 300, splits: [{ method: "cash", amount: 300 }, { method: "credit", amount: 400 }] }, 500, 500, 500, 300],
    ["a paid credit sale's refund lowers the rest of the balance", { method: "credit", total: 200, paid: 200 }, 80, 100, 200, 0],
    ["a cash sale's refund leaves the account alone", { method: "cash", total: 200, paid: 200 }, 80, 100, 200, 80],
  ])("returns: %s", async (_, spec, before, refund, paidAfter, balanceAfter) => {
    await update("customers", customerId, { outstanding_balance: before });
    const saleId = await insert("sales", {
      transaction_number: "TXN-R",
      customer_id: customerId,
      subtotal: spec.total,
      total_amount: spec.total,
      amount_paid: spec.paid,
      payment_method: spec.method,
      payment_status: "completed",
      payment_details: JSON.stringify({ splits: spec.splits ?? [] }),
    });
    await transaction((tx) => applyReturnToCreditAccount(saleId, refund, {}, tx));
    const [sale] = await query<{ amount_paid: number }>("SELECT amount_paid FROM sales WHERE id = ?", [saleId]);
    expect([Number(sale.amount_paid), await balance()]).toEqual([paidAfter, balanceAfter]);
  });
});
