import Database from "better-sqlite3";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { expectNoSeriousA11yViolationsInBothModes } from "../lib/a11y";
import { readKeyval } from "../lib/keyval-store";
import { useServedBrowser } from "../lib/served-browser";
import { DEVICE_STORE_ID, deviceImage, deviceUser, openSignedIn } from "../lib/signed-in-device";

const MANAGER = deviceUser("manager");
// A custom group that may serve customers but not see what they owe.
const CLERK = { ...deviceUser("sales_staff"), id: "u-clerk", username: "clerk", first_name: "Clerk" };
const DAY = 86_400_000;
const daysAgo = (days: number) => new Date(Date.now() - days * DAY).toISOString();

function seed(db: Database.Database) {
  db.prepare(
    "INSERT INTO permission_groups (id, store_id, name, based_on_role, is_default, permissions) VALUES ('g-counter', ?, 'Counter', 'sales_staff', 0, ?)",
  ).run(DEVICE_STORE_ID, JSON.stringify(["process_sales", "manage_customers", "view_sales_history"]));
  db.prepare("UPDATE users SET permission_group_id = 'g-counter' WHERE id = ?").run(CLERK.id);
  const customer = db.prepare("INSERT INTO customers (id, first_name, last_name, outstanding_balance, store_id, is_active) VALUES (?, ?, ?, ?, ?, 1)");
  const sale = db.prepare(
    `INSERT INTO sales (id, transaction_number, customer_id, subtotal, total_amount, amount_paid, payment_method, payment_status, transaction_date, created_at, store_id)
     VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
  );
  customer.run("c-ada", "Ada", "Obi", 300, DEVICE_STORE_ID);
  // Two open credit sales, the older 90 days back.
  sale.run("s-old", "TXN-OLD", "c-ada", 200, 200, 0, "credit", "pending", daysAgo(90), daysAgo(90), DEVICE_STORE_ID);
  sale.run("s-new", "TXN-NEW", "c-ada", 100, 100, 0, "credit", "pending", daysAgo(1), daysAgo(1), DEVICE_STORE_ID);
  // Net spends for the built-in tiers (the store has none of its own).
  for (const [id, name, spent] of [["c-silver", "Sola", 150_000], ["c-gold", "Gbenga", 300_000], ["c-plat", "Pat", 600_000]] as const) {
    customer.run(id, name, "Spender", 0, DEVICE_STORE_ID);
    sale.run(`s-${id}`, `TXN-${id}`, id, spent, spent, spent, "cash", "completed", daysAgo(200), daysAgo(200), DEVICE_STORE_ID);
  }
}

const served = useServedBrowser();
const database = deviceImage({ users: [MANAGER, CLERK], seed });

const directoryRow = (page: Page, name: string) => page.getByRole("row").filter({ hasText: name });

/** Ada's sales in the page's database as it stands in IndexedDB. */
async function salesOf(page: Page): Promise<unknown[]> {
  const db = new Database(Buffer.from((await readKeyval(page, "kelvora_db")) as number[]));
  const rows = db.prepare("SELECT id, amount_paid, payment_status FROM sales WHERE customer_id = 'c-ada' ORDER BY transaction_date").raw().all();
  db.close();
  return rows;
}

describe("the customers page", () => {
  it("shows tiers by the built-in thresholds, records a payment oldest sale first, and opens the whole history", async () => {
    const { page, errors } = await openSignedIn(served, "/customers?tab=directory", { user: MANAGER, database });
    for (const [name, tier] of [["Ada Obi", "Bronze"], ["Sola Spender", "Silver"], ["Gbenga Spender", "Gold"], ["Pat Spender", "Platinum"]]) {
      await expect.poll(() => directoryRow(page, name).textContent()).toContain(tier);
    }
    await expect.poll(() => page.locator("[data-slot=owed-line]").textContent()).toContain("outstanding across 1 customer(s)");
    await expectNoSeriousA11yViolationsInBothModes(page, "customer directory");

    await page.getByRole("button", { name: "Ada Obi" }).click();
    const profile = page.locator("[data-slot=customer-profile]");
    await profile.getByRole("button", { name: "Record Payment" }).click();
    const dialog = page.getByRole("dialog", { name: "Record Payment" });
    await dialog.getByLabel("Amount *").fill("250");
    await dialog.getByRole("button", { name: "Record Payment" }).click();
    await page.getByText("Payment recorded successfully").waitFor();
    await expect.poll(() => profile.textContent()).toContain("₦50");
    await expect.poll(() => salesOf(page)).toEqual([
      ["s-old", 200, "completed"],
      ["s-new", 50, "partial"],
    ]);

    // Still owing 50: deleting is refused with the balance, and only "OK".
    await profile.getByRole("button", { name: "Delete Ada Obi" }).click();
    const refusal = page.getByRole("dialog", { name: "Can't Delete Customer" });
    await refusal.waitFor();
    expect(await refusal.getByRole("button").allTextContents()).toEqual(["OK"]);
    await refusal.getByRole("button", { name: "OK" }).click();

    await profile.getByRole("button", { name: "View History" }).click();
    await page.waitForURL(/tab=activity/);
    await page.getByText("Showing history for Ada Obi").waitFor();
    // 90 days back lies outside the first 30 days the tab loads.
    await page.getByRole("cell", { name: "TXN-OLD" }).waitFor();
    expect(await page.getByText("Showing last 30 days.", { exact: false }).count()).toBe(0);
    await expectNoSeriousA11yViolationsInBothModes(page, "customer activity");
    expect(errors).toEqual([]);
  });

  it("hides balances, the debt filter, the owed line and payments from a user who may not see balances", async () => {
    const { page, errors } = await openSignedIn(served, "/customers?tab=directory", { user: CLERK, database });
    await directoryRow(page, "Ada Obi").waitFor();
    expect(await page.getByRole("columnheader", { name: "Balance" }).count()).toBe(0);
    expect(await page.getByRole("button", { name: "Has debt" }).count()).toBe(0);
    expect(await page.locator("[data-slot=owed-line]").count()).toBe(0);
    await page.getByRole("button", { name: "Ada Obi" }).click();
    const profile = page.locator("[data-slot=customer-profile]");
    await profile.getByRole("button", { name: "View History" }).waitFor();
    expect(await profile.getByRole("button", { name: "Record Payment" }).count()).toBe(0);
    // Nor may they delete.
    expect(await profile.getByRole("button", { name: "Delete Ada Obi" }).count()).toBe(0);
    expect(errors).toEqual([]);
  });

  it("opens the add dialog from the address for a user who may add, then cleans the address", async () => {
    const { page } = await openSignedIn(served, "/customers?action=add", { user: MANAGER, database });
    const dialog = page.getByRole("dialog", { name: "Add New Customer" });
    await dialog.getByLabel("First Name *").fill("Bisi");
    await dialog.getByLabel("Phone Number").fill("+2348000000");
    await dialog.getByRole("button", { name: "Save Customer" }).click();
    await page.getByText("Customer added successfully").waitFor();
    await page.waitForURL((url) => url.searchParams.get("tab") === "directory" && !url.searchParams.has("action"));
    await expect.poll(() => page.locator("[data-slot=customer-profile]").textContent()).toContain("Bisi");
  });
});
