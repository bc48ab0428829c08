// The receive panel in chromium over a seeded order, signed in by PIN: the dropped-receipt warning
// and its dismissal, the stock that goes to owed sales, the review before a receipt without expiry
// dates or at no cost, and the receipt itself, on a wide screen (table) and a phone (cards).
import path from "node:path";
import type { Page } from "playwright-core";
import { afterEach, describe, expect, it } from "vitest";
import { expectNoSeriousA11yViolationsInBothModes } from "../lib/a11y";
import { useServedBrowser } from "../lib/served-browser";
import { bundleTestPage } from "../lib/test-page";

const served = useServedBrowser(() =>
  bundleTestPage({
    name: "receive",
    entry: path.join(import.meta.dirname, "receive-page", "receive-page.tsx"),
    styles: path.join(import.meta.dirname, "receive-page", "receive-page.css"),
    withSqlEngine: true,
  }),
);

const ORDER_ID = "a1b2c3d4-0000-4000-8000-000000000001";

const SEED = [
  "INSERT INTO stores (id, name) VALUES ('store-1', 'Corner Pharmacy')",
  `INSERT INTO products (id, name, units_per_bulk, base_unit, bulk_unit, selling_price, store_id) VALUES
     ('p-ins', 'insulin pen', 12, 'Pen', 'Carton', 150, 'store-1'), ('p-syr', 'syringes', 100, 'Piece', 'Pack', 0, 'store-1')`,
  `INSERT INTO stock_movements (id, product_id, movement_type, reference_type, reference_id, quantity, unit_cost, movement_date, created_at, store_id, _deleted)
     VALUES ('m-owed', 'p-ins', 'adjustment', 'backorder', 'S1', 3, 100, '2026-12-01T09:00:00.000Z', '2026-12-01T09:00:00.000Z', 'store-1', 0)`,
  `INSERT INTO purchase_orders (id, status, type, total_amount, created_at, order_date, store_id, _deleted)
     VALUES ('${ORDER_ID}', 'sent', 'standard', 12000, '2026-12-02T09:00:00.000Z', '2026-12-02T09:00:00.000Z', 'store-1', 0)`,
  `INSERT INTO purchase_order_items (id, po_id, product_id, bulk_quantity, units_per_bulk, unit_cost, subtotal, quantity_received, created_at, store_id, _deleted) VALUES
     ('l-ins', '${ORDER_ID}', 'p-ins', 10, 12, 1200, 12000, 0, '2026-12-02T09:00:00.000Z', 'store-1', 0),
     ('l-syr', '${ORDER_ID}', 'p-syr', 2, 100, 0, 0, 0, '2026-12-02T09:00:01.000Z', 'store-1', 0)`,
  `INSERT INTO _sync_conflicts (table_name, record_id, reason, fields, detected_at)
     VALUES ('purchase_order_items', 'l-ins', 'quantity_received_exceeds_ordered', 'bulk_quantity,quantity_received,units_per_bulk', '2026-12-03T09:00:00.000Z')`,
];

describe("the receive panel in the browser", () => {
  const pageErrors: string[] = [];
  afterEach(() => {
    expect(pageErrors.splice(0)).toEqual([]);
  });

  async function openPanel(width: number): Promise<Page> {
    const context = await served.browser.newContext({ timezoneId: "Africa/Lagos", viewport: { width, height: 900 } });
    const page = await context.newPage();
    page.on("pageerror", (error) => pageErrors.push(error.message));
    await page.goto(`${served.url}/`);
    await page.getByLabel("PIN").waitFor();
    await page.evaluate(async (seed) => {
      const { execute, hashPin } = window.receivePage;
      await execute("INSERT INTO users (id, first_name, username, pin, role, store_id, is_active) VALUES ('u-1', 'Bola', 'bola', ?, 'store_owner', 'store-1', 1)", [await hashPin("1357")]);
      for (const sql of seed) await execute(sql);
    }, SEED);
    await page.getByLabel("Username").fill("bola");
    await page.getByLabel("PIN").fill("1357");
    await page.getByRole("button", { name: "Sign in" }).click();
    await page.getByTestId("signed-in").waitFor();
    await page.evaluate((id) => window.receivePage.show!(id), ORDER_ID);
    await page.getByRole("heading", { name: "Receive Goods" }).waitFor();
    return page;
  }

  const stored = (page: Page, sql: string) => page.evaluate((statement) => window.receivePage.query(statement), sql);

  it("warns of a dropped receipt until checked, shows what goes to owed sales and receives part of a line", async () => {
    const page = await openPanel(1280);
    const panel = page.locator("[data-slot=receive-goods-panel]");
    expect(await panel.getByText("PO-A1B2C3D4 · Self / Walk-in Purchase").count()).toBe(1);
    const warning = page.locator("[data-slot=dropped-receipt-warning]");
    await expect.poll(() => warning.innerText()).toContain("A receipt against this order may not have been applied");
    expect(await warning.innerText()).toContain("One line's received quantity could not be saved, most likely because another device received the same delivery.");
    const owed = page.locator("[data-slot=owed-settlement-notice]");
    await expect.poll(() => owed.innerText()).toContain("INSULIN PEN: 3 already sold before this delivery. 117 will go on the shelf.");
    expect(await page.getByRole("columnheader").allTextContents()).toEqual(["Item", "Ordered", "Received Qty", "Cost / Base Unit", "New Selling Price", "Batch #", "Expiry"]);
    await expectNoSeriousA11yViolationsInBothModes(page, "receive panel table");

    await warning.getByRole("button", { name: "I've checked this" }).click();
    await warning.waitFor({ state: "detached" });
    expect(await stored(page, "SELECT resolved_at IS NOT NULL AS resolved FROM _sync_conflicts")).toEqual([{ resolved: 1 }]);

    await page.getByLabel("Received Qty of insulin pen").fill("4");
    await expect.poll(() => owed.innerText()).toContain("45 will go on the shelf.");
    await page.getByLabel("Cost / Base Unit of insulin pen").fill("110");
    await page.getByLabel("Batch # of insulin pen").fill(" B-77 ");
    await page.getByLabel("Received Qty of syringes").fill("0");
    await page.getByRole("button", { name: "Confirm & Receive" }).click();
    const review = page.getByRole("dialog", { name: "Missing Expiry Date" });
    await review.getByText("Some items are missing an expiry date. They will be marked with a warning badge.").waitFor();
    await review.getByRole("button", { name: "Proceed Anyway" }).click();

    await page.getByText("Partial receipt recorded, the outstanding balance is still open.").waitFor();
    await page.getByText("Cost recorded at ₦110 for 1 item").waitFor();
    await page.getByText("Order details: partially_received").waitFor();
    expect(await stored(page, "SELECT batch_number, quantity, cost_price FROM stock_batches")).toEqual([{ batch_number: "B-77", quantity: 45, cost_price: 110 }]);
    expect(await stored(page, "SELECT id, quantity_received FROM purchase_order_items ORDER BY id")).toEqual([
      { id: "l-ins", quantity_received: 4 },
      { id: "l-syr", quantity_received: 0 },
    ]);
  });

  it("lays each line out as a card on a phone, asks before receiving stock at no cost and for free, and stays open when the receipt fails", async () => {
    const page = await openPanel(390);
    const card = page.getByRole("region", { name: "syringes" });
    await card.getByLabel("Qty Received (in Packs)").waitFor();
    expect(await card.innerText()).toContain("Ordered: 2 Pack(s) @ ₦0/Pack");
    for (const label of ["Cost Price per Piece (Optional)", "New Selling Price (Optional)", "Lot / Batch No. (Optional)", "Expiry Date (Optional)"]) {
      expect(await card.getByLabel(label).count()).toBe(1);
    }
    await expectNoSeriousA11yViolationsInBothModes(page, "receive panel cards");

    await page.getByRole("button", { name: "Confirm & Receive" }).click();
    const review = page.getByRole("dialog", { name: "Review Items Before Receiving" });
    await review.waitFor();
    expect(await review.innerText()).toContain("Zero Cost Price (₦0): SYRINGES. Stock will enter inventory without a purchase cost.");
    expect(await review.innerText()).toContain("Zero Selling Price (₦0): SYRINGES. Products will be sold for free (₦0).");
    await review.getByRole("button", { name: "Go Back" }).click();
    await review.waitFor({ state: "detached" });
    expect(await page.getByRole("heading", { name: "Receive Goods" }).count()).toBe(1);

    // A receipt that fails leaves nothing behind and keeps the panel open with what was entered.
    await page.evaluate(() =>
      window.receivePage.execute("CREATE TRIGGER refuse_lines BEFORE UPDATE OF quantity_received ON purchase_order_items BEGIN SELECT RAISE(ABORT, 'disk is full'); END"),
    );
    await page.getByRole("button", { name: "Confirm & Receive" }).click();
    await review.getByRole("button", { name: "Proceed Anyway" }).click();
    await page.getByText("Couldn't receive this order").waitFor();
    await page.getByText("disk is full").waitFor();
    expect(await page.getByRole("heading", { name: "Receive Goods" }).count()).toBe(1);
    expect(await stored(page, "SELECT COUNT(*) AS n FROM stock_batches")).toEqual([{ n: 0 }]);
  });
});
