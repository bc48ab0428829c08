import path from "node:path";
import type Database from "better-sqlite3";
import { describe, expect, it } from "vitest";
import { expectNoSeriousA11yViolationsInBothModes } from "../lib/a11y";
import { useServedBrowser } from "../lib/served-browser";
import { DEVICE_STORE_ID, deviceImage, deviceUser, openSignedIn } from "../lib/signed-in-device";

const SCREENSHOT_DIR = path.resolve(import.meta.dirname, "../../test-results");
const ADMIN = deviceUser("admin");
// Reports without the financial key: takings but no profit figures.
const ANALYST = { ...deviceUser("manager"), id: "u-analyst", username: "analyst", first_name: "Ana" };
const daysAgo = (days: number) => new Date(Date.now() - days * 86_400_000).toISOString();

function seed(db: Database.Database) {
  db.prepare("INSERT INTO permission_groups (id, store_id, name, based_on_role, is_default, permissions) VALUES ('g-analyst', ?, 'Analyst', 'manager', 0, ?)").run(
    DEVICE_STORE_ID,
    JSON.stringify(["view_dashboard", "view_reports"]),
  );
  db.prepare("UPDATE users SET permission_group_id = 'g-analyst' WHERE id = ?").run(ANALYST.id);
  db.prepare("INSERT INTO categories (id, name, store_id) VALUES ('c-1', 'Antibiotics', ?)").run(DEVICE_STORE_ID);
  db.prepare("INSERT INTO products (id, name, selling_price, category_id, reorder_level, is_active, store_id) VALUES ('p-1', 'amoxil', 500, 'c-1', 10, 1, ?)").run(DEVICE_STORE_ID);
  db.prepare("INSERT INTO stock_batches (id, product_id, quantity, cost_price, is_active, store_id) VALUES ('b-1', 'p-1', 3, 300, 1, ?)").run(DEVICE_STORE_ID);
  const sale = db.prepare(
    `INSERT INTO sales (id, transaction_number, user_id, subtotal, total_amount, amount_paid, payment_method, payment_status, transaction_date, created_at, store_id)
     VALUES (?, ?, ?, ?, ?, ?, 'cash', 'completed', ?, ?, ?)`,
  );
  const line = db.prepare(
    "INSERT INTO sale_items (id, sale_id, product_id, stock_batch_id, quantity, unit_price, cost_price, total_price, store_id) VALUES (?, ?, 'p-1', 'b-1', ?, 500, 300, ?, ?)",
  );
  for (const [index, days, units] of [[1, 2, 2], [2, 5, 4], [3, 40, 1]] as const) {
    sale.run(`s-${index}`, `TXN-${index}`, ADMIN.id, units * 500, units * 500, units * 500, daysAgo(days), daysAgo(days), DEVICE_STORE_ID);
    line.run(`l-${index}`, `s-${index}`, units, units * 500, DEVICE_STORE_ID);
  }
}

const served = useServedBrowser();
const database = deviceImage({ users: [ADMIN, ANALYST], seed });

describe("the analytics tab of the reports page", () => {
  it("shows an owner the period's figures, profit and loss and every tab's charts and tables", async () => {
    const { page, errors } = await openSignedIn(served, "/reports?tab=analytics", { user: ADMIN, database });
    const cards = page.locator("[data-slot=analytics-cards]");
    await expect.poll(() => cards.textContent()).toContain("Net Profit");
    // The last 30 days hold two sales: 6 units at 500, cost 300 each.
    expect(await cards.locator("[data-slot=metric-card]").filter({ hasText: "Net Sales" }).textContent()).toContain("₦3,000");
    expect(await cards.locator("[data-slot=metric-card]").filter({ hasText: "Net Profit" }).textContent()).toContain("₦1,200");
    await page.locator("[data-slot=revenue-trend] svg").first().waitFor();
    expect(await page.getByRole("region", { name: "Product performance" }).textContent()).toContain("amoxil");
    await page.screenshot({ path: path.join(SCREENSHOT_DIR, "analytics-sales.png"), fullPage: true });
    await expectNoSeriousA11yViolationsInBothModes(page, "analytics sales");

    await page.getByRole("tab", { name: /Profit & Loss|P&L/ }).click();
    const statement = page.locator("[data-slot=profit-loss-statement]");
    await expect.poll(() => statement.textContent()).toContain("GROSS PROFIT");
    expect(await statement.textContent()).toContain("Net Margin: 40%");
    await page.screenshot({ path: path.join(SCREENSHOT_DIR, "analytics-profit-loss.png"), fullPage: true });

    await page.getByRole("tab", { name: /Stock/ }).click();
    await expect.poll(() => page.locator("[data-slot=analytics-alerts]").textContent()).toContain("amoxil Low Stock: 3 Unit(s) in stock (min: 10 Unit(s))high");

    await page.getByRole("tab", { name: /Customer/ }).click();
    await page.getByRole("table", { name: "Customer purchase patterns" }).waitFor();

    await page.getByRole("tab", { name: /Staff/ }).click();
    const staff = page.getByRole("table", { name: "Staff performance" });
    await expect.poll(() => staff.textContent()).toContain("2");
    await expectNoSeriousA11yViolationsInBothModes(page, "analytics staff");
    expect(errors).toEqual([]);
  });

  it("keeps profit out of sight without the financial reports key", async () => {
    const { page, errors } = await openSignedIn(served, "/reports?tab=analytics", { user: ANALYST, database });
    const cards = page.locator("[data-slot=analytics-cards]");
    await expect.poll(() => cards.textContent()).toContain("Net Sales");
    expect(await cards.textContent()).not.toContain("Net Profit");
    expect(await page.getByRole("tab", { name: /Profit & Loss|P&L/ }).count()).toBe(0);
    expect(await page.getByRole("button", { name: "Export Reports" }).count()).toBe(0);
    expect(errors).toEqual([]);
  });
});
