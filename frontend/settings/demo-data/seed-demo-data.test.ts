// Demo seeding against real SQLite: what a demo store receives, the refusals, and a second run.
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { execute, query, setActiveStoreId } from "@/data/db";
import { ENGINES, type TestDatabase } from "@/data/testing/test-database";
import { DEMO_CASHIER_PIN } from "@/foundation/build/constants";
import { pinMatches } from "@/identity/pin-hash";
import { resetSessionStore, setSessionUser } from "@/identity/session/session-store";
import { closeShop, openShop, STORE_ID } from "@/stock/test-fixtures";
import { DEMO_RETURN_REASON, seedDemoData } from "./seed-demo-data";

const count = async (sql: string) => Number((await query<{ n: number }>(`SELECT COUNT(*) AS n FROM ${sql}`))[0].n);

describe.each(ENGINES)("demo seeding on the %s engine", (engine) => {
  let test: TestDatabase;
  beforeEach(async () => {
    test = await openShop(engine);
    await execute("UPDATE stores SET is_demo = 1 WHERE id = ?", [STORE_ID]);
    setSessionUser({ id: "cashier-1", first_name: "Ada", last_name: "Obi", username: "ada", role: "admin" }, { track: false });
  });
  afterEach(() => {
    resetSessionStore();
    closeShop(test);
  });

  it("fills an empty demo store through the record writes", async () => {
    expect(await seedDemoData()).toEqual({ success: true });

    expect({
      products: await count("products WHERE store_id = 'store-1'"),
      categories: await count("categories"),
      suppliers: await count("suppliers"),
      orders: await count("purchase_orders"),
      received: await count("purchase_orders WHERE status = 'received'"),
      sent: await count("purchase_orders WHERE status = 'sent'"),
      customers: await count("customers"),
      sales: await count("sales WHERE transaction_number LIKE 'DEMO-%'"),
      refunded: await count("sales WHERE payment_status = 'refunded'"),
      expenses: await count("expenses"),
      saleItemBatches: await count("sale_item_batches"),
    }).toEqual({ products: 14, categories: 10, suppliers: 1, orders: 3, received: 1, sent: 1, customers: 4, sales: 12, refunded: 1, expenses: 8, saleItemBatches: await count("sale_items") });

    const [cashier] = await query<{ pin: string; role: string; first_name: string }>("SELECT pin, role, first_name FROM users WHERE username = 'demo_cashier'");
    expect(cashier).toMatchObject({ role: "sales_staff", first_name: "Demo" });
    expect(cashier.pin).toMatch(/^\$2[aby]\$10\$/);
    expect(await pinMatches(DEMO_CASHIER_PIN, cashier.pin)).toBe(true);

    // The received order's lots and expiries, one of them already past.
    const lots = await query<{ batch_number: string; expiry_date: string }>("SELECT batch_number, expiry_date FROM stock_batches WHERE batch_number LIKE 'CIPR-%'");
    expect(lots).toEqual([{ batch_number: `CIPR-${new Date().getFullYear()}`, expiry_date: expect.any(String) }]);
    expect(Date.parse(lots[0].expiry_date)).toBeLessThan(Date.now());
    expect(await query("SELECT reason FROM returns")).toEqual([{ reason: DEMO_RETURN_REASON }]);
    expect(await count("customers WHERE loyalty_points > 0")).toBeGreaterThan(0);
    expect(await count("customers WHERE outstanding_balance > 0")).toBe(1);
    // Every business row went through the record writes: stamped and queued.
    expect(await count("sales s WHERE NOT EXISTS (SELECT 1 FROM _sync_queue q WHERE q.table_name = 'sales' AND q.record_id = s.id)")).toBe(0);
  });

  it("refuses a store that is not a demo store, or none, and an occupied one unless forced", async () => {
    await execute("UPDATE stores SET is_demo = 0 WHERE id = ?", [STORE_ID]);
    expect(await seedDemoData()).toEqual({ success: false, refusal: "not_demo_store" });
    await execute("UPDATE stores SET is_demo = 1 WHERE id = ?", [STORE_ID]);
    await seedDemoData();
    expect(await seedDemoData()).toEqual({ success: false, refusal: "not_empty" });

    expect(await seedDemoData({ force: true })).toEqual({ success: true });
    expect([await count("products"), await count("categories"), await count("users WHERE username = 'demo_cashier'")]).toEqual([28, 10, 1]);
    setActiveStoreId(null);
    expect(await seedDemoData({ force: true })).toEqual({ success: false, refusal: "no_active_store" });
  });
});
