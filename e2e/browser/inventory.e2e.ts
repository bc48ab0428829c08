import type Database from "better-sqlite3";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { expectNoSeriousA11yViolationsInBothModes } from "../lib/a11y";
import { useServedBrowser } from "../lib/served-browser";
import { deviceImage, deviceUser, openSignedIn, storedRows, type DeviceUser } from "../lib/signed-in-device";

const MANAGER = deviceUser("manager");
const CASHIER = deviceUser("sales_staff");

const served = useServedBrowser();
const url = (path: string) => `${served.url}${path}`;

async function signIn(user: DeviceUser, path: string, seed?: (db: Database.Database) => void): Promise<Page> {
  const database = deviceImage({ users: [MANAGER, CASHIER], seed });
  const { page } = await openSignedIn(served, path, { user, database, viewport: { width: 1280, height: 900 } });
  return page;
}

const saved = storedRows;

describe("inventory workspace in chromium, signed in by PIN", () => {
  it("sends /inventory/batches to the catalog", async () => {
    const page = await signIn(MANAGER, "/inventory/batches");
    await page.waitForURL(url("/inventory/catalog"));
    await page.getByText("No products found").waitFor();
    await page.context().close();
  });

  it.each([
    [MANAGER, true],
    [CASHIER, false],
  ])("?action=add opens the form only for a user who may manage products ($username)", async (user, opens) => {
    const page = await signIn(user, "/inventory/catalog?action=add");
    await page.waitForFunction(() => !window.location.search.includes("action="));
    await page.locator("[data-slot=catalog-tab]").waitFor();
    if (opens) await page.getByRole("dialog", { name: "Add New Product" }).waitFor();
    else {
      await page.getByText("No products found").waitFor();
      expect(await page.getByRole("dialog").count()).toBe(0);
    }
    expect(new URL(page.url()).search).toBe("");
    await page.context().close();
  });

  it("adds a product with only a name after Missing details, and adds a unit from the bulk unit picker", async () => {
    const page = await signIn(MANAGER, "/inventory/catalog?action=add");
    const dialog = page.getByRole("dialog", { name: "Add New Product" });
    await dialog.waitFor();
    await expectNoSeriousA11yViolationsInBothModes(page, "product form");

    await dialog.getByRole("button", { name: "Add Product" }).click();
    await page.getByRole("dialog", { name: "Validation Error" }).getByText("Please enter a name").waitFor();
    await page.getByRole("button", { name: "OK" }).click();

    const bulk = dialog.getByLabel("Bulk Unit (purchasing)");
    await bulk.fill("carton");
    expect(await page.getByRole("option", { name: /as a new unit/ }).count()).toBe(0);
    await bulk.fill("Jerrycan");
    await page.getByRole("option", { name: 'Add "Jerrycan" as a new unit' }).click();
    await expect.poll(() => saved(page, "SELECT custom_units FROM stores")).toEqual([{ custom_units: '["Jerrycan"]' }]);
    expect(await bulk.inputValue()).toBe("Jerrycan");
    await dialog.getByText("1 Jerrycan = 1 Unit").waitFor();

    await dialog.getByLabel("Product Name *").fill("Amoxil Forte");
    await dialog.getByRole("button", { name: "Add Product" }).click();
    const missing = page.getByRole("dialog", { name: "Missing details" });
    await missing
      .getByText("Selling Price and Reorder Level are not set. You can add these later, but stock alerts and sales may not work as expected until you do. Continue anyway?")
      .waitFor();
    await expectNoSeriousA11yViolationsInBothModes(page, "missing details question");
    await missing.getByRole("button", { name: "Continue Anyway" }).click();
    await page.getByText("Product added successfully").waitFor();
    await dialog.waitFor({ state: "detached" });
    await page.locator("[data-slot=catalog-row]", { hasText: "AMOXIL FORTE" }).waitFor();
    await expect
      .poll(() => saved(page, "SELECT name, selling_price, reorder_level, bulk_unit, store_id FROM products"))
      .toEqual([{ name: "amoxil forte", selling_price: 0, reorder_level: 0, bulk_unit: "Jerrycan", store_id: "store-1" }]);
    await expectNoSeriousA11yViolationsInBothModes(page, "catalog with a product");
    await page.context().close();
  });
});
