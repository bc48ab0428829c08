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

/** A product with one batch of `units`, stocked as receiving stocks it (an inbound movement beside it). */
function stockedProduct(db: Database.Database, id: string, name: string, units: number, batch: { number?: string; cost?: number; expiry?: string | null } = {}) {
  db.prepare("INSERT INTO products (id, name, selling_price, reorder_level, base_unit, store_id, created_at) VALUES (?, ?, 500, 2, 'Tablet', 'store-1', '2026-12-01T08:00:00Z')").run(id, name);
  db.prepare("INSERT INTO stock_batches (id, product_id, batch_number, quantity, cost_price, expiry_date, is_active, store_id, created_at) VALUES (?, ?, ?, ?, ?, ?, 1, 'store-1', '2026-12-01T08:00:00Z')").run(
    `b-${id}`,
    id,
    batch.number ?? `LOT-${id}`,
    units,
    batch.cost ?? 10,
    batch.expiry ?? null,
  );
  db.prepare(
    "INSERT INTO stock_movements (id, stock_batch_id, product_id, movement_type, quantity, unit_cost, reference_type, store_id, created_at) VALUES (?, ?, ?, 'purchase', ?, ?, 'purchase_order', 'store-1', '2026-12-01T08:00:00Z')",
  ).run(`m-${id}`, `b-${id}`, id, units, batch.cost ?? 10);
}

describe("catalog rows, the overview and the product detail", () => {
  it("saves nothing for an unchanged inline stock edit, and records a count for a changed one", async () => {
    const page = await signIn(MANAGER, "/inventory/catalog", (db) => stockedProduct(db, "p-amox", "amoxil", 12));
    const row = page.locator("[data-slot=catalog-row]", { hasText: "AMOXIL" });
    await row.getByText("12 Tablets").waitFor();
    await expectNoSeriousA11yViolationsInBothModes(page, "catalog rows");

    const editStock = async (value: string) => {
      await row.hover();
      await row.getByRole("button", { name: "Edit stock of AMOXIL" }).click();
      const field = row.getByRole("textbox", { name: "Edit stock of AMOXIL" });
      await field.fill(value);
      await field.press("Enter");
      await field.waitFor({ state: "detached" });
    };
    await editStock("12");
    // Give a write the time to be saved before concluding there was none: a later write shows up first.
    await editStock("10");
    await row.getByText("10 Tablets").waitFor();
    await expect.poll(() => saved(page, "SELECT expected_quantity, actual_quantity, notes FROM stock_audits")).toEqual([
      { expected_quantity: 12, actual_quantity: 10, notes: "Quick edit from catalog" },
    ]);
    expect(await saved(page, "SELECT COUNT(*) AS n FROM stock_movements WHERE reason = 'Quick edit from catalog' AND quantity = -2")).toEqual([{ n: 1 }]);
    await page.context().close();
  });

  it("lists 5 of 7 entries that need attention", async () => {
    const page = await signIn(MANAGER, "/inventory/overview", (db) => {
      for (let n = 1; n <= 7; n++) stockedProduct(db, `p-${n}`, `short ${n}`, n === 1 ? 0 : 1);
    });
    const panel = page.locator("[data-slot=needs-attention]");
    await panel.getByText("(5 of 7)").waitFor();
    expect(await panel.locator("[data-slot=attention-entry]").count()).toBe(5);
    await panel.getByText("Out of stock · Missing out on sales").waitFor();
    await expectNoSeriousA11yViolationsInBothModes(page, "inventory overview");
    await page.context().close();
  });

  it("corrects a batch cost after review and shows it in the history; a product with stock cannot be deleted", async () => {
    const page = await signIn(MANAGER, "/inventory/catalog", (db) => stockedProduct(db, "p-para", "paracetamol", 30, { number: "PC-77", cost: 12.35 }));
    await page.locator("[data-slot=catalog-row]", { hasText: "PARACETAMOL" }).click();
    const panel = page.locator("[data-slot=product-detail]");
    await panel.getByText("Never Audited", { exact: true }).waitFor();
    await expectNoSeriousA11yViolationsInBothModes(page, "product details");

    await panel.getByRole("tab", { name: "Batches" }).click();
    await panel.getByText("Sell first (FEFO)", { exact: false }).waitFor();
    await panel.getByRole("button", { name: "Edit cost price" }).click();
    const dialog = page.getByRole("dialog", { name: "Edit cost price · Batch #PC-77" });
    await dialog.getByLabel(/New cost price/).fill("12.351");
    expect(await dialog.getByRole("button", { name: "Review change" }).isDisabled()).toBe(true);
    await dialog.getByLabel(/New cost price/).fill("13");
    await dialog.getByRole("button", { name: "Review change" }).click();
    await dialog.getByText("Stock value of the 30 units left changes from ₦370.5 to ₦390.").waitFor();
    await page.mouse.move(0, 0);
    await expectNoSeriousA11yViolationsInBothModes(page, "batch cost review");
    await dialog.getByRole("button", { name: "Confirm change" }).click();
    await page.getByText("Cost price updated for batch PC-77").waitFor();
    await expect
      .poll(async () => (await saved<{ details: string }>(page, "SELECT details FROM audit_logs WHERE action = 'BATCH_COST_CORRECTED'")).map((row) => JSON.parse(row.details).previous_cost_price))
      .toEqual([12.35]);

    await panel.getByRole("tab", { name: "History" }).click();
    await panel.getByText("Batch Cost Corrected").waitFor();
    await panel.getByText("Batch #PC-77: cost price ₦12.35 → ₦13.").waitFor();

    await panel.getByRole("button", { name: "Product actions" }).click();
    await page.getByRole("menuitem", { name: "Delete Product" }).click();
    const refusal = page.getByRole("dialog", { name: "Can't Delete Product" });
    await refusal.getByText("PARACETAMOL still has 30 in stock.", { exact: false }).waitFor();
    expect(await refusal.getByRole("button").allTextContents()).toEqual(["OK"]);
    await page.mouse.move(0, 0);
    await expectNoSeriousA11yViolationsInBothModes(page, "delete refusal");
    await page.context().close();
  });
});

describe("the workspace for a cashier and on a narrow screen", () => {
  it("shows a cashier their own sales, and View all lists the low stock on a phone-sized screen", async () => {
    const page = await signIn(CASHIER, "/inventory/overview", (db) => {
      stockedProduct(db, "p-low", "zinc tablets", 1);
      stockedProduct(db, "p-plenty", "vitamin c", 80);
    });
    await page.getByText("My sales today").waitFor();
    await page.getByText("Net of refunds").waitFor();
    expect(await page.getByText("Total stock value").count()).toBe(0);

    await page.setViewportSize({ width: 420, height: 860 });
    await page.getByRole("link", { name: "View all" }).click();
    await page.waitForURL(url("/inventory/catalog?status=low_stock"));
    await page.locator("[data-slot=catalog-row]", { hasText: "ZINC TABLETS" }).waitFor();
    expect(await page.locator("[data-slot=catalog-row]").count()).toBe(1);
    await page.getByText("Low Stock", { exact: true }).waitFor();
    // A cashier may see quantities but not change them: no pencils.
    expect(await page.getByRole("button", { name: /^Edit / }).count()).toBe(0);
    await expectNoSeriousA11yViolationsInBothModes(page, "catalog on a narrow screen");
    await page.context().close();
  });
});
