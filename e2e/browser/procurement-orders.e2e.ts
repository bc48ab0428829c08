// The purchase-orders tab of /procurement, signed in by PIN: the status chips and the legacy
// draft, the side panel of an order chosen by address, its timeline and actions by type and state,
// sending and deleting, and receiving part of a delivery that owed sales take first.
import type Database from "better-sqlite3";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { expectNoSeriousA11yViolationsInBothModes } from "../lib/a11y";
import { useServedBrowser } from "../lib/served-browser";
import { DEVICE_STORE_ID, deviceImage, deviceUser, openSignedIn, storedRows } from "../lib/signed-in-device";

const MANAGER = deviceUser("admin");
const SPECIALIST = deviceUser("specialist");

const STANDARD = "aa11bb22-0000-4000-8000-000000000001";
const IMMEDIATE = "cc33dd44-0000-4000-8000-000000000002";
const LEGACY = "ee55ff66-0000-4000-8000-000000000003";
const SENT = "a0b0c0d0-0000-4000-8000-000000000004";

function seed(db: Database.Database) {
  db.prepare("INSERT INTO suppliers (id, name, store_id) VALUES ('s-1', 'Emzor Depot', ?)").run(DEVICE_STORE_ID);
  db.prepare(
    "INSERT INTO products (id, name, units_per_bulk, base_unit, bulk_unit, selling_price, store_id) VALUES ('p-amox', 'amoxicillin', 12, 'Tablet', 'Carton', 150, ?)",
  ).run(DEVICE_STORE_ID);
  // Eight tablets were sold before any were in stock.
  db.prepare(
    `INSERT INTO stock_movements (id, product_id, movement_type, reference_type, reference_id, quantity, unit_cost, movement_date, created_at, store_id, _deleted)
     VALUES ('m-owed', 'p-amox', 'adjustment', 'backorder', 'S1', 8, 100, '2026-12-01T09:00:00.000Z', '2026-12-01T09:00:00.000Z', ?, 0)`,
  ).run(DEVICE_STORE_ID);
  const order = db.prepare(
    `INSERT INTO purchase_orders (id, supplier_id, ordered_by, status, type, total_amount, notes, created_at, order_date, store_id, _deleted)
     VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)`,
  );
  const line = db.prepare(
    `INSERT INTO purchase_order_items (id, po_id, product_id, bulk_quantity, units_per_bulk, unit_cost, subtotal, quantity_received, created_at, store_id, _deleted)
     VALUES (?, ?, 'p-amox', ?, 12, 1200, ?, 0, ?, ?, 0)`,
  );
  const rows = [
    [STANDARD, "s-1", MANAGER.id, "pending", "standard", 3600, "Call before delivery", "2026-12-04T09:00:00.000Z", 3],
    [IMMEDIATE, null, MANAGER.id, "pending", "immediate", 2400, null, "2026-12-03T09:00:00.000Z", 2],
    [LEGACY, "s-1", SPECIALIST.id, "draft", "standard", 1200, null, "2026-12-02T09:00:00.000Z", 1],
    [SENT, "s-1", MANAGER.id, "sent", "standard", 12000, null, "2026-12-01T09:00:00.000Z", 10],
  ] as const;
  for (const [id, supplier, by, status, type, total, notes, at, cartons] of rows) {
    order.run(id, supplier, by, status, type, total, notes, at, at, DEVICE_STORE_ID);
    line.run(`l-${id.slice(0, 4)}`, id, cartons, cartons * 1200, at, DEVICE_STORE_ID);
  }
  // The start-up promotion of legacy drafts fails on this row, which stays a draft.
  db.exec(`CREATE TRIGGER keep_legacy_draft BEFORE UPDATE OF status ON purchase_orders WHEN OLD.id = '${LEGACY}'
           BEGIN SELECT RAISE(ABORT, 'row is read-only'); END`);
}

const served = useServedBrowser();
const database = deviceImage({ users: [MANAGER, SPECIALIST], seed });

const panel = (page: Page) => page.locator("[data-slot=order-detail-panel]");
const listedNumbers = (page: Page) => page.locator("[data-slot=order-row]").allInnerTexts();

async function toast(page: Page, text: string) {
  await page.locator("[data-sonner-toast]").filter({ hasText: text }).last().waitFor();
}

describe("the purchase orders tab", () => {
  it("filters by status with a legacy draft only under all orders, and opens an order chosen by address", async () => {
    const { page, errors } = await openSignedIn(served, `/procurement?selected=${IMMEDIATE}`, { user: MANAGER, database });
    await panel(page).getByRole("heading", { name: "PO-CC33DD44" }).waitFor();
    await page.waitForURL((url) => url.pathname === "/procurement" && url.search === "");
    const details = panel(page);
    expect(await details.innerText()).toContain("Self / Walk-in Purchase · 03/12/2026 · Ordered by Admin Test");
    expect(await details.locator("[data-slot=order-timeline] li").allTextContents()).toEqual(["Draft (reached)", "Received (not yet)"]);
    expect(await details.getByRole("button", { name: "Receive Goods" }).count()).toBe(1);
    expect(await details.getByRole("button", { name: "Mark as Sent" }).count()).toBe(0);
    await expectNoSeriousA11yViolationsInBothModes(page, "order side panel");
    await page.keyboard.press("Escape");
    await details.waitFor({ state: "detached" });

    const legacy = page.getByRole("row", { name: /PO-EE55FF66/ });
    expect(await legacy.innerText()).toMatch(/PO-EE55FF66\s+Emzor Depot\s+02\/12\/2026\s+₦1,200(\.00)?\s+Draft/);
    await expectNoSeriousA11yViolationsInBothModes(page, "orders table");
    await page.getByRole("button", { name: "Drafts" }).click();
    await expect.poll(() => listedNumbers(page)).toHaveLength(2);
    expect(await legacy.count()).toBe(0);
    await page.getByRole("button", { name: "All Orders" }).click();
    await legacy.waitFor();

    // A close miss of the vendor's name lists the nearest names under the banner.
    await page.getByRole("searchbox", { name: "Search orders" }).fill("Emzar Depot");
    await page.locator("[data-slot=did-you-mean]").getByText("No exact matches found. Showing closest names.").waitFor();
    expect(errors).toEqual([]);
  });

  it("sends a draft order, deletes another, and leaves a specialist without the log permission only their own orders", async () => {
    const { page, errors } = await openSignedIn(served, "/procurement", { user: MANAGER, database });
    await page.getByRole("row", { name: /PO-AA11BB22/ }).click();
    const details = panel(page);
    expect(await details.innerText()).toContain("Call before delivery");
    expect(await details.locator("[data-slot=order-timeline] li").allTextContents()).toEqual(["Draft (reached)", "Sent (not yet)", "Received (not yet)"]);
    await details.getByRole("button", { name: "Mark as Sent" }).dblclick();
    await toast(page, "Order marked as sent!");
    await expect.poll(() => storedRows(page, "SELECT status FROM purchase_orders WHERE id = ?", [STANDARD])).toEqual([{ status: "sent" }]);
    await details.getByRole("button", { name: "Receive Goods" }).waitFor();

    await details.getByRole("button", { name: "Delete" }).click();
    const confirm = page.getByRole("dialog", { name: "Are you absolutely sure?" });
    await confirm.getByRole("button", { name: "Delete Order" }).click();
    await toast(page, "Purchase order deleted successfully");
    await page.getByRole("row", { name: /PO-AA11BB22/ }).waitFor({ state: "detached" });
    expect(await storedRows(page, "SELECT _deleted FROM purchase_order_items WHERE po_id = ?", [STANDARD])).toEqual([{ _deleted: 1 }]);
    expect(errors).toEqual([]);

    const specialist = await openSignedIn(served, "/procurement", { user: SPECIALIST, database, viewport: { width: 400, height: 800 } });
    await specialist.page.locator("[data-slot=order-row]").first().waitFor();
    expect(await listedNumbers(specialist.page)).toHaveLength(1);
    expect(await specialist.page.locator("[data-slot=order-row]").innerText()).toMatch(/Emzor Depot\s+PO-EE55FF66 · 02\/12\/2026/);
    expect(await specialist.page.getByRole("tab", { name: "Vendors" }).count()).toBe(1);
    await expectNoSeriousA11yViolationsInBothModes(specialist.page, "order cards");
    expect(specialist.errors).toEqual([]);
  });

  it("receives part of a sent order, telling which units go to sales made before the delivery", async () => {
    const { page, errors } = await openSignedIn(served, `/procurement?selected=${SENT}`, { user: MANAGER, database });
    await panel(page).getByRole("button", { name: "Receive Goods" }).click();
    await page.getByRole("heading", { name: "Receive Goods" }).waitFor();
    await page.getByLabel("Received Qty of amoxicillin").fill("4");
    await page.getByLabel("Expiry of amoxicillin").waitFor();
    const owed = page.locator("[data-slot=owed-settlement-notice]");
    await expect.poll(() => owed.innerText()).toContain("Some of this delivery was already sold");
    expect(await owed.innerText()).toContain("AMOXICILLIN: 8 already sold before this delivery. 40 will go on the shelf.");
    await page.getByRole("button", { name: "Confirm & Receive" }).click();
    await page.getByRole("dialog", { name: "Missing Expiry Date" }).getByRole("button", { name: "Proceed Anyway" }).click();
    await toast(page, "Partial receipt recorded, the outstanding balance is still open.");
    await panel(page).getByRole("button", { name: "Receive Balance" }).waitFor();
    expect(await panel(page).innerText()).toContain("(4 received)");
    expect(await storedRows(page, "SELECT quantity FROM stock_batches")).toEqual([{ quantity: 40 }]);
    expect(errors).toEqual([]);
  });
});
