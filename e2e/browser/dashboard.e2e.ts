import type Database from "better-sqlite3";
import { describe, expect, it } from "vitest";
import { expectNoSeriousA11yViolationsInBothModes } from "../lib/a11y";
import { useServedBrowser } from "../lib/served-browser";
import { DEVICE_STORE_ID, deviceImage, deviceUser, openSignedIn } from "../lib/signed-in-device";

const ADMIN = deviceUser("admin");
const CASHIER = deviceUser("sales_staff");
// A manager's group without the staff key: not an administrator.
const SHIFT_LEAD = { ...deviceUser("manager"), id: "u-lead", username: "lead", first_name: "Lead" };
const now = () => new Date().toISOString();

function seed(db: Database.Database) {
  db.prepare(
    "INSERT INTO permission_groups (id, store_id, name, based_on_role, is_default, permissions) VALUES ('g-lead', ?, 'Shift lead', 'manager', 0, ?)",
  ).run(DEVICE_STORE_ID, JSON.stringify(["view_dashboard", "process_sales", "manage_products", "view_sales_history"]));
  db.prepare("UPDATE users SET permission_group_id = 'g-lead' WHERE id = ?").run(SHIFT_LEAD.id);
  // One product sold 5 beyond the 2 received, with the movement history complete.
  db.prepare("INSERT INTO products (id, name, selling_price, reorder_level, is_active, store_id) VALUES ('p-1', 'amoxil', 500, 0, 1, ?)").run(DEVICE_STORE_ID);
  db.prepare("INSERT INTO stock_batches (id, product_id, quantity, cost_price, is_active, store_id) VALUES ('b-1', 'p-1', 0, 100, 1, ?)").run(DEVICE_STORE_ID);
  const movement = db.prepare(
    "INSERT INTO stock_movements (id, stock_batch_id, product_id, movement_type, quantity, movement_date, created_at, store_id) VALUES (?, 'b-1', 'p-1', ?, ?, ?, ?, ?)",
  );
  movement.run("m-in", "purchase", 2, now(), now(), DEVICE_STORE_ID);
  movement.run("m-out", "sale", -7, now(), now(), DEVICE_STORE_ID);
  db.prepare("INSERT INTO _sync_state (store_id, table_name, last_synced_at, server_cursor) VALUES (?, 'stock_movements', ?, NULL)").run(DEVICE_STORE_ID, now());
  // Today's sales: one by the cashier, one by the admin.
  const sale = db.prepare(
    `INSERT INTO sales (id, transaction_number, user_id, subtotal, total_amount, amount_paid, payment_method, payment_status, transaction_date, created_at, store_id)
     VALUES (?, ?, ?, ?, ?, ?, 'cash', 'completed', ?, ?, ?)`,
  );
  sale.run("s-1", "TXN-1", CASHIER.id, 700, 700, 700, now(), now(), DEVICE_STORE_ID);
  sale.run("s-2", "TXN-2", ADMIN.id, 300, 300, 300, now(), now(), DEVICE_STORE_ID);
}

const served = useServedBrowser();
const database = deviceImage({ users: [ADMIN, CASHIER, SHIFT_LEAD], seed });

describe("the home dashboard", () => {
  it("shows an administrator today's sales and the Action Center with the oversold product", async () => {
    const { page, errors } = await openSignedIn(served, "/dashboard", { user: ADMIN, database });
    const cards = page.locator("[data-slot=figure-cards]");
    await expect.poll(() => cards.textContent()).toContain("Today's Sales");
    expect(await cards.textContent()).toContain("100.0% vs yesterday");
    const oversold = page.locator("[data-alert=oversold]");
    await oversold.waitFor();
    expect(await oversold.textContent()).toContain("1 Item Oversold");
    expect(await oversold.textContent()).toContain("amoxil — stock floored at zero.");
    await page.getByRole("heading", { name: "Recent Activity" }).waitFor();
    await expectNoSeriousA11yViolationsInBothModes(page, "dashboard");
    await oversold.click();
    await page.waitForURL((url) => url.pathname === "/inventory/catalog" && url.searchParams.get("status") === "out_of_stock");
    expect(errors).toEqual([]);
  });

  it("gives a cashier their own figures while Orders Today counts the store", async () => {
    const { page, errors } = await openSignedIn(served, "/dashboard", { user: CASHIER, database });
    const cards = page.locator("[data-slot=figure-cards]");
    await expect.poll(() => cards.textContent()).toContain("My Transactions Today");
    const text = await cards.textContent();
    expect(text).toContain("My Sales Today");
    expect(text).toContain("₦700");
    expect(await page.locator("[data-slot=metric-card]").filter({ hasText: "Orders Today" }).locator("[data-slot=metric-card-value]").textContent()).toBe("2");
    expect(await page.locator("[data-slot=action-center]").count()).toBe(0);
    expect(errors).toEqual([]);
  });

  it("shows no Action Center to a manager without the staff key", async () => {
    const { page } = await openSignedIn(served, "/dashboard", { user: SHIFT_LEAD, database });
    await page.getByRole("heading", { name: "Quick Actions" }).waitFor();
    await expect.poll(() => page.locator("[data-slot=figure-cards]").textContent()).toContain("Today's Sales");
    expect(await page.locator("[data-slot=action-center]").count()).toBe(0);
  });
});
