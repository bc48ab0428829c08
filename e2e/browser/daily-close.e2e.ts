import { execFile } from "node:child_process";
import { readFile } from "node:fs/promises";
import { promisify } from "node:util";
import type Database from "better-sqlite3";
import { format, previousMonday } from "date-fns";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { formatCurrency, formatMetricCurrency } from "../../frontend/foundation/format/currency";
import { formatDateLong } from "../../frontend/foundation/format/dates";
import { expectNoSeriousA11yViolationsInBothModes } from "../lib/a11y";
import { useServedBrowser } from "../lib/served-browser";
import { DEVICE_STORE_ID, deviceImage, deviceUser, openSignedIn } from "../lib/signed-in-device";

const ADMIN = deviceUser("admin");
const CASHIER = deviceUser("sales_staff");
const today = format(new Date(), "yyyy-MM-dd");
const earlier = format(new Date(Date.now() - 3 * 86400000), "yyyy-MM-dd");

function seed(db: Database.Database) {
  const now = new Date().toISOString();
  db.prepare("INSERT INTO payment_accounts (id, store_id, name, account_type, is_active) VALUES ('acc-a', ?, 'Till POS A', 'card', 1)").run(DEVICE_STORE_ID);
  db.prepare(
    `INSERT INTO sales (id, transaction_number, user_id, subtotal, total_amount, amount_paid, payment_method, payment_details, payment_status, transaction_date, created_at, store_id, _deleted)
     VALUES ('s-1', 'TXN-1', ?, 10000, 10000, 10000, 'mixed', ?, 'completed', ?, ?, ?, 0)`,
  ).run(CASHIER.id, JSON.stringify({ splits: [{ method: "cash", amount: 6000 }, { method: "card", amount: 4000, accountId: "acc-a" }] }), now, now, DEVICE_STORE_ID);
  db.prepare("INSERT INTO returns (id, sale_id, user_id, reason, total_refunded, created_at, store_id, _deleted) VALUES ('r-1', 's-1', ?, 'damaged', 5000, ?, ?, 0)").run(
    CASHIER.id,
    now,
    DEVICE_STORE_ID,
  );
  const expense = db.prepare("INSERT INTO expenses (id, user_id, category, description, amount, date, payment_method, covers_months, store_id, _deleted) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0)");
  expense.run("x-1", ADMIN.id, "Utilities", "Diesel", 1500, today, "Cash", null, DEVICE_STORE_ID);
  expense.run("x-2", ADMIN.id, "Rent", "Quarter rent", 90000, today, "Bank Transfer", 3, DEVICE_STORE_ID);
  expense.run("x-3", ADMIN.id, "Other", "Earlier cleaning", 700, earlier, "Cash", null, DEVICE_STORE_ID);
}

const run = promisify(execFile);
const served = useServedBrowser();
const database = deviceImage({ users: [ADMIN, CASHIER], seed });
const card = (page: Page, title: string) => page.locator("[data-slot=metric-card]").filter({ has: page.locator("[data-slot=metric-card-title]", { hasText: new RegExp(`^${title.replace(/[()/.]/g, "\\$&")}$`) }) });
const cardValue = (page: Page, title: string) => card(page, title).locator("[data-slot=metric-card-value]").textContent();

async function exportAs(page: Page, kind: "CSV" | "PDF"): Promise<{ name: string; path: string }> {
  await page.getByRole("button", { name: "Export", exact: true }).click();
  const [download] = await Promise.all([page.waitForEvent("download"), page.getByRole("menuitem", { name: `Export ${kind}` }).click()]);
  return { name: download.suggestedFilename(), path: (await download.path())! };
}
async function exportCsv(page: Page): Promise<{ name: string; text: string }> {
  const file = await exportAs(page, "CSV");
  return { name: file.name, text: await readFile(file.path, "utf8") };
}
/** The PDF's text as pdftotext reads it. */
async function exportPdfText(page: Page): Promise<{ name: string; text: string }> {
  const file = await exportAs(page, "PDF");
  const { stdout } = await run("pdftotext", [file.path, "-"]);
  return { name: file.name, text: stdout };
}

describe("the daily close", () => {
  it("counts a split sale and its refund by method and account, and links the day's expenses", async () => {
    const { page, errors } = await openSignedIn(served, "/reports?tab=daily_close", { user: ADMIN, database, acceptDownloads: true });
    await expect.poll(() => cardValue(page, "Total Sales")).toBe(formatMetricCurrency(5000));
    expect([await cardValue(page, "Cash Expected"), await cardValue(page, "Total Refunds")]).toEqual([formatMetricCurrency(3000), formatMetricCurrency(5000)]);
    await expect.poll(() => cardValue(page, "Net Cash Expected")).toBe(formatMetricCurrency(1500));
    expect(await card(page, "Profit before expenses (Est.)").count()).toBe(1);
    const lines = await page.locator("[data-slot=payment-breakdown] [data-slot=payment-line]").allTextContents();
    expect(lines.slice(1, 3)).toEqual([`Card / POS${formatCurrency(2000)}`, `↳ Till POS A${formatCurrency(2000)}`]);
    await expectNoSeriousA11yViolationsInBothModes(page, "daily close");

    const [backup] = await Promise.all([page.waitForEvent("download"), page.getByRole("button", { name: "Download Local Backup" }).click()]);
    expect(backup.suggestedFilename()).toMatch(/^kelvora_backup_\d{4}-\d{2}-\d{2}_\d{2}-\d{2}-\d{2}\.klv$/);
    expect((await readFile((await backup.path())!)).subarray(0, 15).toString()).toBe("SQLite format 3");

    // This device is not linked: the sync asks for the cloud account first.
    await page.getByRole("button", { name: "Cloud Sync Now" }).click();
    await page.getByRole("dialog", { name: "Link Kelvora Cloud" }).waitFor();
    await page.keyboard.press("Escape");
    await page.getByRole("dialog", { name: "Link Kelvora Cloud" }).waitFor({ state: "detached" });

    const csv = await exportCsv(page);
    expect(csv.name).toBe(`Daily_Close_Report_${new Date().toISOString().slice(0, 10)}.csv`);
    expect(csv.text).toContain("Profit before expenses (Est.),");
    expect(csv.text).toContain("  - Till POS A,2000");
    const pdf = await exportPdfText(page);
    expect(pdf.name).toBe(`DailyClose_${today}.pdf`);
    expect(pdf.text).toContain("PROFIT BEFORE EXPENSES (EST.)");
    expect(pdf.text).toContain("Till POS A");

    // The day's sales list opens the sale's details; the method choice narrows it.
    await card(page, "Total Sales").click();
    const sales = page.locator("[data-slot=day-sales]");
    await sales.locator("[data-slot=day-sale]").filter({ hasText: "TXN-1" }).waitFor();
    await sales.getByRole("combobox", { name: "Payment method" }).click();
    await page.getByRole("option", { name: "Cash" }).click();
    await sales.getByText("No sales found").waitFor();
    await sales.getByRole("combobox", { name: "Payment method" }).click();
    await page.getByRole("option", { name: "Mixed" }).click();
    await sales.getByRole("button", { name: /TXN-1/ }).click();
    await page.locator("[data-slot=transaction-summary]").waitFor();
    await page.keyboard.press("Escape");
    await page.locator("[data-slot=transaction-summary]").waitFor({ state: "detached" });
    await page.keyboard.press("Escape");
    await sales.waitFor({ state: "detached" });

    await card(page, "Net Cash Expected").click();
    const breakdown = page.locator("[data-slot=breakdown]");
    expect(await breakdown.textContent()).toContain(`Cash expenses paid out`);
    expect(await breakdown.textContent()).toContain(`\u2212${formatCurrency(1500)}`);
    await breakdown.getByRole("link", { name: "View in Expenses" }).click();
    await page.waitForURL((url) => url.pathname === "/expenses" && url.searchParams.get("from") === today && url.searchParams.get("to") === today);
    await expect.poll(() => page.locator("[data-slot=expense-row]").count()).toBe(2);
    expect(await card(page, "Total expenses").locator("[data-slot=metric-card-value]").textContent()).toBe(formatMetricCurrency(91500));
    expect(errors).toEqual([]);
  });

  it("hides the profit from sales staff, on screen and in the export, and names the export by today for an earlier day", async () => {
    const { page } = await openSignedIn(served, "/reports?tab=daily_close", { user: CASHIER, database, acceptDownloads: true });
    await expect.poll(() => cardValue(page, "Total Sales")).toBe(formatMetricCurrency(5000));
    expect(await card(page, "Profit before expenses (Est.)").count()).toBe(0);
    expect(await card(page, "Profit after expenses (Est.)").count()).toBe(0);
    expect(await page.getByRole("button", { name: /Download Local Backup|Cloud Sync Now/ }).count()).toBe(0);

    const monday = previousMonday(new Date());
    const field = page.getByLabel("Report date");
    await field.fill("");
    await field.pressSequentially(format(monday, "ddMMyyyy"));
    await expect.poll(() => page.locator("[data-slot=daily-close]").textContent()).toContain(formatDateLong(format(monday, "yyyy-MM-dd")));
    await expect.poll(() => cardValue(page, "Total Sales")).toBe(formatMetricCurrency(0));
    const csv = await exportCsv(page);
    expect(csv.name).toBe(`Daily_Close_Report_${new Date().toISOString().slice(0, 10)}.csv`);
    expect(csv.text).not.toContain("Profit");
    expect(csv.text).not.toContain(format(monday, "dd/MM/yyyy"));
    const pdf = await exportPdfText(page);
    expect(pdf.name).toBe(`DailyClose_${format(monday, "yyyy-MM-dd")}.pdf`);
    expect(pdf.text).toContain("NET SALES");
    expect(pdf.text).not.toMatch(/PROFIT/i);
  });
});
