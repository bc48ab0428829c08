import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { expectNoSeriousA11yViolationsInBothModes } from "../lib/a11y";
import { useServedBrowser } from "../lib/served-browser";
import { bundleTillPage, openTill, STORE_ID, tapProduct } from "./till-page/till-session";

const PRODUCTS = [
  { id: "p-1", name: "antimalarial pack", price: 967.5 },
  { id: "p-2", name: "vitamin c", price: 232.5 },
  { id: "p-3", name: "free sample", price: 0 },
];

describe("the payment dialog in the browser", () => {
  const served = useServedBrowser(bundleTillPage);

  /** A signed-in cashier over a store selling a 967.50, a 232.50 and a free product, with a card terminal and a bank account. */
  async function openPaymentTill(storeColumns: Record<string, string | number> = {}): Promise<Page> {
    const page = await openTill(served, {
      products: PRODUCTS,
      storeColumns,
      statements: [
        [
          "INSERT INTO payment_accounts (id, name, account_type, bank_name, store_id, created_at) VALUES ('pa_pos', 'Shop POS', 'pos_terminal', NULL, ?, '2026-01-02'), ('pa_bank', 'Main Account', 'bank', 'Zenith Bank', ?, '2026-01-01')",
          [STORE_ID, STORE_ID],
        ],
      ],
    });
    await page.locator("[data-product-id=p-1]").first().waitFor();
    return page;
  }

  const addProduct = tapProduct;
  const dialogOf = (page: Page) => page.getByRole("dialog", { name: "Payment" });
  const tendered = (page: Page) => dialogOf(page).getByLabel("Amount Paid (Cash)");
  const quickButtons = (page: Page) => dialogOf(page).locator("[data-slot=quick-cash] button").allTextContents();

  it("fills in the total, offers the quick amounts, keeps a typed amount and sells for cash", async () => {
    const page = await openPaymentTill();
    await addProduct(page, "p-1");
    await page.getByRole("button", { name: "Charge" }).click();
    await dialogOf(page).getByText("Total amount: ₦967.5").waitFor();
    await expect.poll(() => tendered(page).inputValue()).toBe("967.5");
    expect(await quickButtons(page)).toEqual(["Exact (₦968)", "₦1,000", "₦2,000", "₦5,000"]);
    await expectNoSeriousA11yViolationsInBothModes(page, "payment dialog, cash");

    // A typed amount stays when a line is added; the untouched amount would follow.
    await tendered(page).fill("1000");
    await dialogOf(page).getByText("Change: ₦32.5").waitFor();
    await dialogOf(page).getByRole("button", { name: "Cancel" }).click();
    await addProduct(page, "p-2");
    await page.getByRole("button", { name: "Charge" }).click();
    await dialogOf(page).getByText("Total amount: ₦1,200").waitFor();
    expect(await tendered(page).inputValue()).toBe("1000");
    await dialogOf(page).getByText("₦200 short").waitFor();

    // A quick choice is the dialog's own fill: after another line it gives way to the new total.
    await dialogOf(page).getByRole("button", { name: "₦2,000" }).click();
    await dialogOf(page).getByRole("button", { name: "Cancel" }).click();
    await addProduct(page, "p-2");
    await page.getByRole("button", { name: "Charge" }).click();
    await expect.poll(() => tendered(page).inputValue()).toBe("1432.5");

    await dialogOf(page).getByRole("button", { name: "Process Payment" }).click();
    await page.getByText("Transaction completed successfully!").waitFor();
    const [sale] = await page.evaluate(() => window.tillPage.query("SELECT payment_method, total_amount, amount_paid FROM sales"));
    expect(sale).toEqual({ payment_method: "cash", total_amount: 1432.5, amount_paid: 1432.5 });
  });

  it("follows the total while untouched, and shows 0 and no quick row for a total of 0", async () => {
    const page = await openPaymentTill();
    await addProduct(page, "p-3");
    await page.getByRole("button", { name: "Charge" }).click();
    await expect.poll(() => tendered(page).inputValue()).toBe("0");
    expect(await dialogOf(page).locator("[data-slot=quick-cash]").count()).toBe(0);
    await dialogOf(page).getByRole("button", { name: "Cancel" }).click();
    await addProduct(page, "p-1");
    await page.getByRole("button", { name: "Charge" }).click();
    await expect.poll(() => tendered(page).inputValue()).toBe("967.5");
  });

  it("offers only the enabled methods, refuses credit without a customer and takes the device's default account", async () => {
    const page = await openPaymentTill({ enabled_payment_methods: '["card","credit","transfer"]', require_payment_account: 1 });
    await addProduct(page, "p-1");
    await page.getByRole("button", { name: "Charge" }).click();
    const methods = dialogOf(page).getByRole("group", { name: "Payment Method" }).getByRole("button");
    expect(await methods.allTextContents()).toEqual(["Card", "Transfer", "Credit"]);
    // The method starts as cash even with cash turned off.
    await tendered(page).waitFor();

    await dialogOf(page).getByRole("button", { name: "Credit" }).click();
    await page.getByText("Please select a customer for credit sales").waitFor();
    expect(await dialogOf(page).getByRole("button", { name: "Credit" }).getAttribute("aria-pressed")).toBe("false");

    await dialogOf(page).getByRole("button", { name: "Card" }).click();
    await dialogOf(page).getByLabel("Destination Account *").click();
    expect(await page.getByRole("option").allTextContents()).toEqual(["Shop POS"]);
    await page.getByRole("option", { name: "Shop POS" }).click();
    await dialogOf(page).getByLabel("Set as default for Card on this device").check();
    await expectNoSeriousA11yViolationsInBothModes(page, "payment dialog, card");
    await dialogOf(page).getByRole("button", { name: "Process Payment" }).click();
    await page.getByText("Transaction completed successfully!").waitFor();
    expect(await page.evaluate(() => localStorage.getItem("kelvo-default-payment-accounts"))).toContain('"store-1_card":"pa_pos"');

    // The next card sale starts on the device default.
    await addProduct(page, "p-2");
    await page.getByRole("button", { name: "Charge" }).click();
    await dialogOf(page).getByRole("button", { name: "Card" }).click();
    await expect.poll(() => dialogOf(page).getByLabel("Destination Account *").textContent()).toBe("Shop POS");
    // The card terminal is no transfer account: it is dropped, and the sale refused until one is chosen.
    await dialogOf(page).getByRole("button", { name: "Transfer" }).click();
    await dialogOf(page).getByRole("button", { name: "Process Payment" }).click();
    await page.getByText("Please select a destination account for this transfer").waitFor();
    await dialogOf(page).getByLabel("Destination Account *").click();
    expect(await page.getByRole("option").allTextContents()).toEqual(["Main Account (Zenith Bank)"]);
  });

  it("splits a mixed payment and covers the remainder", async () => {
    const page = await openPaymentTill();
    await addProduct(page, "p-1");
    await addProduct(page, "p-2");
    await page.getByRole("button", { name: "Charge" }).click();
    await dialogOf(page).getByRole("button", { name: "Mixed" }).click();
    await dialogOf(page).getByRole("button", { name: "+ Cash" }).click();
    await expect.poll(() => dialogOf(page).getByLabel("Split 1 amount").inputValue()).toBe("1200");
    await dialogOf(page).getByLabel("Split 1 amount").fill("400");
    await dialogOf(page).getByRole("button", { name: "+ Transfer" }).click();
    // Typed key by key, a decimal amount survives its point.
    await dialogOf(page).getByLabel("Split 2 amount").fill("");
    await dialogOf(page).getByLabel("Split 2 amount").pressSequentially("299.5");
    await dialogOf(page).getByText("₦500.5 Short").waitFor();
    await dialogOf(page).getByLabel("Split 2 amount").fill("300");
    await dialogOf(page).getByText("₦500 Short").waitFor();
    await dialogOf(page).getByRole("button", { name: "+ Credit" }).click();
    await page.getByText("Please select a customer for credit sales").waitFor();
    await expectNoSeriousA11yViolationsInBothModes(page, "payment dialog, mixed");
    await dialogOf(page).getByRole("button", { name: "Cover Remaining (₦500)" }).click();
    await expect.poll(() => dialogOf(page).getByLabel("Split 2 amount").inputValue()).toBe("800");
    await dialogOf(page).getByText("Fully Covered").waitFor();
    await dialogOf(page).getByRole("button", { name: "Process Payment" }).click();
    await page.getByText("Transaction completed successfully!").waitFor();
    const [sale] = await page.evaluate(() => window.tillPage.query("SELECT payment_method, payment_details FROM sales"));
    expect(sale.payment_method).toBe("mixed");
  });
});
