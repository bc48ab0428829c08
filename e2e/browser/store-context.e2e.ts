import path from "node:path";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { useServedBrowser } from "../lib/served-browser";
import { bundleTestPage } from "../lib/test-page";

const served = useServedBrowser(() =>
  bundleTestPage({ name: "store", entry: path.join(import.meta.dirname, "store-page/store-page.tsx"), withSqlEngine: true }),
);

async function openTill(query: string): Promise<Page> {
  const page = await (await served.browser.newContext()).newPage();
  const errors: string[] = [];
  page.on("pageerror", (error) => errors.push(error.message));
  await page.goto(`${served.url}/?${query}`);
  await page.getByTestId("totals").waitFor();
  expect(errors).toEqual([]);
  return page;
}

const totals = async (page: Page) => JSON.parse((await page.getByTestId("totals").textContent()) ?? "null");

describe("the store context in chromium", () => {
  it("charges the store's VAT rate", async () => {
    const page = await openTill("oversell=0");
    await page.evaluate(() => window.cart.addToCart(window.products[0]));
    await expect.poll(() => totals(page)).toEqual({ subtotal: 1000, tax: 75, total: 1075 });
    await page.context().close();
  });

  it("sells beyond the stock when the store allows it and says how much will be owed", async () => {
    const page = await openTill("oversell=1");
    await page.evaluate(() => {
      window.cart.addToCart(window.products[0]);
      window.cart.updateQuantity(window.products[0].id, 5);
    });
    await page.getByText("Only 3 in stock. 2 will be recorded as owed until stock is received.").waitFor();
    await expect.poll(() => totals(page)).toMatchObject({ subtotal: 5000 });
    await page.context().close();
  });

  it("switches store without a reload while a query hangs; the lists follow at once", async () => {
    const page = await openTill("oversell=0");
    await expect.poll(() => page.getByTestId("products").textContent()).toBe("aspirin");
    const documentStart = await page.evaluate(() => window.loadedAt);

    const started = Date.now();
    await page.evaluate(() => window.store.switchStore("store-2"));
    await expect.poll(() => page.getByTestId("products").textContent(), { timeout: 5_000 }).toBe("iron, zinc");
    expect(Date.now() - started).toBeLessThan(5_000);
    await expect.poll(() => page.getByTestId("switching").textContent(), { timeout: 10_000 }).toBe("false");
    expect(await page.evaluate(() => [window.loadedAt, localStorage.getItem("kelvo_active_store_id")])).toEqual([documentStart, "store-2"]);
    await page.context().close();
  });
});
