import Database from "better-sqlite3";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { SCHEMA_SQL } from "../../frontend/data/schema";
import { expectNoSeriousA11yViolationsInBothModes } from "../lib/a11y";
import { readKeyval, writeKeyval } from "../lib/keyval-store";
import { useServedBrowser } from "../lib/served-browser";

const MANAGER = { id: "u-manager", first_name: "Ngozi", last_name: "Eze", username: "ngozi", role: "manager", store_id: "store-1" };
const CASHIER = { id: "u-cashier", first_name: "Ada", last_name: "Obi", username: "ada", role: "sales_staff", store_id: "store-1" };
type User = typeof MANAGER;

/** A pharmacy device with a manager and a cashier (PIN 1234 each); `seed` adds rows. */
function deviceImage(seed?: (db: Database.Database) => void): number[] {
  const db = new Database(":memory:");
  db.exec(SCHEMA_SQL);
  db.prepare(
    "INSERT INTO stores (id, name, store_type, is_initialized, permission_groups_seeded_at, permission_catalog_version) VALUES ('store-1', 'Lagos Main', 'pharmacy', 1, '2026-01-01T00:00:00Z', 3)",
  ).run();
  const addUser = db.prepare("INSERT INTO users (id, first_name, last_name, username, pin, role, store_id, is_active) VALUES (?, ?, ?, ?, '1234', ?, 'store-1', 1)");
  for (const user of [MANAGER, CASHIER]) addUser.run(user.id, user.first_name, user.last_name, user.username, user.role);
  seed?.(db);
  const bytes = Array.from(db.serialize());
  db.close();
  return bytes;
}

const served = useServedBrowser();
const url = (path: string) => `${served.url}${path}`;

/** Opens `path` as a fresh session of `user` does: locked on their PIN, which signs them in. */
async function signIn(user: User, path: string, database = deviceImage()): Promise<Page> {
  const page = await (await served.browser.newContext({ viewport: { width: 1280, height: 900 }, timezoneId: "Africa/Lagos" })).newPage();
  await page.goto(url("/404.html"));
  await writeKeyval(page, "kelvora_db", database);
  await page.evaluate(
    ({ saved, tiles }) => {
      localStorage.setItem("kelvo_user", saved);
      localStorage.setItem("kelvo_recent_users", tiles);
    },
    { saved: JSON.stringify(user), tiles: JSON.stringify([{ ...user, last_login: "2026-12-01T08:00:00.000Z" }]) },
  );
  await page.goto(url(path));
  await page.getByText("Enter your PIN to unlock").waitFor();
  await page.getByRole("textbox", { name: "PIN" }).pressSequentially("1234");
  await page.locator("[data-slot=lock-overlay]").waitFor({ state: "detached" });
  return page;
}

/** Rows of the database image the page last saved. */
async function saved<T>(page: Page, sql: string): Promise<T[]> {
  const image = await readKeyval(page, "kelvora_db");
  if (!Array.isArray(image)) return [];
  const db = new Database(Buffer.from(image));
  try {
    return db.prepare(sql).all() as T[];
  } finally {
    db.close();
  }
}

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
