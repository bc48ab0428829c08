import path from "node:path";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { expectNoSeriousA11yViolationsInBothModes } from "../lib/a11y";
import { useServedBrowser } from "../lib/served-browser";
import { bundleTestPage } from "../lib/test-page";

const PAGE_DIR = path.join(import.meta.dirname, "customers-page");
const bundleCustomersPage = () =>
  bundleTestPage({ name: "customers", entry: path.join(PAGE_DIR, "customers-page.tsx"), styles: path.join(PAGE_DIR, "customers-page.css"), withSqlEngine: true });

const STORE_ID = "store-1";
const USERS = { manager: { role: "manager", pin: "1357" }, auditor: { role: "auditor", pin: "2468" } } as const;
type UserName = keyof typeof USERS;

describe("a customer's credit account in the browser", () => {
  const served = useServedBrowser(bundleCustomersPage);

  async function openAs(user: UserName, query = "", storeType = "pharmacy"): Promise<Page> {
    const page = await (await served.browser.newContext({ viewport: { width: 1280, height: 900 } })).newPage();
    const errors: string[] = [];
    page.on("pageerror", (error) => errors.push(error.message));
    await page.goto(`${served.url}/${query}`);
    await page.getByLabel("PIN").waitFor();
    await page.evaluate(
      async ({ storeId, users, storeType }) => {
        const { execute, hashPin } = window.customersPage;
        await execute("INSERT INTO stores (id, name, store_type) VALUES (?, 'Main', ?)", [storeId, storeType]);
        for (const [username, { role, pin }] of Object.entries(users)) {
          await execute("INSERT INTO users (id, first_name, username, pin, role, store_id, is_active) VALUES (?, ?, ?, ?, ?, ?, 1)", [
            `u-${username}`, username, username, await hashPin(pin), role, storeId,
          ]);
        }
        await execute("INSERT INTO customers (id, first_name, last_name, outstanding_balance, store_id) VALUES ('c-1', 'Ada', 'Obi', 300, ?)", [storeId]);
        for (const [id, total, created] of [["s-old", 200, "2026-03-01T09:00:00.000Z"], ["s-new", 100, "2026-03-02T09:00:00.000Z"]] as const) {
          await execute(
            "INSERT INTO sales (id, transaction_number, customer_id, subtotal, total_amount, amount_paid, payment_method, payment_status, created_at, store_id) VALUES (?, ?, 'c-1', ?, ?, 0, 'credit', 'pending', ?, ?)",
            [id, `TXN-${id}`, total, total, created, storeId],
          );
        }
      },
      { storeId: STORE_ID, users: USERS, storeType },
    );
    await page.getByLabel("Username").fill(user);
    await page.getByLabel("PIN").fill(USERS[user].pin);
    await page.getByRole("button", { name: "Sign in" }).click();
    await page.getByTestId("signed-in").waitFor();
    expect(errors).toEqual([]);
    return page;
  }

  const sales = (page: Page) =>
    page.evaluate(() => window.customersPage.query("SELECT id, amount_paid, payment_status FROM sales ORDER BY created_at"));

  it("records a part payment that settles the oldest sale first", async () => {
    const page = await openAs("manager");
    await page.getByRole("button", { name: "Record Payment" }).click();
    const dialog = page.getByRole("dialog", { name: "Record Payment" });
    await expect.poll(() => dialog.getByLabel("Amount *").inputValue()).toBe("300");
    await expectNoSeriousA11yViolationsInBothModes(page, "record payment dialog");

    await dialog.getByLabel("Amount *").fill("250");
    await dialog.getByLabel("Notes (Optional)").fill("part payment");
    await dialog.getByRole("button", { name: "Record Payment" }).click();
    await page.getByText("Payment recorded successfully").waitFor();
    await expect.poll(() => page.getByTestId("balance").textContent()).toBe("50");
    expect(await sales(page)).toEqual([
      { id: "s-old", amount_paid: 200, payment_status: "completed" },
      { id: "s-new", amount_paid: 50, payment_status: "partial" },
    ]);
  });

  it("refuses a payment from a user who may not manage customers, and writes nothing", async () => {
    const page = await openAs("auditor");
    await page.getByRole("button", { name: "Record Payment" }).click();
    const dialog = page.getByRole("dialog", { name: "Record Payment" });
    await dialog.getByRole("button", { name: "Record Payment" }).click();
    await page.getByText("You don't have permission to record customer payments.").waitFor();
    expect(await page.evaluate(() => window.customersPage.query("SELECT COUNT(*) AS n FROM customer_payments"))).toEqual([{ n: 0 }]);
    expect(await page.getByTestId("balance").textContent()).toBe("300");
  });

  it("shows the default tiers and rewards while the store has none stored", async () => {
    const page = await openAs("manager", "?screen=loyalty", "retail");
    await page.getByRole("heading", { name: "Loyalty Tiers Configuration" }).waitFor();
    const tiers = await page.getByRole("heading", { level: 3 }).allTextContents();
    expect(tiers).toEqual(["Bronze", "Silver", "Gold", "Platinum", "₦500 Discount", "₦1,000 Discount", "Free Delivery"]);
    await page.getByText("Shopping assistant").waitFor();
    expect(await page.getByText("Personal specialist").count()).toBe(0);
    await page.getByText("3x Points").waitFor();
    await expectNoSeriousA11yViolationsInBothModes(page, "loyalty tab with the default tiers");
  });

  it("edits the loyalty settings: defaults seeded on opening, tier editor refusals, a new tier", async () => {
    const page = await openAs("manager", "?screen=loyalty");
    await page.getByRole("button", { name: "Edit Settings" }).click();
    const dialog = page.getByRole("dialog", { name: "Loyalty Program Settings" });
    await dialog.getByText("Min spend 500000 • 3x points").waitFor();
    expect(await page.evaluate(() => window.customersPage.query("SELECT COUNT(*) AS n FROM loyalty_redemption_options"))).toEqual([{ n: 3 }]);
    await expectNoSeriousA11yViolationsInBothModes(page, "loyalty settings dialog");

    await dialog.getByRole("button", { name: "Add Tier" }).click();
    const editor = page.getByRole("dialog", { name: "Add Tier" });
    await editor.getByRole("button", { name: "Save Tier" }).click();
    await editor.getByText("Tier name is required").waitFor();
    await editor.getByLabel("Tier Name *").fill("Diamond");
    await editor.getByLabel("Points Multiplier").fill("-2");
    await editor.getByRole("button", { name: "Save Tier" }).click();
    await editor.getByText("Multiplier and minimum spend can't be negative").waitFor();
    await expectNoSeriousA11yViolationsInBothModes(page, "tier editor with an error");
    await editor.getByLabel("Points Multiplier").fill("4");
    await editor.getByLabel("Minimum Spend").fill("900000");
    await editor.getByRole("button", { name: "Save Tier" }).click();
    await page.getByText("Tier added").waitFor();
    await dialog.getByText("Min spend 900000 • 4x points").waitFor();
  });

  it("offers no settings to a user without the loyalty permissions", async () => {
    const page = await openAs("auditor", "?screen=loyalty");
    await page.getByRole("heading", { name: "Loyalty Tiers Configuration" }).waitFor();
    expect(await page.getByRole("button", { name: /Edit/ }).count()).toBe(0);
  });
});
