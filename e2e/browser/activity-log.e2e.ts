import type Database from "better-sqlite3";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { expectNoSeriousA11yViolationsInBothModes } from "../lib/a11y";
import { useServedBrowser } from "../lib/served-browser";
import { DEVICE_STORE_ID, deviceImage, deviceUser, openSignedIn } from "../lib/signed-in-device";

const ADMIN = deviceUser("admin");
const CASHIER = deviceUser("sales_staff");

function seed(db: Database.Database) {
  const audit = db.prepare(
    `INSERT INTO audit_logs (id, user_id, store_id, action, table_name, record_id, details, correlation_id, occurrence_count, created_at)
     VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
  );
  // Dated after today, so they stay above the rows the test's own sign-in writes.
  const at = (minute: number) => `2099-01-01T09:${String(minute).padStart(2, "0")}:00.000Z`;
  // One sale of the cashier's, written as three rows of one operation.
  audit.run("a-1", CASHIER.id, DEVICE_STORE_ID, "INSERT", "sale_items", "si-1", "{}", "op-1", 1, at(1));
  audit.run("a-2", CASHIER.id, DEVICE_STORE_ID, "INSERT", "sales", "s-1", JSON.stringify({ total_amount: 500, payment_method: "cash" }), "op-1", 1, at(1));
  audit.run("a-3", CASHIER.id, DEVICE_STORE_ID, "INSERT", "stock_movements", "m-1", "{}", "op-1", 1, at(1));
  audit.run("a-4", ADMIN.id, DEVICE_STORE_ID, "UPDATE", "users", CASHIER.id, JSON.stringify({ first_name: "Sales", pin: "$2b$10$secret", store_id: DEVICE_STORE_ID }), null, 1, at(5));
  audit.run("a-5", "u-gone", DEVICE_STORE_ID, "LOGIN_FAILED", "users", "u-gone", null, null, 5, at(9));
  audit.run("a-6", ADMIN.id, DEVICE_STORE_ID, "INSERT", "customers", "c-1", "not json", null, 1, at(12));
}

const served = useServedBrowser();
const database = deviceImage({ users: [ADMIN, CASHIER], seed });
const entries = (page: Page) => page.locator("[data-slot=activity-entry]");
const firstCells = (page: Page) => entries(page).locator("td:first-child div:first-child").allTextContents();

describe("the activity log", () => {
  it("lists operations as sentences, sorts, searches, and opens what changed by keyboard", async () => {
    const { page, errors } = await openSignedIn(served, "/activity-log", { user: ADMIN, database });
    await expect.poll(async () => (await firstCells(page)).includes("Signed in")).toBe(true);
    // Newest first; the sale leads its operation's rows; five failed sign-ins are one row.
    expect((await firstCells(page)).slice(0, 4)).toEqual(["Created a customer", "Failed sign-in attempt×5", "Updated a staff account", "Created a sale+2 more"]);
    expect(await entries(page).filter({ hasText: "Failed sign-in attempt" }).locator("td").nth(1).textContent()).toBe("System");
    await expectNoSeriousA11yViolationsInBothModes(page, "activity log");

    await page.getByRole("button", { name: "Activity" }).click();
    // By the raw action, A to Z: INSERT, LOGIN, LOGIN_FAILED, UPDATE.
    const rank = (sentence: string) => ["Created", "Signed in", "Failed", "Updated"].findIndex((start) => sentence.startsWith(start));
    await expect.poll(async () => (await firstCells(page)).map(rank)).toEqual([0, 0, 1, 2, 3, ...(await firstCells(page)).slice(5).map(() => 3)]);

    await page.getByRole("searchbox", { name: "Search activity log" }).fill("customers");
    await expect.poll(() => firstCells(page)).toEqual(["Created a customer"]);
    await page.getByRole("searchbox", { name: "Search activity log" }).fill("");

    // Sorted A to Z, rows of one action in the order written: the seeded update comes before the sign-in's.
    const update = entries(page).filter({ hasText: "Updated a staff account" }).first();
    await update.focus();
    await page.keyboard.press("Enter");
    const panel = page.locator("[data-slot=activity-detail]");
    await panel.getByText("What Changed").waitFor();
    const shown = await panel.textContent();
    expect(shown).toContain("First Name");
    expect(shown).not.toMatch(/Pin|secret|Store Id/);
    await page.keyboard.press("Escape");
    await panel.waitFor({ state: "detached" });

    await entries(page).filter({ hasText: "Created a sale" }).click();
    await panel.getByText("Related Actions (2)").waitFor();
    await panel.getByRole("button", { name: /Created a stock movement/ }).click();
    await panel.getByText("Related Actions (2)").waitFor();
    expect(await panel.locator("h2").textContent()).toBe("Created a stock movement");
    expect(errors).toEqual([]);
  });

  it("shows a cashier only their own rows and no role or staff filter", async () => {
    const { page } = await openSignedIn(served, "/activity-log", { user: CASHIER, database });
    await expect.poll(async () => (await firstCells(page)).includes("Signed in")).toBe(true);
    const shown = await firstCells(page);
    expect(shown).toContain("Created a sale+2 more");
    expect(shown.filter((sentence) => sentence === "Created a customer" || sentence.startsWith("Failed sign-in"))).toEqual([]);
    // The total counts their rows only: every row of every entry.
    const rows = (await entries(page).evaluateAll((list) => list.map((entry) => /\+(\d+) more/.exec(entry.textContent ?? "")?.[1] ?? "0"))).reduce((sum, more) => sum + 1 + Number(more), 0);
    expect(await page.getByText("Every recorded action across the store,").textContent()).toBe(`Every recorded action across the store, ${rows} total`);
    expect(await page.locator("[data-slot=filter-pill]").allTextContents()).toEqual([expect.stringContaining("Action")]);
  });
});
