import path from "node:path";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { useServedBrowser } from "../lib/served-browser";
import { bundleTestPage } from "../lib/test-page";

const STORAGE_KEY = "pos-cart-storage";
const OWED_WITH_QUANTITIES = "Only 3 in stock. 2 will be recorded as owed until stock is received.";
const OWED_WITHOUT_QUANTITIES = "More than the recorded stock. The extra will be recorded as owed.";

// The cart page is bundled for this test only; it never enters the product build.
const bundleCartPage = () => bundleTestPage({ name: "cart", entry: path.join(import.meta.dirname, "cart-page/cart-page.tsx") });

type CartView = {
  lines: { id: string; quantity: number; unit_price: number; subtotal: number }[];
  discount: number;
  discountType: string;
  redeemedOption: unknown;
  isResellerSale: boolean;
  markupType: string | null;
  subtotal: number;
  calculatedDiscount: number;
  tax: number;
  total: number;
};

async function readCart(page: Page): Promise<CartView> {
  return JSON.parse((await page.getByTestId("cart-state").textContent()) ?? "null");
}

async function savedCart(page: Page) {
  return page.evaluate((key) => JSON.parse(window.localStorage.getItem(key) ?? "null")?.state, STORAGE_KEY);
}

describe("the till's cart in the browser", () => {
  const served = useServedBrowser(bundleCartPage);

  async function openCart(query: string): Promise<Page> {
    const page = await (await served.browser.newContext()).newPage();
    const errors: string[] = [];
    page.on("pageerror", (error) => errors.push(error.message));
    await page.goto(`${served.url}/?${query}`);
    await page.getByTestId("cart-state").waitFor();
    expect(errors).toEqual([]);
    return page;
  }

  it("keeps all six fields of the cart across a reload", async () => {
    const page = await openCart("oversell=0");
    await page.evaluate(() => {
      const [amox, zinc] = window.products;
      window.cart.addToCart(amox);
      window.cart.addToCart(zinc);
      window.cart.updateQuantity(zinc.id, 3);
      window.cart.setIsResellerSale(true);
      window.cart.setMarkupType("reseller");
      window.cart.redeemReward({ id: "r-1", label: "Loyal customer", points_cost: 150, discount_value: 100 });
    });
    const before = await readCart(page);
    expect(before).toMatchObject({
      subtotal: 1800,
      calculatedDiscount: 100,
      tax: 127.5,
      total: 1827.5,
      redeemedOption: { id: "r-1", label: "Loyal customer", pointsCost: 150, discountValue: 100 },
      isResellerSale: true,
      markupType: "reseller",
    });
    expect(Object.keys(await savedCart(page)).sort()).toEqual(
      ["cart", "discount", "discountType", "isResellerSale", "markupType", "redeemedOption"],
    );

    await page.reload();
    await page.getByTestId("cart-state").waitFor();
    expect(await readCart(page)).toEqual(before);

    // A percentage discount typed by hand replaces the reward and survives a reload as well.
    await page.evaluate(() => {
      window.cart.setDiscountType("percentage");
      window.cart.setDiscount(10);
    });
    await page.reload();
    await page.getByTestId("cart-state").waitFor();
    expect(await readCart(page)).toMatchObject({
      discount: 10,
      discountType: "percentage",
      redeemedOption: null,
      calculatedDiscount: 180,
      tax: 121.5,
      total: 1741.5,
    });
    await page.context().close();
  });

  it.each([
    ["may see quantities", "quantities=1", OWED_WITH_QUANTITIES],
    ["may not see quantities", "quantities=0", OWED_WITHOUT_QUANTITIES],
  ])("warns once about owed stock when the cashier %s", async (_, query, warning) => {
    const page = await openCart(`oversell=1&${query}`);
    await page.evaluate(() => {
      const [amox] = window.products;
      window.cart.addToCart(amox);
      window.cart.updateQuantity(amox.id, 2);
    });
    await expect(page.getByText(/recorded as owed/).count()).resolves.toBe(0);

    await page.evaluate(() => window.cart.updateQuantity(window.products[0].id, 5));
    await page.getByText(warning).waitFor();
    await page.evaluate(() => window.cart.updateQuantity(window.products[0].id, 6));
    expect((await readCart(page)).lines[0]).toMatchObject({ quantity: 6, subtotal: 3600 });
    await expect(page.getByText(/recorded as owed/).count()).resolves.toBe(1);

    await page.reload();
    await page.getByTestId("cart-state").waitFor();
    expect((await readCart(page)).lines[0].quantity).toBe(6);
    await page.context().close();
  });
});
