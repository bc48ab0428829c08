import { execFile } from "node:child_process";
import { readFile } from "node:fs/promises";
import { promisify } from "node:util";
import type Database from "better-sqlite3";
import { format, subDays } from "date-fns";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { expectNoSeriousA11yViolationsInBothModes } from "../lib/a11y";
import { useServedBrowser } from "../lib/served-browser";
import { DEVICE_STORE_ID, deviceImage, deviceUser, openSignedIn, type DeviceUser } from "../lib/signed-in-device";

const ADMIN = deviceUser("admin");
// Two managers held to groups of their own: reports without the financial ones, and reports without export.
const CLERK: DeviceUser = { ...deviceUser("manager"), id: "u-clerk", username: "clerk", first_name: "Clerk" };
const VIEWER: DeviceUser = { ...deviceUser("manager"), id: "u-viewer", username: "viewer", first_name: "Viewer" };
const day = (daysAgo: number) => subDays(new Date(), daysAgo);

function seed(db: Database.Database) {
  const group = db.prepare("INSERT INTO permission_groups (id, store_id, name, based_on_role, is_default, permissions) VALUES (?, ?, ?, 'manager', 0, ?)");
  group.run("g-clerk", DEVICE_STORE_ID, "Report clerks", JSON.stringify(["view_reports", "export_reports", "view_dashboard"]));
  group.run("g-viewer", DEVICE_STORE_ID, "Report viewers", JSON.stringify(["view_reports", "view_financial_reports", "view_dashboard"]));
  db.prepare("UPDATE users SET permission_group_id = ? WHERE id = ?").run("g-clerk", CLERK.id);
  db.prepare("UPDATE users SET permission_group_id = ? WHERE id = ?").run("g-viewer", VIEWER.id);
  db.prepare("INSERT INTO customers (id, store_id, first_name, last_name, _deleted) VALUES ('c-1', ?, 'Bola', 'Ade', 0)").run(DEVICE_STORE_ID);
  const sale = db.prepare(
    `INSERT INTO sales (id, transaction_number, customer_id, user_id, subtotal, tax_amount, discount_total, total_amount, amount_paid, payment_method, payment_status, transaction_date, created_at, store_id, _deleted)
     VALUES (?, ?, ?, ?, ?, 0, 0, ?, ?, 'cash', 'completed', ?, ?, ?, 0)`,
  );
  // Entered out of date order, with day numbers that sort differently from their dates.
  const sales: [string, string, number, Date][] = [
    ["s-1", "TXN-AAA111", 1500, day(20)],
    ["s-2", "TXN-BBB222", 900, day(2)],
    ["s-3", "TXN-CCC333", 12000, day(11)],
    ["s-4", "TXN-DDD444", 50, day(5)],
  ];
  for (const [id, number, total, when] of sales) sale.run(id, number, id === "s-1" ? "c-1" : null, ADMIN.id, total, total, total, when.toISOString(), when.toISOString(), DEVICE_STORE_ID);
}

const run = promisify(execFile);
const served = useServedBrowser();
const database = deviceImage({ users: [ADMIN, CLERK, VIEWER], seed });
const today = new Date().toISOString().slice(0, 10);
const cardTitles = (page: Page) => page.locator("[data-slot=report-card] h2").allTextContents();
const reportCard = (page: Page, title: string) => page.locator("[data-slot=report-card]").filter({ has: page.getByRole("heading", { name: title, exact: true }) });
const toast = (page: Page, text: string) => page.locator("[data-sonner-toast]", { hasText: text }).first().waitFor();

async function download(page: Page, card: string, item: "Download PDF" | "Download CSV") {
  await reportCard(page, card).getByRole("button", { name: "Export" }).click();
  const [file] = await Promise.all([page.waitForEvent("download"), page.getByRole("menuitem", { name: item }).click()]);
  return { name: file.suggestedFilename(), path: (await file.path())! };
}

describe("the Report Center", () => {
  it("exports CSV and PDF with their toasts, lists them in Recent Downloads, and views the sales with search, date sort and the sale's details", async () => {
    const { page, errors } = await openSignedIn(served, "/reports", { user: ADMIN, database, acceptDownloads: true });
    const warnings: string[] = [];
    page.on("console", (message) => void (message.type() === "warning" && warnings.push(message.text())));
    await expect.poll(() => cardTitles(page)).toEqual(["Detailed Sales Report", "Inventory Valuation", "Profit & Loss Summary", "Customer Loyalty Report", "Expense Categories", "Top Sellers"]);
    await page.getByText("No reports generated yet").waitFor();
    await expectNoSeriousA11yViolationsInBothModes(page, "report center");

    const csv = await download(page, "Detailed Sales Report", "Download CSV");
    await toast(page, "Your CSV has been downloaded.");
    expect(csv.name).toBe(`Sales_Report_${today}.csv`);
    const lines = (await readFile(csv.path, "utf8")).split("\n");
    expect(lines[0]).toBe("Transaction #,Date,Customer,Cashier,Payment Method,Subtotal,Tax,Discount,Total,Refunded,Net Total,Status");
    expect(lines[1]).toBe(`TXN-BBB222,${format(day(2), "dd/MM/yyyy")},Walk-in,Admin Test,cash,900,0,0,900,0,900,completed`);

    const pdf = await download(page, "Detailed Sales Report", "Download PDF");
    await toast(page, "Your PDF has been downloaded.");
    expect(pdf.name).toBe(`Sales_Report_${today}.pdf`);
    const { stdout } = await run("pdftotext", [pdf.path, "-"]);
    expect(stdout).toContain(`${format(day(30), "dd/MM/yyyy")} – ${format(new Date(), "dd/MM/yyyy")}, Generated `);
    expect(stdout).toContain("TXN-CCC333");
    expect(stdout).toContain("Page 1 of 1");
    // Rendered by the worker: the page render logs why it was needed.
    expect(warnings.filter((text) => text.includes("PDF worker unavailable"))).toEqual([]);
    const recent = page.locator("[data-slot=recent-download]");
    await expect.poll(() => recent.count()).toBe(2);
    expect(await recent.first().textContent()).toContain(`Sales_Report_${today}.pdf`);

    await reportCard(page, "Detailed Sales Report").getByRole("button", { name: "View" }).click();
    const dialog = page.getByRole("dialog", { name: "Detailed Sales Report" });
    await dialog.getByText("4 rows for the selected filters. Click a column header to sort. Click a row to see its items.").waitFor();
    const numbers = () => dialog.locator("[data-slot=report-row] td:first-child").allTextContents();
    await dialog.getByRole("button", { name: "Date", exact: true }).click();
    await expect.poll(numbers).toEqual(["TXN-AAA111", "TXN-CCC333", "TXN-DDD444", "TXN-BBB222"]);
    await dialog.getByRole("button", { name: "Date", exact: true }).click();
    await expect.poll(numbers).toEqual(["TXN-BBB222", "TXN-DDD444", "TXN-CCC333", "TXN-AAA111"]);
    await dialog.getByRole("button", { name: "Total", exact: true }).click();
    await expect.poll(numbers).toEqual(["TXN-DDD444", "TXN-BBB222", "TXN-AAA111", "TXN-CCC333"]);

    await dialog.getByLabel("Search these rows").fill("bola");
    await expect.poll(numbers).toEqual(["TXN-AAA111"]);
    await dialog.getByText("1 row for the selected filters.", { exact: false }).waitFor();
    await dialog.getByRole("button", { name: "TXN-AAA111" }).click();
    await page.locator("[data-slot=transaction-summary]").waitFor();
    await page.keyboard.press("Escape");
    await page.locator("[data-slot=transaction-summary]").waitFor({ state: "detached" });

    await dialog.getByLabel("Search these rows").fill("no such sale");
    await dialog.getByText("Nothing to show").waitFor();
    await expectNoSeriousA11yViolationsInBothModes(page, "report view");
    expect(errors).toEqual([]);
  });

  it("shows five cards without the financial right, notes a filtered P&L, and no export or print without the export right", async () => {
    const clerk = await openSignedIn(served, "/reports?tab=reports", { user: CLERK, database });
    await expect.poll(() => cardTitles(clerk.page)).toEqual(["Detailed Sales Report", "Inventory Valuation", "Customer Loyalty Report", "Expense Categories", "Top Sellers"]);
    expect(await clerk.page.getByRole("button", { name: "Export" }).count()).toBe(5);
    await clerk.page.context().close();

    const viewer = await openSignedIn(served, "/reports?tab=analytics", { user: VIEWER, database });
    await expect.poll(() => viewer.page.getByRole("tab", { name: /Operational/ }).getAttribute("aria-selected")).toBe("false");
    await viewer.page.getByRole("tab", { name: /Operational/ }).click();
    await viewer.page.waitForURL((url) => url.searchParams.get("tab") === "reports");
    await expect.poll(() => cardTitles(viewer.page)).toHaveLength(6);
    expect(await viewer.page.getByRole("button", { name: /^(Export|Print)$/ }).count()).toBe(0);
    await viewer.page.getByRole("combobox", { name: "Payment method" }).first().click();
    await viewer.page.getByRole("option", { name: "POS / Card" }).click();
    await reportCard(viewer.page, "Profit & Loss Summary").locator("[data-slot=report-note]").getByText(/^Expenses are excluded because this report is filtered/).waitFor();
    await reportCard(viewer.page, "Profit & Loss Summary").getByRole("button", { name: "View" }).click();
    const dialog = viewer.page.getByRole("dialog", { name: "Profit & Loss Summary" });
    await dialog.getByText("Nothing to show").waitFor();
    expect(await dialog.getByRole("button", { name: /^(Export|Print)$/ }).count()).toBe(0);
    expect(viewer.errors).toEqual([]);
  });
});
