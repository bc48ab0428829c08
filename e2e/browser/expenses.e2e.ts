import type Database from "better-sqlite3";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { formatCurrency, formatMetricCurrency } from "../../frontend/foundation/format/currency";
import { expectNoSeriousA11yViolationsInBothModes } from "../lib/a11y";
import { useServedBrowser } from "../lib/served-browser";
import { DEVICE_STORE_ID, deviceImage, deviceUser, openSignedIn, storedRows } from "../lib/signed-in-device";

const ADMIN = deviceUser("admin");
const CASHIER = deviceUser("sales_staff");

function seed(db: Database.Database) {
  const expense = db.prepare(
    "INSERT INTO expenses (id, user_id, category, description, amount, date, payment_method, covers_months, store_id, _deleted) VALUES (?, ?, ?, ?, ?, ?, 'Cash', ?, ?, 0)",
  );
  expense.run("x-1", CASHIER.id, "Utilities", "Generator diesel", 4500, "2024-03-10", null, DEVICE_STORE_ID);
  expense.run("x-2", CASHIER.id, "Other", "Cleaning", 1200, "2024-03-11", null, DEVICE_STORE_ID);
  expense.run("x-3", ADMIN.id, "Rent", "Quarter rent", 90000, "2024-03-10", 3, DEVICE_STORE_ID);
  expense.run("x-4", ADMIN.id, "Salaries", "March wages", 60000, "2024-03-31", null, DEVICE_STORE_ID);
}

const served = useServedBrowser();
const database = deviceImage({ users: [ADMIN, CASHIER], seed });
const figure = (page: Page, title: string) =>
  page.locator("[data-slot=metric-card]").filter({ has: page.locator("[data-slot=metric-card-title]", { hasText: title }) }).locator("[data-slot=metric-card-value]");
const listedRows = (page: Page) => page.locator("[data-slot=expense-row]");

describe("the expenses page", () => {
  it("opens the add dialog from the address without a history entry, checks the form and saves a spread payment", async () => {
    const { page, errors } = await openSignedIn(served, "/expenses?action=add", { user: ADMIN, database });
    const form = page.locator("[data-slot=expense-form]");
    await form.waitFor();
    await page.waitForURL((url) => url.pathname === "/expenses" && !url.searchParams.has("action"));
    const dialog = page.getByRole("dialog", { name: "Add Expense" });
    const save = dialog.getByRole("button", { name: "Save Expense" });
    const error = form.locator("[data-slot=expense-form-error]");

    await save.click();
    expect(await error.textContent()).toBe("Please fill in all required fields");
    await dialog.getByLabel("Amount").fill("0");
    await save.click();
    await expect.poll(() => error.textContent()).toBe("Amount must be greater than zero");
    await dialog.getByLabel("Date").fill("");
    await dialog.getByLabel("Amount").fill("120000");
    await save.click();
    await expect.poll(() => error.textContent()).toBe("Please fill in all required fields");

    await dialog.getByLabel("Date").pressSequentially("15012024");
    await dialog.getByLabel("Description").fill("Shop rent 2024");
    await dialog.getByLabel("Spread over how many months? (optional)").fill("12");
    expect(await form.locator("[data-slot=spread-preview]").textContent()).toBe(
      `Reports will count ${formatCurrency(10000)}/month for 12 months starting January 2024, instead of the full amount in one period.`,
    );
    await expectNoSeriousA11yViolationsInBothModes(page, "expense form");
    await save.click();
    await dialog.waitFor({ state: "detached" });

    const row = listedRows(page).filter({ hasText: "Shop rent 2024" });
    await row.waitFor();
    expect(await row.locator("td").allTextContents()).toEqual(expect.arrayContaining(["Jan 15, 2024", "Rent", formatCurrency(120000), "Cash"]));
    await expect
      .poll(() => storedRows(page, "SELECT amount, date, covers_months, user_id FROM expenses WHERE description = 'Shop rent 2024'"))
      .toEqual([{ amount: 120000, date: "2024-01-15", covers_months: 12, user_id: ADMIN.id }]);
    await expectNoSeriousA11yViolationsInBothModes(page, "expenses");

    // The address held /expenses?action=add once: going back leaves the page.
    await page.goBack();
    await page.waitForURL((url) => !url.pathname.startsWith("/expenses"));
    expect(errors).toEqual([]);
  });

  it("lists only the day the address names, with their full sum", async () => {
    const { page } = await openSignedIn(served, "/expenses?from=2024-03-10&to=2024-03-10", { user: ADMIN, database });
    await expect.poll(() => listedRows(page).count()).toBe(2);
    expect(await listedRows(page).allTextContents()).toEqual([expect.stringContaining("Mar 10, 2024"), expect.stringContaining("Mar 10, 2024")]);
    expect(await figure(page, "Total expenses").textContent()).toBe(formatMetricCurrency(94500));
    expect(await page.locator("[data-slot=metric-card]").filter({ hasText: "Total expenses" }).textContent()).toContain("10/03/2024");
    await page.getByRole("button", { name: "Clear date range" }).click();
    await expect.poll(() => listedRows(page).count()).toBe(4);
  });

  it("shows a cashier without the right to see all expenses only their own, and sums only those", async () => {
    const { page } = await openSignedIn(served, "/expenses", { user: CASHIER, database });
    await expect.poll(() => listedRows(page).count()).toBe(2);
    const [own] = await storedRows<{ total: number; n: number }>(page, "SELECT SUM(amount) AS total, COUNT(*) AS n FROM expenses WHERE user_id = ? AND _deleted = 0", [CASHIER.id]);
    expect(await figure(page, "Total expenses").textContent()).toBe(formatMetricCurrency(own.total));
    expect(await figure(page, "Transactions").textContent()).toBe(String(own.n));
    expect((await listedRows(page).allTextContents()).join(" ")).not.toMatch(/Quarter rent|March wages/);
  });
});
