// The purchase-order editor at /procurement/new, signed in by PIN: the payment each type starts
// with and what a save stores, merged and restored lines, an immediate draft's new selling price
// applied at once and its receipt later, "Receive & Save" with its confirmation, and a vendor and a
// product created from inside the editor.
import type Database from "better-sqlite3";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { expectNoSeriousA11yViolationsInBothModes } from "../lib/a11y";
import { useServedBrowser } from "../lib/served-browser";
import { DEVICE_STORE_ID, deviceImage, deviceUser, openSignedIn, storedRows } from "../lib/signed-in-device";

const ADMIN = deviceUser("admin");
const EDITED = "e0e0e0e0-0000-4000-8000-000000000009";

function seed(db: Database.Database) {
  const product = db.prepare("INSERT INTO products (id, name, units_per_bulk, base_unit, bulk_unit, selling_price, store_id) VALUES (?, ?, ?, ?, ?, ?, ?)");
  product.run("p-amox", "amoxicillin", 12, "Tablet", "Carton", 150, DEVICE_STORE_ID);
  product.run("p-gauze", "gauze roll", 12, "Roll", "Pack", 40, DEVICE_STORE_ID);
  product.run("p-meter", "glucometer", 1, "Piece", "Box", 9000, DEVICE_STORE_ID);
  const batch = db.prepare("INSERT INTO stock_batches (id, product_id, batch_number, quantity, cost_price, is_active, created_at, store_id) VALUES (?, ?, ?, ?, ?, 1, ?, ?)");
  batch.run("b-amox", "p-amox", "LOT-A", 30, 100, "2026-11-01T09:00:00.000Z", DEVICE_STORE_ID);
  batch.run("b-meter", "p-meter", "LOT-M", 2, 7500, "2026-11-01T09:00:00.000Z", DEVICE_STORE_ID);
  // A pending immediate purchase whose line still carries a selling price the product no longer has.
  db.prepare(
    `INSERT INTO purchase_orders (id, supplier_id, ordered_by, status, type, payment_status, amount_paid, total_amount, created_at, order_date, store_id, _deleted)
     VALUES ('${EDITED}', NULL, ?, 'pending', 'immediate', 'unpaid', 0, 1200, '2026-12-01T09:00:00.000Z', '2026-12-01T09:00:00.000Z', ?, 0)`,
  ).run(ADMIN.id, DEVICE_STORE_ID);
  db.prepare(
    `INSERT INTO purchase_order_items (id, po_id, product_id, bulk_quantity, units_per_bulk, unit_cost, subtotal, quantity_received, selling_price, created_at, store_id, _deleted)
     VALUES ('l-edit', '${EDITED}', 'p-amox', 1, 12, 1200, 1200, 0, 999, '2026-12-01T09:00:00.000Z', ?, 0)`,
  ).run(DEVICE_STORE_ID);
}

const served = useServedBrowser();
const database = deviceImage({ users: [ADMIN], seed });

async function toast(page: Page, text: string) {
  await page.locator("[data-sonner-toast]").filter({ hasText: text }).last().waitFor();
}

async function addItem(page: Page, name: RegExp) {
  const picker = page.getByRole("combobox", { name: "Search item by name, SKU or barcode" });
  await picker.click();
  await picker.fill(name.source.toLowerCase());
  await page.getByRole("option", { name }).first().click();
}

const lineNames = (page: Page) => page.locator("[data-slot=po-line] [data-slot=product-name]").allTextContents();

async function openEditor(width = 1280) {
  const opened = await openSignedIn(served, "/procurement/new", { user: ADMIN, database, viewport: { width, height: 900 } });
  await opened.page.getByRole("heading", { name: "Create Purchase Order", level: 2 }).waitFor();
  return opened;
}

describe("the purchase-order editor", () => {
  it("saves an immediate draft paid in full, its new selling price at once, and receives it later at the stored lot, expiry and cost", async () => {
    const { page, errors } = await openEditor();
    await page.getByText("Enter the order details to continue").waitFor();
    await expectNoSeriousA11yViolationsInBothModes(page, "order details step");
    await page.getByRole("button", { name: "Continue to Add Items" }).click();

    await addItem(page, /AMOXICILLIN/);
    await addItem(page, /AMOXICILLIN/);
    await toast(page, "Quantity increased for AMOXICILLIN");
    expect(await page.getByLabel("Quantity of amoxicillin").inputValue()).toBe("2");
    await addItem(page, /GAUZE ROLL/);
    await page.getByRole("button", { name: "Remove amoxicillin" }).click();
    await page.locator("[data-sonner-toast]").filter({ hasText: "AMOXICILLIN removed" }).getByRole("button", { name: "Undo" }).click();
    await expect.poll(() => lineNames(page)).toEqual(["amoxicillin", "gauze roll"]);
    await page.getByRole("button", { name: "Remove gauze roll" }).click();

    await page.getByLabel("New Cost of amoxicillin").fill("95.5");
    await page.getByLabel("Lot/Batch of amoxicillin").fill("AMX-7");
    await page.getByLabel("Expiry of amoxicillin").fill("01062030");
    await page.getByRole("button", { name: /Sell Price of amoxicillin/ }).click();
    await page.getByLabel("Sell Price", { exact: true }).fill("1500");
    await page.getByText("Margin: 93.63%").waitFor();
    await page.keyboard.press("Escape");
    await expectNoSeriousA11yViolationsInBothModes(page, "order lines");
    await page.getByRole("button", { name: "Save as Draft" }).click();
    await toast(page, "Selling price updated for 1 item");
    await toast(page, "Purchase order saved as draft");
    await page.waitForURL((url) => url.pathname === "/procurement" && url.search === "");

    expect(await storedRows(page, "SELECT selling_price FROM products WHERE id = 'p-amox'")).toEqual([{ selling_price: 1500 }]);
    const [order] = await storedRows<{ id: string; status: string; type: string; payment_status: string; amount_paid: number; total_amount: number }>(
      page,
      `SELECT id, status, type, payment_status, amount_paid, total_amount FROM purchase_orders WHERE id <> '${EDITED}'`,
    );
    expect(order).toMatchObject({ status: "pending", type: "immediate", payment_status: "paid", amount_paid: 2292, total_amount: 2292 });

    const panel = page.locator("[data-slot=order-detail-panel]");
    await panel.getByRole("button", { name: "Receive Goods" }).click();
    expect(await page.getByLabel("Batch # of amoxicillin").inputValue()).toBe("AMX-7");
    expect(await page.getByLabel("Cost / Base Unit of amoxicillin").inputValue()).toBe("95.5");
    await page.getByRole("button", { name: "Confirm & Receive" }).click();
    await toast(page, "Order received and stock updated!");
    const received = await storedRows(page, "SELECT batch_number, expiry_date, cost_price, quantity FROM stock_batches WHERE batch_number = 'AMX-7'");
    expect(received).toEqual([{ batch_number: "AMX-7", expiry_date: "2030-06-01", cost_price: 95.5, quantity: 24 }]);
    expect(await storedRows(page, "SELECT selling_price FROM products WHERE id = 'p-amox'")).toEqual([{ selling_price: 1500 }]);
    expect(errors).toEqual([]);
  });

  it("receives a purchase at once after its confirmation, in amber when a line costs nothing", async () => {
    const { page, errors } = await openEditor();
    await page.getByRole("button", { name: "Continue to Add Items" }).click();
    await addItem(page, /GAUZE ROLL/);
    await page.getByLabel("Quantity of gauze roll").fill("2");
    await page.getByRole("button", { name: "Receive & Save" }).click();
    const confirm = page.getByRole("dialog", { name: "Receive this purchase now?" });
    expect(await confirm.innerText()).toContain("24 units of GAUZE ROLL, worth ₦0, will be added to your stock right away.");
    expect(await confirm.innerText()).toContain("No selling price will change.");
    expect(await confirm.innerText()).toContain("Zero Cost Price (₦0): GAUZE ROLL");
    const receive = confirm.getByRole("button", { name: "Receive with ₦0 Cost" });
    expect(await receive.getAttribute("data-warned")).toBe("true");
    await expectNoSeriousA11yViolationsInBothModes(page, "receive confirmation");
    await confirm.getByRole("button", { name: "Go Back & Edit Prices" }).click();

    await addItem(page, /AMOXICILLIN/);
    await page.getByRole("button", { name: "Remove gauze roll" }).click();
    await page.getByLabel("Quantity of amoxicillin").fill("2");
    await page.getByRole("button", { name: "Receive & Save" }).click();
    expect(await confirm.innerText()).toContain("24 units of AMOXICILLIN, worth ₦2,400, will be added to your stock right away.");
    await confirm.getByRole("button", { name: "Receive Purchase" }).click();
    await toast(page, "Purchase received");
    const [order] = await storedRows<{ id: string; status: string; payment_status: string; amount_paid: number }>(page, `SELECT id, status, payment_status, amount_paid FROM purchase_orders WHERE id <> '${EDITED}'`);
    expect(order).toMatchObject({ status: "received", payment_status: "paid", amount_paid: 2400 });
    await page.locator("[data-slot=order-detail-panel]").getByRole("heading", { name: `PO-${order.id.split("-")[0].toUpperCase()}` }).waitFor();
    expect(await storedRows(page, "SELECT SUM(quantity) AS stock FROM stock_batches WHERE product_id = 'p-amox'")).toEqual([{ stock: 54 }]);
    expect(errors).toEqual([]);
  });

  it("saves an order switched to a purchase order on credit, and a partial payment capped at the total, on a phone", async () => {
    const { page, errors } = await openEditor(400);
    await page.getByRole("tab", { name: "Purchase Order" }).click();
    await page.getByText("Records the order only. Stock and pricing are entered later, when you receive it.").waitFor();
    expect(await page.getByRole("combobox", { name: "Payment Status" }).innerText()).toBe("Unpaid (Full Credit)");
    await page.getByRole("button", { name: "Continue to Add Items" }).click();
    await addItem(page, /GLUCOMETER/);
    await page.getByRole("button", { name: "Edit order details" }).click();
    const dialog = page.getByRole("dialog", { name: "Order Details" });
    await dialog.getByRole("combobox", { name: "Payment Status" }).click();
    await page.getByRole("option", { name: "Partial Payment" }).click();
    await dialog.getByLabel("Amount Paid (Initial Payment)").fill("9000");
    await dialog.getByText("Above the order total — this will be capped at ₦7,500 when you save.").waitFor();
    await expectNoSeriousA11yViolationsInBothModes(page, "order details dialog on a phone");
    await dialog.getByRole("button", { name: "Done" }).click();
    await page.getByRole("button", { name: "Save as Draft" }).click();
    await toast(page, "Purchase order saved as draft");
    await expect
      .poll(() => storedRows(page, `SELECT type, payment_status, amount_paid, total_amount FROM purchase_orders WHERE id <> '${EDITED}'`))
      .toEqual([{ type: "standard", payment_status: "partial", amount_paid: 7500, total_amount: 7500 }]);
    expect(errors).toEqual([]);
  });

  it("creates a vendor and a product from inside the editor, each chosen for the order at once", async () => {
    const { page, errors } = await openEditor();
    await page.getByRole("tab", { name: "Purchase Order" }).click();
    await page.getByRole("combobox", { name: "Select Vendor" }).click();
    await page.getByRole("option", { name: "Create Supplier" }).click();
    const vendorForm = page.getByRole("dialog", { name: "Add New Supplier" });
    await vendorForm.getByLabel("Supplier Name *").fill("Fidson Depot");
    await vendorForm.getByRole("button", { name: "Add Supplier" }).click();
    await toast(page, "Fidson Depot added to vendors");
    await vendorForm.waitFor({ state: "detached" });
    await expect.poll(() => page.getByRole("combobox", { name: "Select Vendor" }).inputValue()).toBe("Fidson Depot");

    await page.getByRole("button", { name: "Continue to Add Items" }).click();
    const picker = page.getByRole("combobox", { name: "Search item by name, SKU or barcode" });
    await picker.click();
    await picker.fill("zinc tablets");
    await page.getByRole("option", { name: "Create “zinc tablets” as new product" }).click();
    const productForm = page.getByRole("dialog", { name: "Add New Product" });
    expect(await productForm.getByLabel("Product Name *").inputValue()).toBe("zinc tablets");
    await productForm.getByLabel(/Selling Price/).fill("300");
    await productForm.getByLabel(/Reorder Level/).fill("4");
    await productForm.getByRole("button", { name: "Add Product" }).click();
    await toast(page, "ZINC TABLETS added to catalog");
    await expect.poll(() => lineNames(page)).toEqual(["zinc tablets"]);

    await page.getByRole("button", { name: "Save as Draft" }).click();
    await toast(page, "Purchase order saved as draft");
    await expect
      .poll(() =>
        storedRows(
          page,
          `SELECT s.name AS vendor, p.name AS product, p.selling_price FROM purchase_orders o JOIN suppliers s ON s.id = o.supplier_id
             JOIN purchase_order_items i ON i.po_id = o.id JOIN products p ON p.id = i.product_id WHERE o.id <> '${EDITED}'`,
        ),
      )
      .toEqual([{ vendor: "Fidson Depot", product: "zinc tablets", selling_price: 300 }]);
    expect(errors).toEqual([]);
  });

  it("edits a pending immediate purchase at the products' current prices, repricing nothing left untouched", async () => {
    const { page, errors } = await openSignedIn(served, `/procurement/edit?id=${EDITED}`, { user: ADMIN, database });
    await page.getByRole("heading", { name: "Edit Purchase Order", level: 2 }).waitFor();
    await page.getByText("Modify draft or sent purchase order · PO-E0E0E0E0 · 1 items").waitFor();
    await page.getByRole("button", { name: /Sell Price of amoxicillin/ }).click();
    expect(await page.getByLabel("Sell Price", { exact: true }).inputValue()).toBe("150");
    await page.keyboard.press("Escape");
    await page.getByLabel("Quantity of amoxicillin").fill("3");
    await expect.poll(() => page.locator("[data-slot=po-estimated-total]").innerText()).toBe("₦3,600");
    await page.getByRole("button", { name: "Save Purchase Order" }).click();
    await toast(page, "Purchase Order updated successfully");
    await page.waitForURL((url) => url.pathname === "/procurement" && url.search === "");
    expect(await storedRows(page, "SELECT bulk_quantity, selling_price FROM purchase_order_items WHERE po_id = ? AND _deleted = 0", [EDITED])).toEqual([
      { bulk_quantity: 3, selling_price: 150 },
    ]);
    expect(await storedRows(page, "SELECT total_amount FROM purchase_orders WHERE id = ?", [EDITED])).toEqual([{ total_amount: 3600 }]);
    expect(await storedRows(page, "SELECT selling_price FROM products WHERE id = 'p-amox'")).toEqual([{ selling_price: 150 }]);
    expect(errors).toEqual([]);
  });

  it("leaves the edit page of an order that is not there for the orders list", async () => {
    const { page, errors } = await openSignedIn(served, "/procurement/edit?id=0f0f0f0f-0000-4000-8000-00000000dead", { user: ADMIN, database });
    await toast(page, "Purchase order not found");
    await page.waitForURL((url) => url.pathname === "/procurement");
    expect(errors).toEqual([]);
  });
});
