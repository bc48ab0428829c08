// Two tills of one store through the product itself: each chromium profile loads the browser
// build with only the owner's token, the API address and the store stored; the product syncs on
// start, the cashier signs in with the pulled PIN, sells on the checkout screen while the profile
// is offline, and the reconnect's sync delivers the sales. Both tills and the stand-in end with the
// same sales and batch X at 10 less the units sold.
import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startDevCloud, type DevCloud } from "../../devcloud/server";
import { useServedBrowser } from "../lib/served-browser";
import { storedRows } from "../lib/signed-in-device";
import { BATCH, CASHIER, cloudSales, OPENING_UNITS, PRODUCT, seedBusiness, type Business } from "../lib/two-tills";

describe("two tills through the checkout screen", () => {
  const served = useServedBrowser();
  let cloud: DevCloud;
  beforeAll(async () => {
    cloud = await startDevCloud();
  });
  afterAll(async () => {
    await cloud?.close();
  });

  const outcomeAt = (page: Page) => page.evaluate(() => (JSON.parse(localStorage.getItem("kelvo_last_sync_outcome") ?? "{}") as { at?: string; success?: boolean }));

  /** The product's first load on an empty profile, its own first sync, and the PIN sign-in. */
  async function openTill(business: Business): Promise<Page> {
    const context = await served.browser.newContext({ viewport: { width: 1366, height: 900 }, timezoneId: "Africa/Lagos" });
    const page = await context.newPage();
    await page.goto(`${served.url}/404.html`);
    await page.evaluate((entries) => {
      for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, value);
    }, business.storage);
    await page.goto(`${served.url}/login`);
    await expect.poll(async () => (await outcomeAt(page)).success, { timeout: 30_000 }).toBe(true);
    await page.reload();
    await page.getByRole("heading", { name: "Sign In" }).waitFor();
    await page.getByLabel("Username or Email").fill(CASHIER.username);
    await page.getByLabel("PIN", { exact: true }).fill(CASHIER.pin);
    await page.getByRole("button", { name: "Authorize Entry" }).click();
    await page.waitForURL(/\/dashboard/);
    await page.goto(`${served.url}/pos`);
    await page.locator("[data-slot=pos-system]").waitFor();
    return page;
  }

  /** A sale of `units` paracetamol paid in cash on the checkout screen. */
  async function sell(page: Page, units: number): Promise<void> {
    const cart = page.locator("[data-slot=pos-cart-column]");
    for (let n = 0; n < units; n++) await page.locator(`[data-product-id=${PRODUCT}]`).first().click();
    await expect.poll(() => cart.locator("[data-slot=cart-line]").count()).toBe(1);
    await cart.getByRole("button", { name: /^Charge/ }).click();
    const payment = page.getByRole("dialog", { name: "Payment" });
    await payment.getByRole("button", { name: "Process Payment" }).click();
    const receipt = page.getByRole("dialog", { name: "Sale Completed" });
    await receipt.locator("[data-slot=receipt]").waitFor();
    await receipt.locator("[data-slot=dialog-footer]").getByRole("button", { name: "Close" }).click();
    await receipt.waitFor({ state: "detached" });
  }

  /** Offline, the sales; back online, the product's own reconnect sync. */
  async function sellOffline(page: Page, units: number[]): Promise<void> {
    await page.context().setOffline(true);
    for (const count of units) await sell(page, count);
    const before = (await outcomeAt(page)).at ?? "";
    await page.context().setOffline(false);
    await expect.poll(async () => ((await outcomeAt(page)).at ?? "") > before, { timeout: 30_000 }).toBe(true);
  }

  const tillFacts = async (page: Page) => {
    const sales = await storedRows<{ transaction_number: string }>(page, "SELECT transaction_number FROM sales WHERE _deleted = 0 ORDER BY transaction_number");
    const [batch] = await storedRows<{ quantity: number }>(page, "SELECT quantity FROM stock_batches WHERE id = ?", [BATCH]);
    const queued = await storedRows<{ table_name: string; operation: string; payload: string }>(page, "SELECT table_name, operation, payload FROM _sync_queue WHERE table_name <> 'feedback'");
    return { sales: sales.map((row) => row.transaction_number), batch: batch?.quantity, queued };
  };

  it("agree on every sale made offline on either till, each once", async () => {
    const business = seedBusiness(cloud);
    const [a, b] = [await openTill(business), await openTill(business)];
    await sellOffline(a, [1, 2]);
    await sellOffline(b, [3]);
    // A's next reconnect brings B's sale.
    await a.context().setOffline(true);
    await sellOffline(a, []);
    const numbers = cloudSales(cloud, business.store.id);
    expect(numbers).toHaveLength(3);
    const expected = { sales: numbers, batch: OPENING_UNITS - 6, queued: [] };
    await expect.poll(() => tillFacts(a), { timeout: 15_000 }).toEqual(expected);
    await expect.poll(() => tillFacts(b), { timeout: 15_000 }).toEqual(expected);
  });
});
