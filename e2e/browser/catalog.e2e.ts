// The catalog's screens on the real pages of the browser build, signed in by PIN on the lock screen:
// the services tab at /inventory/services, the category and unit settings in the settings area.
import type Database from "better-sqlite3";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { expectNoSeriousA11yViolationsInBothModes } from "../lib/a11y";
import { useServedBrowser } from "../lib/served-browser";
import { DEVICE_STORE_ID, deviceImage, deviceUser, openSignedIn, storedRows, type DeviceUser } from "../lib/signed-in-device";

const USERS = { manager: deviceUser("manager"), cashier: deviceUser("sales_staff") } as const;
type UserName = keyof typeof USERS;

describe("catalog screens in the browser, signed in by PIN", () => {
  const served = useServedBrowser();

  async function openAs(user: UserName, path: string, seed?: (db: Database.Database) => void): Promise<Page> {
    const database = deviceImage({ users: Object.values(USERS), seed });
    const { page, errors } = await openSignedIn(served, path, { user: USERS[user], database, viewport: { width: 1280, height: 900 } });
    pageErrors.set(page, errors);
    return page;
  }

  const pageErrors = new WeakMap<Page, string[]>();
  /** Closes the tab's context after checking that no script of the page failed. */
  async function done(page: Page) {
    expect(pageErrors.get(page)).toEqual([]);
    await page.context().close();
  }

  /** Waits until the page's saved database answers `sql` with `rows`. */
  const expectStored = (page: Page, sql: string, rows: unknown[]) => expect.poll(() => storedRows(page, sql)).toEqual(rows);

  it("adds, edits and deactivates a service from the tab", async () => {
    const page = await openAs("manager", "/inventory/services");
    await page.getByText("No services configured").waitFor();
    await expectNoSeriousA11yViolationsInBothModes(page, "services tab, empty");

    await page.getByRole("button", { name: "Add Service" }).last().click();
    const dialog = page.getByRole("dialog", { name: "Add New Service" });
    await dialog.getByLabel("Service Name *").fill("  Deep Tissue Massage ");
    await dialog.getByLabel("Standard Price *").fill("-5");
    await dialog.getByRole("button", { name: "Create Service" }).click();
    await dialog.getByText("Please enter a valid price (≥ 0).").waitFor();
    await expectNoSeriousA11yViolationsInBothModes(page, "service dialog with an error");
    await expectStored(page, "SELECT COUNT(*) AS n FROM services", [{ n: 0 }]);

    await dialog.getByLabel("Standard Price *").fill("2500");
    await dialog.getByLabel("Category").fill("Spa");
    await dialog.getByRole("button", { name: "Create Service" }).click();
    await dialog.waitFor({ state: "detached" });
    const row = page.getByRole("row", { name: /Deep Tissue Massage/ });
    await row.waitFor();
    expect(await row.innerText()).toMatch(/Deep Tissue Massage\s+—\s+Spa\s+₦2,500\s+Active/);
    await expectNoSeriousA11yViolationsInBothModes(page, "services tab with a service");

    // Below 640 px each service is a card.
    await page.setViewportSize({ width: 480, height: 900 });
    const card = page.locator("[data-slot=service-card]");
    await card.waitFor();
    expect(await card.innerText()).toMatch(/Deep Tissue Massage\s+Active\s+— • Spa\s+₦2,500/);
    expect(await page.getByRole("table").count()).toBe(0);
    await expectNoSeriousA11yViolationsInBothModes(page, "services as cards");
    await page.setViewportSize({ width: 1280, height: 900 });

    await page.getByRole("button", { name: "Edit Deep Tissue Massage" }).click();
    const editor = page.getByRole("dialog", { name: "Edit Service" });
    expect(await editor.getByLabel("Service Name *").inputValue()).toBe("Deep Tissue Massage");
    await editor.getByLabel("Service Code / SKU").fill("SRV-SPA-01");
    await editor.getByRole("switch", { name: "Available for Sale" }).click();
    await editor.getByRole("button", { name: "Save Changes" }).click();
    await editor.waitFor({ state: "detached" });
    await page.getByRole("row", { name: /SRV-SPA-01/ }).getByText("Inactive").waitFor();

    await page.getByLabel("Status").click();
    await page.getByRole("option", { name: "Active", exact: true }).click();
    await page.getByText("No services found").waitFor();
    await page.getByRole("button", { name: "Clear filters" }).click();
    await row.waitFor();

    await page.getByRole("button", { name: "Delete Deep Tissue Massage" }).click();
    const confirm = page.getByRole("dialog", { name: "Deactivate Service" });
    await confirm.getByText("Are you sure you want to remove Deep Tissue Massage from the active catalog?", { exact: false }).waitFor();
    await expectNoSeriousA11yViolationsInBothModes(page, "deactivate service dialog");
    await confirm.getByRole("button", { name: "Remove Service" }).click();
    await page.getByText("No services configured").waitFor();
    await expectStored(page, "SELECT name, code, price, is_active, _deleted FROM services", [
      { name: "Deep Tissue Massage", code: "SRV-SPA-01", price: 2500, is_active: 0, _deleted: 1 },
    ]);
    await done(page);
  });

  it.each([
    ["manager", true],
    ["cashier", false],
  ] as const)("?action=add opens the add dialog for a %s: %s, and leaves a clean address", async (user, opens) => {
    const page = await openAs(user, "/inventory/services");
    await page.getByText("No services configured").waitFor();
    // A new page load: the session is read back from storage before the address is taken.
    await page.goto(`${served.url}/inventory/services?action=add`);
    await page.waitForFunction(() => !window.location.search.includes("action="));
    expect(new URL(page.url()).searchParams.get("action")).toBeNull();
    if (opens) {
      await page.getByRole("dialog", { name: "Add New Service" }).waitFor();
    } else {
      await page.getByText("No services configured").waitFor();
      expect(await page.getByRole("dialog").count()).toBe(0);
      expect(await page.getByRole("button", { name: "Add Service" }).count()).toBe(0);
    }
    await done(page);
  });

  it("deletes a category in use only after asking, counting its products", async () => {
    const page = await openAs("manager", "/settings/categories", (db) => {
      const category = db.prepare("INSERT INTO categories (id, name, is_active, store_id) VALUES (?, ?, 1, ?)");
      category.run("cat-used", "antibiotics", DEVICE_STORE_ID);
      category.run("cat-unused", "unused", DEVICE_STORE_ID);
      const product = db.prepare("INSERT INTO products (id, name, category_id, store_id) VALUES (?, ?, 'cat-used', ?)");
      for (const name of ["amoxil", "ampiclox", "augmentin"]) product.run(`p-${name}`, name, DEVICE_STORE_ID);
    });
    const card = page.locator("[data-slot=category-card]", { hasText: "ANTIBIOTICS" });
    await card.getByText("3 products").waitFor();
    await expectNoSeriousA11yViolationsInBothModes(page, "category settings");

    await page.getByRole("button", { name: "Delete UNUSED" }).click();
    await page.locator("[data-slot=category-card]", { hasText: "UNUSED" }).waitFor({ state: "detached" });

    await page.getByRole("button", { name: "Delete ANTIBIOTICS" }).click();
    const confirm = page.getByRole("dialog", { name: "Delete category?" });
    await confirm
      .getByText(`3 products still use "ANTIBIOTICS". Deleting it won't remove or reassign those products, they'll show as Uncategorized until you give them a new category.`)
      .waitFor();
    await confirm.getByRole("button", { name: "Delete anyway" }).click();
    await page.getByText("No categories yet").waitFor();
    await expectStored(page, "SELECT name, _deleted FROM categories ORDER BY name", [
      { name: "antibiotics", _deleted: 1 },
      { name: "unused", _deleted: 1 },
    ]);

    await page.getByRole("button", { name: "New category" }).click();
    const dialog = page.getByRole("dialog", { name: "New Category" });
    await dialog.getByLabel("Category name").fill("antibio");
    await page.getByRole("option", { name: "Antibiotics" }).waitFor();
    await expectNoSeriousA11yViolationsInBothModes(page, "new category dialog with suggestions");
    await dialog.getByLabel("Category name").press("ArrowDown");
    await dialog.getByLabel("Category name").press("Enter");
    await dialog.waitFor({ state: "detached" });
    await page.locator("[data-slot=category-card]", { hasText: "ANTIBIOTICS" }).getByText("0 products").waitFor();
    await done(page);
  });

  it("keeps the store's own units: a built-in name changes nothing, unreadable text counts as none", async () => {
    const page = await openAs("manager", "/settings/product-units", (db) => db.exec("UPDATE stores SET custom_units = 'not json'"));
    await page.getByText("No custom units added yet").waitFor();
    await expectNoSeriousA11yViolationsInBothModes(page, "unit settings");

    await page.getByRole("button", { name: "Add Unit", exact: true }).click();
    await page.getByLabel("Unit name").fill("tablet");
    await page.getByLabel("Unit name").press("Enter");
    await page.getByLabel("Unit name").waitFor({ state: "detached" });
    await expectStored(page, "SELECT custom_units FROM stores", [{ custom_units: "not json" }]);

    await page.getByRole("button", { name: "Add a custom unit" }).click();
    await page.getByLabel("Unit name").fill("Jerrycan ");
    await expectNoSeriousA11yViolationsInBothModes(page, "unit input open");
    await page.getByRole("button", { name: "Save" }).click();
    await page.getByRole("button", { name: "Remove Jerrycan" }).waitFor();
    await expectStored(page, "SELECT custom_units FROM stores", [{ custom_units: '["Jerrycan"]' }]);
    await expectNoSeriousA11yViolationsInBothModes(page, "unit settings with a store unit");

    await page.getByRole("button", { name: "Remove Jerrycan" }).click();
    await page.getByText("No custom units added yet").waitFor();
    await expectStored(page, "SELECT custom_units FROM stores", [{ custom_units: "[]" }]);
    await done(page);
  });
});
