// The Recent Sales tab with real clicks: filters, a sale's details with its reprint, and a debt
// payment taken from a credit sale's details (and not offered to an auditor).
import type { Page } from "playwright-core";
import { afterEach, describe, expect, it } from "vitest";
import { expectNoSeriousA11yViolationsInBothModes } from "../lib/a11y";
import { useServedBrowser } from "../lib/served-browser";
import { bundleRecordsPage, nextPrintedDocument, openRecordsPage, type Statement } from "./documents-page/records-session";

const served = useServedBrowser(bundleRecordsPage);

const now = Date.now();
const minutesAgo = (minutes: number) => new Date(now - minutes * 60_000).toISOString();
const sale = (id: string, number: string, method: string, total: number, paid: number, status: string, minutes: number, customer: string | null = null, user = "u-1"): Statement => [
  `INSERT INTO sales (id, transaction_number, user_id, customer_id, subtotal, total_amount, amount_paid, payment_method, payment_status, transaction_date, created_at, store_id)
   VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'store-1')`,
  [id, number, user, customer, total, total, paid, method, status, minutesAgo(minutes), minutesAgo(minutes)],
];
const line = (id: string, saleId: string, product: string, quantity: number, price: number): Statement => [
  "INSERT INTO sale_items (id, sale_id, product_id, quantity, unit_price, total_price, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)",
  [id, saleId, product, quantity, price, quantity * price, minutesAgo(5)],
];

const SEED: Statement[] = [
  ["INSERT INTO products (id, name, selling_price, store_id) VALUES ('p-zinc', 'zinc tablets', 450, 'store-1'), ('p-amox', 'amoxicillin', 600, 'store-1')"],
  ["INSERT INTO customers (id, first_name, last_name, outstanding_balance, store_id) VALUES ('c-ada', 'Ada', 'Obi', 1200, 'store-1')"],
  sale("s-cash", "TXN-CASH", "cash", 900, 900, "completed", 30),
  line("l-1", "s-cash", "p-zinc", 2, 450),
  sale("s-card", "TXN-CARD", "card", 600, 600, "completed", 20),
  line("l-2", "s-card", "p-amox", 1, 600),
  sale("s-credit", "TXN-CREDIT", "credit", 1200, 0, "pending", 10, "c-ada"),
  line("l-3", "s-credit", "p-amox", 2, 600),
  sale("s-old", "TXN-OLD", "cash", 450, 450, "completed", 60 * 24 * 30),
  line("l-4", "s-old", "p-zinc", 1, 450),
];

let page: Page | undefined;
afterEach(async () => {
  await page?.context().close();
  page = undefined;
});

const rows = (target: Page) => target.locator("[data-slot=recent-sale-row]");
const rowNumbers = async (target: Page) =>
  (await rows(target).allTextContents()).map((text) => /Sale #(TXN-\w+)/.exec(text)?.[1]);

describe("Recent Sales", () => {
  it("shows today's figures, filters the list and reprints a sale from its details", async () => {
    page = await openRecordsPage(served, SEED);
    const tab = page.locator("[data-slot=recent-sales-tab]");
    await expect.poll(() => rowNumbers(page!)).toEqual(["TXN-CREDIT", "TXN-CARD", "TXN-CASH", "TXN-OLD"]);
    expect(await tab.locator("h3").allTextContents()).toEqual(["TODAY", "OLDER"]);
    expect(await tab.textContent()).toContain("Today's transactions3");
    await expectNoSeriousA11yViolationsInBothModes(page, "recent sales tab");

    await tab.getByRole("button", { name: /Payment:/ }).click();
    await page.getByRole("menuitemradio", { name: "Card" }).click();
    await expect.poll(() => rowNumbers(page!)).toEqual(["TXN-CARD"]);
    await tab.getByRole("button", { name: "Clear Payment filter" }).click();
    await tab.getByRole("searchbox", { name: "Search receipt, customer, or item" }).fill("zinc");
    await expect.poll(() => rowNumbers(page!)).toEqual(["TXN-CASH", "TXN-OLD"]);

    await rows(page).filter({ hasText: "TXN-CASH" }).getByRole("button").first().click();
    const details = page.getByRole("dialog", { name: "Transaction Details" });
    await details.getByText("Reference: TXN-CASH").waitFor();
    await details.getByRole("cell", { name: /ZINC TABLETS/i }).waitFor();
    await expectNoSeriousA11yViolationsInBothModes(page, "sale details");
    const printed = nextPrintedDocument(page);
    await details.getByRole("button", { name: "Print Receipt" }).click();
    const html = await printed;
    expect(html).toContain("RCT-S");
    expect(html).toContain("Walk-in Customer");
  });

  it("takes a debt payment from a credit sale's details, and offers none to an auditor", async () => {
    page = await openRecordsPage(served, SEED);
    await rows(page).filter({ hasText: "TXN-CREDIT" }).getByRole("button").first().click();
    const details = page.getByRole("dialog", { name: "Transaction Details" });
    await details.getByRole("button", { name: "Record Payment" }).click();
    const payment = page.getByRole("dialog", { name: "Record Payment" });
    await payment.getByText("Payments settle this customer's oldest outstanding sale first").waitFor();
    expect(await payment.getByLabel("Amount *").inputValue()).toBe("1200");
    await payment.getByLabel("Amount *").fill("500");
    await payment.getByRole("button", { name: "Record Payment" }).click();
    await page.getByText("Payment recorded successfully").waitFor();
    await expect
      .poll(() => page!.evaluate(() => window.documentsPage.query("SELECT amount_paid, payment_status FROM sales WHERE id = 's-credit'")))
      .toEqual([{ amount_paid: 500, payment_status: "partial" }]);
    // The details follow the payment: 700 is still owed.
    await details.getByRole("button", { name: "Record Payment" }).click();
    await expect.poll(() => payment.getByLabel("Amount *").inputValue()).toBe("700");
    await page.context().close();

    // Without the activity log an auditor lists only the sales under their own name.
    page = await openRecordsPage(served, [...SEED, sale("s-kemi", "TXN-KEMI", "credit", 300, 0, "pending", 5, "c-ada", "u-2")], "kemi");
    await expect.poll(() => rowNumbers(page!)).toEqual(["TXN-KEMI"]);
    await rows(page).first().getByRole("button").first().click();
    const audited = page.getByRole("dialog", { name: "Transaction Details" });
    await audited.getByText("Reference: TXN-KEMI").waitFor();
    await audited.locator("[data-slot=transaction-summary]").getByText("Customer").waitFor();
    expect(await audited.getByRole("button", { name: "Record Payment" }).count()).toBe(0);
  });
});
