import Database from "better-sqlite3";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { expectNoSeriousA11yViolationsInBothModes } from "../lib/a11y";
import { readKeyval } from "../lib/keyval-store";
import { useServedBrowser } from "../lib/served-browser";
import { keys, typeTimed } from "../lib/timed-keys";
import { DEVICE_STORE_ID, deviceImage, deviceUser, openSignedIn, type DeviceUser } from "../lib/signed-in-device";

const MANAGER = deviceUser("manager");
const CASHIER = deviceUser("sales_staff");
const NOW = "2026-12-01T09:00:00.000Z";

/** Paracetamol at 120 (it was 100 when the seeded sale was held), 20 on the shelf; a loyal customer. */
function seed(db: Database.Database) {
  db.prepare("UPDATE stores SET vat_percentage = 0, loyalty_program_enabled = 1 WHERE id = ?").run(DEVICE_STORE_ID);
  const product = db.prepare("INSERT INTO products (id, name, strength, selling_price, barcode, store_id) VALUES (?, ?, ?, ?, ?, ?)");
  const batch = db.prepare(
    "INSERT INTO stock_batches (id, product_id, batch_number, quantity, cost_price, is_active, store_id, created_at) VALUES (?, ?, ?, ?, 60, 1, ?, ?)",
  );
  product.run("p-para", "paracetamol", "500mg", 120, "5012345678900", DEVICE_STORE_ID);
  batch.run("b-para", "p-para", "LOT-1", 20, DEVICE_STORE_ID, NOW);
  product.run("p-ibu", "ibuprofen", "200mg", 200, "400500", DEVICE_STORE_ID);
  batch.run("b-ibu", "p-ibu", "LOT-2", 8, DEVICE_STORE_ID, NOW);
  db.prepare("INSERT INTO customers (id, first_name, last_name, phone, loyalty_points, store_id, is_active) VALUES ('c-bola', 'Bola', 'Ade', '0803', 400, ?, 1)").run(
    DEVICE_STORE_ID,
  );
  db.prepare(
    "INSERT INTO loyalty_redemption_options (id, label, points_cost, discount_value, is_active, sort_order, store_id) VALUES ('r-1', 'Small treat', 200, 50, 1, 1, ?)",
  ).run(DEVICE_STORE_ID);
  // Yesterday's sale of 4 paracetamol at 250 (subtotal 1000, discount 100, VAT 67.5), from LOT-1.
  db.prepare(
    `INSERT INTO sales (id, transaction_number, subtotal, discount_total, discount_amount, tax_amount, total_amount, amount_paid, payment_method,
       payment_status, payment_details, transaction_date, created_at, store_id, _deleted)
     VALUES ('s-ret', 'TXN-RETURNS0001', 1000, 100, 100, 67.5, 967.5, 967.5, 'cash', 'completed', '{"splits":[]}', ?, ?, ?, 0)`,
  ).run("2026-11-30T12:00:00.000Z", "2026-11-30T12:00:00.000Z", DEVICE_STORE_ID);
  db.prepare(
    "INSERT INTO sale_items (id, sale_id, product_id, stock_batch_id, quantity, unit_price, list_price, cost_price, total_price, store_id, created_at, _deleted) VALUES ('si-ret', 's-ret', 'p-para', 'b-para', 4, 250, 250, 60, 1000, ?, ?, 0)",
  ).run(DEVICE_STORE_ID, "2026-11-30T12:00:00.000Z");
  db.prepare(
    "INSERT INTO sale_item_batches (id, sale_item_id, stock_batch_id, quantity, store_id, created_at, _deleted) VALUES ('sib-ret', 'si-ret', 'b-para', 4, ?, ?, 0)",
  ).run(DEVICE_STORE_ID, "2026-11-30T12:00:00.000Z");
  // A prescription of two paracetamol 500mg and a medication the store does not stock.
  db.prepare("INSERT INTO prescriptions (id, prescription_number, patient_name, status, store_id, _deleted) VALUES ('rx-1', 'RX-2026-001', 'Ada', 'ready', ?, 0)").run(DEVICE_STORE_ID);
  const rxItem = db.prepare("INSERT INTO prescription_items (id, prescription_id, product_name, strength, quantity, store_id, _deleted) VALUES (?, 'rx-1', ?, ?, ?, ?, 0)");
  rxItem.run("rxi-1", "paracetamol", "500mg", 2, DEVICE_STORE_ID);
  rxItem.run("rxi-2", "paracetamol", "1g", 1, DEVICE_STORE_ID);
  const held = db.prepare(
    "INSERT INTO held_transactions (id, customer_name, items_json, total_amount, discount, discount_type, is_reseller_sale, store_id, created_at, _deleted) VALUES (?, ?, ?, ?, 0, 'fixed', 0, ?, ?, 0)",
  );
  const line = (id: string, name: string, price: number) => ({ id, name, unit_price: price, original_unit_price: price, cost_price: 60, quantity: 1, subtotal: price, stock: 20 });
  held.run("h-old-price", "Walk-in Customer", JSON.stringify([line("p-para", "paracetamol", 100)]), 100, DEVICE_STORE_ID, "2026-11-30T10:00:00.000Z");
  held.run(
    "h-deleted",
    "Walk-in Customer",
    JSON.stringify([line("p-para", "paracetamol", 120), line("p-gone", "withdrawn syrup", 300)]),
    420,
    DEVICE_STORE_ID,
    "2026-11-30T11:00:00.000Z",
  );
}

const served = useServedBrowser();
const database = deviceImage({ users: [MANAGER, CASHIER], seed });

/** A saved cart with `quantity` paracetamol, as the till keeps it in local storage. */
const savedCart = (quantity: number) =>
  JSON.stringify({
    state: {
      cart: [{ id: "p-para", name: "paracetamol", strength: "500mg", unit_price: 120, original_unit_price: 120, cost_price: 60, stock: 20, quantity, subtotal: 120 * quantity }],
      discount: 0,
      discountType: "fixed",
      redeemedOption: null,
      isResellerSale: false,
      markupType: null,
    },
    version: 0,
  });

async function openTill(user: DeviceUser, path = "/pos", cartQuantity = 0, viewport = { width: 1366, height: 900 }): Promise<Page> {
  const local = cartQuantity > 0 ? { "pos-cart-storage": savedCart(cartQuantity) } : {};
  const { page } = await openSignedIn(served, path, { user, database, storage: local, viewport });
  await page.locator("[data-slot=pos-system]").waitFor();
  return page;
}

/** Rows of the page's database as it stands in IndexedDB. */
async function rows(page: Page, sql: string): Promise<unknown[]> {
  const db = new Database(Buffer.from((await readKeyval(page, "kelvora_db")) as number[]));
  const result = db.prepare(sql).all();
  db.close();
  return result;
}

/** The accessibility check with the pointer moved off the button it last pressed, so no hover colour is judged. */
async function expectAccessible(page: Page, label: string): Promise<void> {
  await page.mouse.move(0, 0);
  await expectNoSeriousA11yViolationsInBothModes(page, label);
}

const cartColumn = (page: Page) => page.locator("[data-slot=pos-cart-column]");
const total = (page: Page) => cartColumn(page).locator("[data-slot=cart-total]").textContent();

describe("the checkout screen", () => {
  it("adds a tile and a scanned code, adds a customer, clamps a percentage discount and charges the cart in cash", async () => {
    const page = await openTill(MANAGER, "/pos");
    await expect.poll(() => page.evaluate(() => document.activeElement?.getAttribute("placeholder"))).toBe("Search products or SKU");
    await page.locator("[data-product-id=p-para]").first().click();
    await typeTimed(await page.context().newCDPSession(page), [...keys([..."400500"], 20), { key: "Enter", gap: 20 }]);
    await page.getByText("Scanned: IBUPROFEN").waitFor();
    await expect.poll(() => cartColumn(page).locator("[data-slot=cart-line]").evaluateAll((lines) => lines.map((line) => line.getAttribute("data-line-id")))).toEqual([
      "p-para",
      "p-ibu",
    ]);
    await cartColumn(page).getByRole("button", { name: "Increase quantity" }).first().click();
    await expect.poll(() => total(page)).toBe("₦440");
    await expectAccessible(page, "checkout screen with a cart");

    await cartColumn(page).getByRole("button", { name: /Walk-in customer/ }).click();
    const picker = page.getByRole("dialog", { name: "Select customer" });
    await picker.getByRole("button", { name: "Add new customer" }).click();
    await picker.getByRole("button", { name: "Save & select" }).click();
    await picker.getByText("First name is required").waitFor();
    await expectAccessible(page, "customer picker with the new-customer form");
    await picker.getByLabel("First name", { exact: true }).fill("  Ada ");
    await picker.getByLabel("Phone number", { exact: true }).fill("0801");
    await picker.getByRole("button", { name: "Save & select" }).click();
    await page.getByText("Customer created successfully").waitFor();
    await cartColumn(page).getByRole("button", { name: "Clear selected customer Ada" }).waitFor();
    await expect.poll(() => rows(page, "SELECT first_name, last_name, phone, loyalty_points FROM customers WHERE first_name = 'Ada'")).toEqual([
      { first_name: "Ada", last_name: "", phone: "0801", loyalty_points: 0 },
    ]);

    await cartColumn(page).getByRole("button", { name: "+ Add discount" }).click();
    await cartColumn(page).getByRole("combobox", { name: "Discount type" }).click();
    await page.getByRole("option", { name: "%" }).click();
    await cartColumn(page).getByLabel("Discount", { exact: true }).fill("150");
    await expect.poll(() => cartColumn(page).getByLabel("Discount", { exact: true }).inputValue()).toBe("100");
    await expect.poll(() => total(page)).toBe("₦0");
    await cartColumn(page).getByRole("button", { name: "Remove discount" }).click();
    await expect.poll(() => total(page)).toBe("₦440");

    await cartColumn(page).getByRole("button", { name: /^Charge/ }).click();
    const payment = page.getByRole("dialog", { name: "Payment" });
    await expect.poll(() => payment.getByLabel("Amount Paid (Cash)").inputValue()).toBe("440");
    await payment.getByRole("button", { name: "Process Payment" }).click();
    await page.getByText("Transaction completed successfully!").waitFor();
    const receipt = page.getByRole("dialog", { name: "Sale Completed" });
    await receipt.locator("[data-slot=receipt]").getByText("Receipt no:").waitFor();
    expect(await receipt.locator("[data-slot=receipt]").textContent()).toContain("Total:₦440");
    await receipt.locator("[data-slot=dialog-footer]").getByRole("button", { name: "Close" }).click();
    await receipt.waitFor({ state: "detached" });
    await expect.poll(() => rows(page, "SELECT total_amount, payment_method, payment_status, customer_id IS NOT NULL AS has_customer FROM sales WHERE id <> 's-ret'")).toEqual([
      { total_amount: 440, payment_method: "cash", payment_status: "completed", has_customer: 1 },
    ]);
    await expect.poll(() => rows(page, "SELECT id, quantity FROM stock_batches ORDER BY id")).toEqual([
      { id: "b-ibu", quantity: 7 },
      { id: "b-para", quantity: 18 },
    ]);
    await cartColumn(page).getByText("Cart is empty").waitFor();
    await cartColumn(page).getByRole("button", { name: /Walk-in customer/ }).waitFor();
  });

  it("drops an applied reward when the customer is cleared", async () => {
    const page = await openTill(MANAGER, "/pos", 2);
    await cartColumn(page).getByRole("button", { name: /Walk-in customer/ }).click();
    await page.getByRole("dialog", { name: "Select customer" }).getByRole("button", { name: /Bola Ade/ }).click();
    await cartColumn(page).getByRole("button", { name: "Redeem Reward" }).click();
    await page.getByText("Bola has 400 pts").waitFor();
    await page.getByRole("button", { name: /Small treat/ }).click();
    await cartColumn(page).getByText("Redeeming: Small treat (200 pts)").waitFor();
    await expect.poll(() => total(page)).toBe("₦190");

    await cartColumn(page).getByRole("button", { name: "Clear selected customer Bola Ade" }).click();
    await expect.poll(() => total(page)).toBe("₦240");
    expect(await cartColumn(page).getByText(/Redeeming:/).count()).toBe(0);
  });

  it("holds a cart for Ada, and recalls held sales at today's prices without the lines that are gone", async () => {
    const page = await openTill(MANAGER, "/pos", 1);
    await cartColumn(page).getByRole("button", { name: /Walk-in customer/ }).click();
    const picker = page.getByRole("dialog", { name: "Select customer" });
    await picker.getByRole("button", { name: "Add new customer" }).click();
    await picker.getByLabel("First name", { exact: true }).fill("Ada");
    await picker.getByRole("button", { name: "Save & select" }).click();
    await cartColumn(page).getByRole("button", { name: "Clear selected customer Ada" }).waitFor();
    await cartColumn(page).getByRole("button", { name: "Hold" }).click();
    await page.getByText("Transaction held successfully").waitFor();
    await cartColumn(page).getByText("Cart is empty").waitFor();
    await expect.poll(() => rows(page, "SELECT customer_name, total_amount FROM held_transactions WHERE customer_id IS NOT NULL")).toEqual([
      { customer_name: "Ada", total_amount: 120 },
    ]);
    await page.getByRole("button", { name: "Held transactions, 3 held" }).waitFor();

    await page.getByRole("button", { name: "Held transactions, 3 held" }).click();
    const dialog = page.getByRole("dialog", { name: "Held Transactions" });
    expect(await dialog.locator("[data-slot=held-transaction]").evaluateAll((cards) => cards.map((card) => card.getAttribute("aria-label")))).toEqual([
      "Ada",
      "Walk-in Customer",
      "Walk-in Customer",
    ]);
    await dialog.getByRole("button", { name: "Expand line items" }).first().click();
    await dialog.getByText("Line Items (1)").waitFor();
    await expectAccessible(page, "held-sales dialog");

    const oldPrice = dialog.locator("[data-slot=held-transaction]").nth(2);
    await oldPrice.getByRole("button", { name: "Recall" }).click();
    await page.getByText("Transaction recalled").waitFor();
    await page.getByText("Some product prices have changed since this sale was held and were updated to current pricing.").waitFor();
    await expect.poll(() => total(page)).toBe("₦120");

    await page.getByRole("button", { name: "Held transactions, 2 held" }).click();
    await dialog.locator("[data-slot=held-transaction]").nth(1).getByRole("button", { name: "Recall" }).click();
    const confirm = page.getByRole("dialog", { name: "Recall this held sale?" });
    await confirm.getByText("Your current cart has 1 item(s) that will be discarded.").waitFor();
    await confirm.getByRole("button", { name: "Recall Sale" }).click();
    await page.getByText("1 item(s) from this held sale are no longer available and were not restored.").waitFor();
    await expect.poll(() => rows(page, "SELECT operation FROM _sync_queue WHERE table_name = 'held_transactions' AND record_id = 'h-deleted'")).toEqual([
      { operation: "DELETE" },
    ]);
    await expect.poll(() => total(page)).toBe("₦120");
  });

  it("shows a cashier without the discount permission no discount editor", async () => {
    const page = await openTill(CASHIER, "/pos", 1);
    await cartColumn(page).getByRole("button", { name: /^Charge/ }).waitFor();
    expect(await cartColumn(page).getByRole("button", { name: "+ Add discount" }).count()).toBe(0);
  });

  it("returns two of four units through the dialog opened from the address, restocking their batch", async () => {
    const page = await openTill(MANAGER, "/pos?tab=history&return_sale=s-ret");
    const dialog = page.getByRole("dialog", { name: "Process Return & Refund" });
    await dialog.getByText("Select the items to return for Receipt #S-RET").waitFor();
    await expect.poll(() => page.evaluate(() => location.search)).toBe("?tab=history");
    await dialog.getByRole("button", { name: "Confirm Return & Refund" }).click();
    await page.getByText("Please select at least one item or service to return").waitFor();

    await dialog.getByRole("checkbox", { name: "Return PARACETAMOL" }).click();
    await dialog.getByRole("button", { name: "Decrease return quantity" }).click();
    await dialog.getByRole("button", { name: "Decrease return quantity" }).click();
    await dialog.getByRole("button", { name: "Increase discard quantity" }).click();
    await dialog.getByText("1 restock • 1 discard (loss)").waitFor();
    await expect.poll(() => dialog.locator("[data-slot=return-refund]").textContent()).toBe("Total Refund: ₦483.75");
    await dialog.getByLabel("Reason for Return").fill("wrong strength");
    await expectAccessible(page, "return dialog with a line chosen");

    await dialog.getByRole("button", { name: "Confirm Return & Refund" }).click();
    const confirm = page.getByRole("dialog", { name: "Confirm Return & Refund" });
    await confirm.getByText("1 restocked • 1 discarded as loss (Damaged / Broken)").waitFor();
    await confirm.getByText("Note: 1 damaged/compromised item(s) will be written off as inventory loss and will not re-enter saleable stock.").waitFor();
    await confirm.getByRole("button", { name: "Yes, Process Return" }).click();
    await page.getByText("Return processed. Refund amount: ₦483.75").waitFor();
    await page.getByText("Stock Batch updated after return").waitFor();
    await dialog.waitFor({ state: "detached" });
    await expect.poll(() => rows(page, "SELECT payment_status FROM sales WHERE id = 's-ret'")).toEqual([{ payment_status: "partially_refunded" }]);
    expect(await rows(page, "SELECT total_refunded, reason FROM returns")).toEqual([{ total_refunded: 483.75, reason: "wrong strength" }]);
    expect(await rows(page, "SELECT quantity FROM stock_batches WHERE id = 'b-para'")).toEqual([{ quantity: 21 }]);
  });

  it("opens no return for a cashier without the right to refund, and drops the parameter", async () => {
    const page = await openTill(CASHIER, "/pos?return_sale=s-ret");
    await page.getByText("You don't have permission to process returns").waitFor();
    await expect.poll(() => page.evaluate(() => location.search)).toBe("");
    expect(await page.getByRole("dialog").count()).toBe(0);
  });

  it("loads a prescription from the address into a locked cart that refuses scans", async () => {
    const page = await openTill(MANAGER, "/pos?dispense_rx=rx-1");
    await page.getByText("Prescription loaded into POS").waitFor();
    await cartColumn(page).getByText("Cart locked to this prescription").waitFor();
    expect(await cartColumn(page).getByRole("link", { name: "Edit prescription" }).getAttribute("href")).toBe("/prescriptions?action=add&edit_rx=rx-1");
    await expect.poll(() => page.evaluate(() => location.search)).toBe("");
    expect(await cartColumn(page).getByText("Qty: 2").count()).toBe(1);
    expect(await cartColumn(page).getByRole("button", { name: "Clear" }).count()).toBe(0);
    await expectAccessible(page, "cart locked to a prescription");

    await page.locator("[data-product-id=p-ibu]").first().click();
    await page.getByText("Cart is locked to this prescription. Edit the prescription to change medications.").waitFor();
    await expect.poll(() => cartColumn(page).locator("[data-slot=cart-line]").count()).toBe(1);

    await cartColumn(page).getByRole("button", { name: /^Charge/ }).click();
    await page.getByRole("dialog", { name: "Payment" }).getByRole("button", { name: "Process Payment" }).click();
    await page.getByText("Transaction completed successfully!").waitFor();
    await expect.poll(() => rows(page, "SELECT s.prescription_id, p.status FROM sales s JOIN prescriptions p ON p.id = s.prescription_id")).toEqual([
      { prescription_id: "rx-1", status: "completed" },
    ]);
    expect(await cartColumn(page).getByText("Cart locked to this prescription").count()).toBe(0);
  });

  it("shows a phone the cart as a bar that opens the cart in a drawer", async () => {
    const page = await openTill(MANAGER, "/pos", 0, { width: 390, height: 800 });
    await page.getByRole("link", { name: "Back to dashboard" }).waitFor();
    await page.locator("[data-product-id=p-para]").first().click();
    const bar = page.locator("[data-slot=pos-cart-bar]");
    await expect.poll(() => bar.textContent()).toBe("1 items₦120");
    await bar.click();
    const drawer = page.getByRole("dialog", { name: "Current sale" });
    await drawer.getByRole("button", { name: /^Charge/ }).waitFor();
    await expectAccessible(page, "cart drawer on a phone");
    await drawer.getByRole("button", { name: "Hold" }).click();
    await page.getByText("Transaction held successfully").waitFor();
    await drawer.waitFor({ state: "detached" });
    expect(await bar.count()).toBe(0);
  });
});
