// A new owner's first day on the browser build, through the real screens only: set up the business
// against the cloud stand-in, land signed in, add a product and count its stock, sell it in cash at
// the till and see the receipt.
import Database from "better-sqlite3";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { useDevCloud } from "../../devcloud/testing";
import { readKeyval } from "../lib/keyval-store";
import { useServedBrowser } from "../lib/served-browser";

async function saved(page: Page, sql: string): Promise<unknown[]> {
  const image = await readKeyval(page, "kelvora_db");
  if (!Array.isArray(image)) return [];
  const db = new Database(Buffer.from(image));
  try {
    return db.prepare(sql).all();
  } finally {
    db.close();
  }
}

async function goTo(page: Page, path: string) {
  await page.evaluate((target) => (window as unknown as { next: { router: { push(url: string): void } } }).next.router.push(target), path);
  await page.waitForURL((url) => `${url.pathname}${url.search}` === path);
}

describe("a new owner's first day", () => {
  const served = useServedBrowser();
  const standIn = useDevCloud();

  it("sets up the business, adds a product with stock, sells it in cash and gets the receipt", async () => {
    const context = await served.browser.newContext({ timezoneId: "Africa/Lagos", viewport: { width: 1366, height: 900 } });
    await context.addInitScript((apiUrl) => localStorage.setItem("kelvo_api_url", apiUrl), standIn.cloud.apiUrl);
    const page = await context.newPage();
    const errors: string[] = [];
    page.on("pageerror", (error) => errors.push(error.message));

    // Set up.
    await page.goto(`${served.url}/`);
    await page.getByRole("link", { name: "Launch System" }).click();
    await page.getByRole("link", { name: "Setup New Store" }).click();
    await page.getByRole("link", { name: /Set Up New Business/ }).click();
    await page.getByLabel("Store Name").fill("Ada Stores");
    await page.getByLabel("Email Address").fill("ada@stores.test");
    await page.getByLabel("Phone Number").fill("08030000000");
    await page.getByLabel("Password", { exact: true }).fill("a long secret");
    await page.getByLabel("Confirm Password").fill("a long secret");
    await page.getByLabel("First Name").fill("Ada");
    await page.getByLabel("Last Name").fill("Obi");
    await page.getByLabel("Username").fill("ada");
    await page.getByLabel("Secure PIN").fill("2468");
    await page.getByRole("button", { name: "Complete Setup" }).click();
    await page.waitForURL(/\/dashboard\/?$/);
    await page.getByRole("heading", { name: "Quick Actions" }).waitFor();

    // Add a product, then count its stock in the catalog.
    await goTo(page, "/inventory/catalog?action=add");
    const form = page.getByRole("dialog", { name: "Add New Product" });
    await form.getByLabel("Product Name *").fill("Paracetamol 500mg");
    await form.getByLabel(/Selling Price/).fill("250");
    await form.getByLabel(/Reorder Level/).fill("5");
    await form.getByRole("button", { name: "Add Product" }).click();
    await page.getByText("Product added successfully").waitFor();
    const row = page.locator("[data-slot=catalog-row]", { hasText: "PARACETAMOL 500MG" });
    await row.hover();
    await row.getByRole("button", { name: "Edit stock of PARACETAMOL 500MG" }).click();
    const stock = row.getByRole("textbox", { name: "Edit stock of PARACETAMOL 500MG" });
    await stock.fill("10");
    await stock.press("Enter");
    await expect.poll(() => saved(page, "SELECT SUM(quantity) AS units FROM stock_batches")).toEqual([{ units: 10 }]);

    // Sell two in cash.
    await goTo(page, "/pos");
    const tile = page.locator("[data-product-id]", { hasText: /paracetamol 500mg/i }).first();
    await tile.click();
    await tile.click();
    const cart = page.locator("[data-slot=pos-cart-column]");
    await expect.poll(() => cart.locator("[data-slot=cart-total]").textContent()).toBe("₦500");
    await cart.getByRole("button", { name: /^Charge/ }).click();
    const payment = page.getByRole("dialog", { name: "Payment" });
    await payment.getByRole("button", { name: "Process Payment" }).click();
    await page.getByText("Transaction completed successfully!").waitFor();

    // The receipt.
    const receipt = page.getByRole("dialog", { name: "Sale Completed" });
    const document = receipt.locator("[data-slot=receipt]");
    await document.getByText("Receipt no:").waitFor();
    expect(await document.textContent()).toContain("Ada Stores");
    expect(await document.textContent()).toContain("Total:₦500");
    await receipt.getByRole("button", { name: "Print Receipt" }).waitFor();

    await expect.poll(() => saved(page, "SELECT total_amount, payment_method, payment_status FROM sales")).toEqual([
      { total_amount: 500, payment_method: "cash", payment_status: "completed" },
    ]);
    expect(await saved(page, "SELECT SUM(quantity) AS units FROM stock_batches")).toEqual([{ units: 8 }]);
    expect(errors).toEqual([]);
    await context.close();
  });
});
