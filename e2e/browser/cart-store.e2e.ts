import path from "node:path";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { useServedBrowser } from "../lib/served-browser";
import { expectNoSeriousA11yViolationsInBothModes } from "../lib/a11y";
import { bundleTestPage } from "../lib/test-page";

const STORAGE_KEY = "pos-cart-storage";
const OWED_WITH_QUANTITIES = "Only 3 in stock. 2 will be recorded as owed until stock is received.";
const OWED_WITHOUT_QUANTITIES = "More than the recorded stock. The extra will be recorded as owed.";

// The cart page is bundled for this test only; it never enters the product build.
const bundleCartPage = () =>
  bundleTestPage({
    name: "cart",
    entry: path.join(import.meta.dirname, "cart-page/cart-page.tsx"),
    styles: path.join(import.meta.dirname, "cart-page/cart-page.css"),
  });

type CartView = {
  lines: { id: string; quantity: number; unit_price: number; subtotal: number; is_spot_sourced?: boolean }[];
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
    // Reseller sales are on for the store: the picker turns a reseller sale off where they are not.
    const page = await openCart("oversell=0&markup=1");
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

  it("shows the sourcing figures and adds a product with no shelf stock as spot-sourced", async () => {
    const page = await openCart("oversell=0");
    await page.evaluate(() => window.openSpotSourcing("p-ors"));
    const dialog = page.getByRole("dialog", { name: "Spot Sourcing (External Sourcing)" });
    await dialog.getByText("Shelf Stock: 0 units").waitFor();
    await dialog.getByLabel("Quantity to Source").fill("2");
    await expect(dialog.getByLabel("Sourcing Cost (Unit Cost Paid Outside)").inputValue()).resolves.toBe("800");
    await expect(dialog.getByLabel("Selling Price (each)").inputValue()).resolves.toBe("1000");
    const profit = dialog.locator("dt", { hasText: "Estimated Profit:" }).locator("xpath=following-sibling::dd");
    await expect(profit.textContent()).resolves.toBe("+₦400 (20.0% margin)");
    await expectNoSeriousA11yViolationsInBothModes(page, "spot-sourcing dialog for a product");

    await dialog.getByLabel("Owner Credit / External").check();
    await dialog.getByLabel("External Supplier / Partner Name (Optional)").fill("  Kiosk 4 ");
    await dialog.getByRole("button", { name: "Add to Cart as Spot Sourced" }).click();
    await dialog.waitFor({ state: "detached" });
    expect((await readCart(page)).lines).toMatchObject([
      { id: "p-ors", quantity: 2, unit_price: 1000, is_spot_sourced: true, sourcing_cost: 800, sourcing_payment_source: "external", sourcing_partner: "Kiosk 4" },
    ]);
    await page.getByRole("button", { name: "Spot Sourced" }).waitFor();
    await page.getByText("Cost ₦800").waitFor();
    await page.context().close();
  });

  it("offers to source a line beyond its stock outside and splits it over the shelf", async () => {
    const page = await openCart("oversell=1");
    await page.evaluate(() => {
      window.cart.addToCart(window.products[0]);
      window.cart.updateQuantity("p-amox", 5);
    });
    const line = page.getByTestId("line-p-amox");
    await line.getByText("2 short").waitFor();
    await line.getByRole("button", { name: "Source outside" }).click();

    const dialog = page.getByRole("dialog", { name: "Spot Sourcing (External Sourcing)" });
    await dialog.getByText("Inventory Allocation (3 on shelf, 5 requested)").waitFor();
    await dialog.getByText("Sell 3 from shelf; source 2 outside.").waitFor();
    await dialog.getByLabel("Sourcing Cost (Unit Cost Paid Outside)").fill("500");
    await dialog.getByLabel("Selling Price (each)").fill("700");
    await dialog.getByText("External cash payout:").waitFor();
    await expectNoSeriousA11yViolationsInBothModes(page, "spot-sourcing dialog for a line");
    await dialog.getByRole("button", { name: "Save Spot Sourcing" }).click();
    await dialog.waitFor({ state: "detached" });

    expect((await readCart(page)).lines.map((l) => [l.id, l.quantity, l.unit_price])).toEqual([
      ["p-amox", 3, 600],
      ["p-amox:spot_sourced", 2, 700],
    ]);
    await page.getByTestId("line-p-amox:spot_sourced").getByRole("button", { name: "Spot Sourced" }).click();
    const edit = page.getByRole("dialog", { name: "Edit Spot Sourcing" });
    await edit.getByRole("button", { name: "Revert to Shelf" }).click();
    await page.getByText("AMOXICILLIN 500MG removed from cart (no shelf stock available)").waitFor();
    expect((await readCart(page)).lines.map((l) => l.id)).toEqual(["p-amox"]);
    await page.context().close();
  });

  it.each([
    ["offers the price field in a reseller sale to a user who may override prices", "markup=1&override=1", true],
    ["keeps the price fixed for a user who may not", "markup=1&override=0", false],
  ])("%s", async (_, query, overrides) => {
    const page = await openCart(query);
    await page.evaluate(() => window.cart.addToCart(window.products[1]));
    const line = page.getByTestId("line-p-zinc");
    await line.getByText("₦400 each").waitFor();
    await expect(page.getByLabel("Override unit price").count()).resolves.toBe(0);

    await page.getByRole("switch", { name: "Reseller sale" }).click();
    await page.getByRole("button", { name: "For a Reseller Agent" }).click();
    await expect(page.getByRole("button", { name: "For a Reseller Agent" }).getAttribute("aria-pressed")).resolves.toBe("true");
    await expectNoSeriousA11yViolationsInBothModes(page, `reseller sale (${query})`);
    if (!overrides) {
      await line.getByText("₦400 each").waitFor();
      await expect(page.getByLabel("Override unit price").count()).resolves.toBe(0);
      await page.context().close();
      return;
    }
    const field = line.getByLabel("Override unit price");
    await line.getByText("each (list ₦400)").waitFor();
    await field.fill("");
    await field.blur();
    await expect(field.inputValue()).resolves.toBe("400");
    await field.fill("520");
    await field.press("Enter");
    expect((await readCart(page)).lines[0]).toMatchObject({ unit_price: 520, subtotal: 520 });
    expect(await readCart(page)).toMatchObject({ isResellerSale: true, markupType: "reseller" });

    // Switching the reseller sale off puts the list price back and hides the field.
    await page.getByRole("switch", { name: "Reseller sale" }).click();
    await line.getByText("₦400 each").waitFor();
    expect((await readCart(page)).lines[0]).toMatchObject({ unit_price: 400 });
    await page.context().close();
  });

  it("shows no reseller choice when the store has reseller sales off", async () => {
    const page = await openCart("markup=0&override=1");
    await page.evaluate(() => window.cart.addToCart(window.products[1]));
    await page.getByTestId("line-p-zinc").waitFor();
    await expect(page.getByRole("switch", { name: "Reseller sale" }).count()).resolves.toBe(0);
    await page.context().close();
  });

  it("shows the sale details' reseller panel for an open and a redeemed commission", async () => {
    const page = await openCart("panels=1");
    const [open, redeemed] = await page.getByRole("region", { name: "Reseller commission" }).all();
    await expect(open.textContent()).resolves.toBe("Reseller markup: ₦100Not yet redeemedRedeem CommissionStore Claims Markup");
    await expect(redeemed.textContent()).resolves.toBe("Store markup: ₦100Store kept markup on 04/03/2026 · ₦0");
    await expectNoSeriousA11yViolationsInBothModes(page, "reseller panels");
    await page.context().close();
  });
});
