import type Database from "better-sqlite3";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { expectNoSeriousA11yViolationsInBothModes } from "../lib/a11y";
import { readKeyval } from "../lib/keyval-store";
import { useServedBrowser } from "../lib/served-browser";
import { deviceImage, deviceUser, openSignedIn, storedRows, type DeviceUser } from "../lib/signed-in-device";

const MANAGER = deviceUser("manager");
// Store-less accounts see every store of the device, so they may switch stores and transfer between them.
const OWNER: DeviceUser = { ...deviceUser("store_owner"), store_id: null as unknown as string };
const CASHIER: DeviceUser = { ...deviceUser("sales_staff"), store_id: null as unknown as string };
const ACTIVE_STORE = { kelvo_active_store_id: "store-1" };

const served = useServedBrowser();

const daysAgo = (days: number) => new Date(Date.now() - days * 86_400_000).toISOString();

/** A product with one batch of `units` in `store`, stocked by an inbound movement `age` days ago. */
function stocked(db: Database.Database, id: string, name: string, units: number, { store = "store-1", age = 1, barcode = null as string | null } = {}) {
  db.prepare("INSERT INTO products (id, name, selling_price, reorder_level, base_unit, barcode, store_id, created_at) VALUES (?, ?, 500, 2, 'Tablet', ?, ?, ?)").run(id, name, barcode, store, daysAgo(age));
  db.prepare("INSERT INTO stock_batches (id, product_id, batch_number, quantity, cost_price, expiry_date, is_active, store_id, created_at, updated_at) VALUES (?, ?, ?, ?, 40, '2031-01-10', 1, ?, ?, ?)").run(
    `b-${id}`,
    id,
    `LOT-${id}`,
    units,
    store,
    daysAgo(age),
    daysAgo(age),
  );
  db.prepare(
    "INSERT INTO stock_movements (id, stock_batch_id, product_id, movement_type, quantity, unit_cost, reference_id, reference_type, reason, store_id, created_at) VALUES (?, ?, ?, 'purchase', ?, 40, ?, 'purchase_order', 'Purchase order received', ?, ?)",
  ).run(`m-${id}`, `b-${id}`, id, units, `PO-REF-${id}`, store, daysAgo(age));
}

const secondStore = (db: Database.Database) => db.prepare("INSERT INTO stores (id, name, is_initialized, staff_can_request_transfers) VALUES ('store-2', 'Ikeja Branch', 1, 0)").run();

async function open(user: DeviceUser, path: string, database: number[], viewport = { width: 1280, height: 900 }): Promise<Page> {
  const { page } = await openSignedIn(served, path, { user, database, storage: ACTIVE_STORE, viewport });
  return page;
}

describe("stock adjustments and the movement ledger in chromium", () => {
  it("adjusts stock through the two steps and lists the adjustment as one record", async () => {
    const page = await open(MANAGER, "/inventory/adjustments?action=create", deviceImage({ users: [MANAGER], seed: (db) => stocked(db, "p-amox", "amoxil", 12) }));
    const flow = page.locator("[data-slot=adjust-stock-flow]");
    await flow.getByText("Step 1 of 2 - Pick a reason").waitFor();
    await expectNoSeriousA11yViolationsInBothModes(page, "adjust flow, reason step");
    await flow.getByLabel(/Damage/).check();
    await flow.getByLabel("Note (optional)").fill("broken in transit ");
    await flow.getByRole("button", { name: "Continue" }).click();
    await flow.getByText("Step 2 of 2 - Damage").waitFor();
    await flow.getByText("No items added yet. Search above to add the first one.").waitFor();

    await flow.getByRole("combobox", { name: "Add an item" }).fill("amox");
    await page.getByRole("option", { name: /AMOXIL/ }).click();
    const submit = flow.getByRole("button", { name: "Submit adjustment" });
    expect(await submit.isDisabled()).toBe(true);
    await flow.getByRole("textbox", { name: "Quantity of AMOXIL" }).fill("5");
    await flow.locator("[data-slot=adjust-item]").getByText("7", { exact: true }).waitFor();
    await expectNoSeriousA11yViolationsInBothModes(page, "adjust flow, items step");
    await submit.click();
    await page.getByText("Stock adjusted for 1 item.").waitFor();

    const record = page.locator("[data-slot=adjustment-row]");
    await record.getByText("-5").waitFor();
    await record.getByText("broken in transit").waitFor();
    await record.getByText("Quick adjustment").waitFor();
    expect(await record.count()).toBe(1);
    await expectNoSeriousA11yViolationsInBothModes(page, "adjustment history");
    expect(await storedRows(page, "SELECT quantity, reason, reference_type FROM stock_movements WHERE movement_type = 'adjustment'")).toEqual([
      { quantity: -5, reason: "Damage — broken in transit", reference_type: "stock_adjustment" },
    ]);
    expect(await storedRows(page, "SELECT quantity FROM stock_batches")).toEqual([{ quantity: 7 }]);
    await page.context().close();
  });

  it("keeps an unfinished adjustment across a reload and a store switch", async () => {
    const page = await open(
      OWNER,
      "/inventory/adjustments?action=create",
      deviceImage({
        users: [OWNER],
        seed: (db) => {
          secondStore(db);
          stocked(db, "p-zinc", "zinc", 9);
        },
      }),
    );
    const flow = page.locator("[data-slot=adjust-stock-flow]");
    await flow.getByLabel(/Inventory count/).check();
    await flow.getByRole("button", { name: "Continue" }).click();
    await flow.getByRole("combobox", { name: "Add an item" }).fill("zinc");
    await page.getByRole("option", { name: /ZINC/ }).click();
    await flow.getByRole("textbox", { name: "Counted of ZINC" }).fill("0");
    await expect.poll(() => storedRows(page, "SELECT store_id FROM stock_adjustment_drafts")).toEqual([{ store_id: "store-1" }]);

    await page.reload();
    await page.locator("[data-slot=adjustment-history]").waitFor();
    await page.goto(`${served.url}/inventory/adjustments?action=create`);
    await flow.getByRole("button", { name: "Continue" }).click();
    expect(await flow.getByRole("textbox", { name: "Counted of ZINC" }).inputValue()).toBe("0");

    await page.getByRole("button", { name: "Store: Lagos Main" }).click();
    await page.getByRole("menuitem", { name: "Ikeja Branch" }).click();
    await page.getByRole("dialog", { name: "Stock Adjustment in Progress" }).getByRole("button", { name: "Switch Store" }).click();
    await page.getByRole("button", { name: "Store: Ikeja Branch" }).waitFor();
    await page.goto(`${served.url}/inventory/adjustments?action=create`);
    await flow.getByRole("button", { name: "Continue" }).click();
    await flow.getByText("No items added yet. Search above to add the first one.").waitFor();

    await page.getByRole("button", { name: "Store: Ikeja Branch" }).click();
    await page.getByRole("menuitem", { name: "Lagos Main" }).click();
    await page.getByRole("button", { name: "Store: Lagos Main" }).waitFor();
    await page.goto(`${served.url}/inventory/adjustments?action=create`);
    await flow.getByRole("button", { name: "Continue" }).click();
    expect(await flow.getByRole("textbox", { name: "Counted of ZINC" }).inputValue()).toBe("0");
    // A counted zero against 9 on hand takes the stock to nothing.
    await flow.getByRole("button", { name: "Submit adjustment" }).click();
    await page.getByText("Stock adjusted for 1 item.").waitFor();
    await expect.poll(() => storedRows(page, "SELECT quantity FROM stock_batches WHERE id = 'b-p-zinc'")).toEqual([{ quantity: 0 }]);
    await expect.poll(() => storedRows(page, "SELECT store_id FROM stock_adjustment_drafts")).toEqual([]);
    await page.context().close();
  });

  it("shows the last 30 days until a search reaches further back", async () => {
    const page = await open(
      MANAGER,
      "/inventory/ledger",
      deviceImage({
        users: [MANAGER],
        seed: (db) => {
          stocked(db, "p-new", "ventolin", 4, { age: 2 });
          stocked(db, "p-old", "quinine", 6, { age: 40 });
          for (let n = 1; n <= 30; n++) stocked(db, `p-${n}`, `zinc ${n}`, n, { age: 3 });
        },
      }),
    );
    const ledger = page.locator("[data-slot=movement-ledger]");
    await ledger.getByText("Showing last 30 days. Search or select a date range to look further back.").waitFor();
    await ledger.locator("[data-slot=ledger-row]", { hasText: "ventolin" }).waitFor();
    expect(await ledger.locator("[data-slot=ledger-row]", { hasText: "quinine" }).count()).toBe(0);
    await expectNoSeriousA11yViolationsInBothModes(page, "movement ledger");

    // With nothing else holding the keys, Down scrolls the table by 48 px.
    const table = ledger.getByRole("region", { name: "Stock movements" });
    await page.locator("body").click({ position: { x: 5, y: 5 } });
    await page.keyboard.press("ArrowDown");
    await expect.poll(() => table.evaluate((element) => element.scrollTop)).toBe(48);

    await ledger.getByRole("searchbox", { name: "Search movements" }).fill("quinine");
    await ledger.locator("[data-slot=ledger-row]", { hasText: "quinine" }).waitFor();
    expect(await ledger.getByText("Showing last 30 days", { exact: false }).count()).toBe(0);
    await page.context().close();
  });

  it("flags a cashier's transfer from the till for review, and an owner marks it reviewed", async () => {
    const database = deviceImage({
      users: [CASHIER, OWNER],
      seed: (db) => {
        secondStore(db);
        db.prepare("UPDATE stores SET staff_can_request_transfers = 1").run();
        stocked(db, "p-amox", "amoxil", 3, { barcode: "6151" });
        stocked(db, "p-amox-2", "amoxil", 20, { store: "store-2", barcode: "6151" });
      },
    });
    const till = await open(CASHIER, "/pos", database);
    await till.getByRole("button", { name: "Request stock from another store" }).click();
    const dialog = till.getByRole("dialog", { name: "Transfer stock" });
    await dialog.getByRole("textbox", { name: "To store" }).waitFor();
    expect(await dialog.getByRole("textbox", { name: "To store" }).inputValue()).toBe("Lagos Main");
    await dialog.getByRole("combobox", { name: "From store" }).click();
    await till.getByRole("option", { name: "Ikeja Branch" }).click();
    await dialog.getByRole("combobox", { name: "Product" }).click();
    await till.getByRole("option", { name: /AMOXIL\s*20 Tablet/ }).click();
    await dialog.getByLabel("Quantity").fill("25");
    await dialog.getByText("Only 20 available - reduce the quantity.").waitFor();
    expect(await dialog.getByRole("button", { name: "Transfer Stock" }).isDisabled()).toBe(true);
    await dialog.getByLabel("Quantity").fill("6");
    await dialog.getByText("20 Tablet(s) available").waitFor();
    await expectNoSeriousA11yViolationsInBothModes(till, "transfer dialog");
    await dialog.getByRole("button", { name: "Transfer Stock" }).click();
    await till.getByText("Transferred 6 unit(s) of AMOXIL").waitFor();
    await expect
      .poll(() => storedRows(till, "SELECT movement_type, quantity, status, store_id FROM stock_movements WHERE reference_type = 'stock_transfer' ORDER BY movement_type"))
      .toEqual([
        { movement_type: "transfer_in", quantity: 6, status: "needs_review", store_id: "store-1" },
        { movement_type: "transfer_out", quantity: -6, status: "needs_review", store_id: "store-2" },
      ]);
    const afterTransfer = (await readKeyval(till, "kelvora_db")) as number[];
    await till.context().close();

    const page = await open(OWNER, "/inventory/ledger", afterTransfer);
    const row = page.locator("[data-slot=ledger-row]", { hasText: "Transfer In" });
    await row.getByText("Needs Review").click();
    const detail = page.getByRole("dialog", { name: "Movement detail" });
    await detail.getByText("Requested by a member of staff rather than an owner. The stock has already moved. This is a check that it was meant to.").waitFor();
    await expectNoSeriousA11yViolationsInBothModes(page, "movement detail");
    await detail.getByRole("button", { name: "Mark Reviewed" }).click();
    await page.getByText("Transfer marked as reviewed").waitFor();
    await row.getByText("Reviewed", { exact: true }).waitFor();
    await expect.poll(() => storedRows(page, "SELECT DISTINCT status FROM stock_movements WHERE reference_type = 'stock_transfer'")).toEqual([{ status: "reviewed" }]);
    await page.context().close();
  });

  it("lists movements and adjustments as cards by day on a phone, where the adjust flow lists its items as cards", async () => {
    const page = await open(
      MANAGER,
      "/inventory/ledger",
      deviceImage({
        users: [MANAGER],
        seed: (db) => {
          stocked(db, "p-amox", "amoxil", 12, { age: 0 });
          db.prepare(
            "INSERT INTO stock_movements (id, stock_batch_id, product_id, movement_type, quantity, reference_id, reference_type, reason, store_id, created_at) VALUES ('m-adj', 'b-p-amox', 'p-amox', 'adjustment', -2, 'ADJ-REF', 'stock_adjustment', 'Loss — shelf', 'store-1', ?)",
          ).run(daysAgo(3));
        },
      }),
      { width: 390, height: 844 },
    );
    const cards = page.locator("[data-slot=ledger-cards]");
    await cards.getByRole("region", { name: "TODAY" }).getByText("PO-PO-REF-p-amox · System").waitFor();
    await cards.getByRole("region", { name: "3 DAYS AGO" }).getByText("Loss — shelf · System").waitFor();
    await expectNoSeriousA11yViolationsInBothModes(page, "movement cards");

    await page.goto(`${served.url}/inventory/adjustments`);
    const record = page.locator("[data-slot=adjustment-row]", { hasText: "ADJ-REF" });
    await record.getByText("Quick adjustment · Loss · 1 item").waitFor();
    await expectNoSeriousA11yViolationsInBothModes(page, "adjustment cards");

    await page.locator("[data-slot=adjustment-history]").getByRole("button", { name: "Adjust Stock" }).click();
    const flow = page.locator("[data-slot=adjust-stock-flow]");
    await flow.getByRole("button", { name: "Continue" }).click();
    await flow.getByRole("combobox", { name: "Add an item" }).fill("amox");
    await page.getByRole("option", { name: /AMOXIL/ }).click();
    await flow.locator("li[data-slot=adjust-item]").getByText("Current 12").waitFor();
    await expectNoSeriousA11yViolationsInBothModes(page, "adjust flow on a phone");
    await page.context().close();
  });
});
