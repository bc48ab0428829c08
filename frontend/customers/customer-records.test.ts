import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { execute, query } from "@/data/db";
import { ENGINES, type TestDatabase } from "@/data/testing/test-database";
import { insert } from "@/data/writes";
import { closeShop, openShop } from "@/stock/test-fixtures";
import {
  createCustomer,
  deleteCustomer,
  getAllCustomers,
  getCustomerById,
  getCustomerRetentionMetrics,
  getCustomers,
  getCustomerTransactions,
  updateCustomer,
} from ".";

const NOW = new Date("2026-06-15T12:00:00.000Z");
const daysAgo = (days: number) => new Date(NOW.getTime() - days * 86_400_000).toISOString();

describe.each(ENGINES)("customer records on the %s engine", (engine) => {
  let test: TestDatabase | undefined;
  beforeEach(async () => {
    test = await openShop(engine);
  });
  afterEach(() => closeShop(test));

  const customer = (first_name: string, extra: Record<string, string | number | null> = {}) => insert("customers", { first_name, ...extra });
  const sale = (customer_id: string | null, total: number, transaction_date: string, store_id?: string) =>
    insert("sales", { customer_id, transaction_number: `TXN-${Math.random()}`, subtotal: total, total_amount: total, transaction_date, store_id });

  it("lists customers by first name with net spend, last visit and visit count", async () => {
    const zara = await customer("zara");
    const ada = await customer("ada");
    await customer("gone", { _deleted: 1 });
    const first = await sale(ada, 1000, daysAgo(10));
    await sale(ada, 500, daysAgo(2));
    await insert("returns", { sale_id: first, user_id: "u", total_refunded: 300 });
    await execute("INSERT INTO returns (id, sale_id, user_id, total_refunded, _deleted) VALUES ('r-null', ?, 'u', 100, NULL)", [first]);
    await execute("INSERT INTO returns (id, sale_id, user_id, total_refunded, _deleted) VALUES ('r-dead', ?, 'u', 999, 1)", [first]);
    await execute("INSERT INTO stores (id, name) VALUES ('store-2', 'Annex')");
    await sale(ada, 7000, daysAgo(1), "store-2");

    const rows = await getCustomers();
    expect(rows.map((row) => [row.id, row.total_spent, row.last_visit, row.visit_count])).toEqual([
      [ada, 1100, daysAgo(2), 2],
      [zara, 0, null, 0],
    ]);
    expect(rows[0].first_name).toBe("ada");
  });

  it("gives pickers light rows and finds one live customer", async () => {
    const id = await customer("bola", { phone: null, outstanding_balance: null, loyalty_points: 40 });
    expect(await getAllCustomers()).toEqual([
      { id, first_name: "bola", last_name: null, phone: "", loyalty_points: 40, outstanding_balance: 0 },
    ]);
    expect(await getCustomerById(id)).toMatchObject({ id, first_name: "bola" });
    await deleteCustomer(id);
    expect(await getCustomerById(id)).toBeNull();
    expect(await getAllCustomers()).toEqual([]);
  });

  it("lists customer sales newest first with their lines, filtered by days or by a date range", async () => {
    const ada = await customer("ada", { last_name: "obi" });
    const product = await insert("products", { name: "Zinc", selling_price: 10 });
    const january = await sale(ada, 300, "2025-01-31T18:00:00.000Z");
    await insert("sale_services", { sale_id: january, service_name: "Consultation", quantity: 1, unit_price: 100, total_price: 100 });
    await insert("sale_items", { sale_id: january, product_id: product, quantity: 2, unit_price: 100, total_price: 200 });
    const recent = await sale(ada, 50, daysAgo(3));
    await sale(null, 80, daysAgo(1));

    const all = await getCustomerTransactions({}, NOW);
    expect(all.map((row) => row.id)).toEqual([recent, january]);
    expect(all[1]).toMatchObject({ first_name: "ada", last_name: "obi", item_count: 2, item_names: "zinc||Consultation" });
    expect(all[0]).toMatchObject({ item_count: 0, item_names: null });

    expect((await getCustomerTransactions({ from: "2025-01-01", to: "2025-01-31" }, NOW)).map((row) => row.id)).toEqual([january]);
    expect((await getCustomerTransactions({ to: "2025-01-30" }, NOW)).map((row) => row.id)).toEqual([]);
    expect((await getCustomerTransactions({ sinceDays: 30 }, NOW)).map((row) => row.id)).toEqual([recent]);
    // A date range wins over the number of days.
    expect((await getCustomerTransactions({ sinceDays: 30, from: "2025-01-01" }, NOW)).map((row) => row.id)).toEqual([recent, january]);
  });

  it("measures retention over the last 30 days", async () => {
    expect(await getCustomerRetentionMetrics(NOW)).toEqual({ retentionRate: 0, avgVisits: 0, avgTransactionValue: 0 });
    const ada = await customer("ada");
    const bola = await customer("bola");
    const refunded = await sale(ada, 400, daysAgo(5));
    await insert("returns", { sale_id: refunded, user_id: "u", total_refunded: 100 });
    await sale(ada, 200, daysAgo(1));
    await sale(bola, 300, daysAgo(2));
    await sale(bola, 999, daysAgo(31));
    expect(await getCustomerRetentionMetrics(NOW)).toEqual({ retentionRate: 50, avgVisits: 1.5, avgTransactionValue: 800 / 3 });
  });

  it("creates and edits customers, writing an empty birth date as NULL", async () => {
    const created = await createCustomer({ first_name: "Chidi", last_name: "Okafor", phone: "0803", date_of_birth: "" });
    expect(created).toMatchObject({ first_name: "Chidi", phone: "0803", date_of_birth: null, is_active: 1, store_id: "store-1" });

    await updateCustomer(String(created.id), { date_of_birth: "1990-04-02", allergies: "Penicillin" });
    await updateCustomer(String(created.id), { phone: "0805" });
    const [row] = await query("SELECT phone, last_name, date_of_birth, allergies FROM customers WHERE id = ?", [created.id as string]);
    expect(row).toEqual({ phone: "0805", last_name: "Okafor", date_of_birth: "1990-04-02", allergies: "Penicillin" });
    await updateCustomer(String(created.id), { date_of_birth: "" });
    expect((await query("SELECT date_of_birth FROM customers WHERE id = ?", [created.id as string]))[0].date_of_birth).toBeNull();
  });
});
