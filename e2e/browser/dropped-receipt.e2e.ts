// Two tills of one store (two chromium profiles of the product's export) receive the same line of
// one order through the receive panel against the cloud stand-in: the first till's receipt lands,
// the second's is refused for going past the quantity ordered, and the second till warns of it on
// the order's receive panel until the user says they have checked the shelf.
import type { BrowserContext, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startDevCloud, type DevCloud } from "../../devcloud/server";
import { useServedBrowser } from "../lib/served-browser";
import { DEVICE_STORE_ID, deviceImage, deviceUser, openSignedIn, storedRows } from "../lib/signed-in-device";

const BUYER = deviceUser("admin");
const ORDER = "d7e8f9a0-0000-4000-8000-000000000001";
const INSULIN_LINE = "l-insulin";
const CREATED = "2026-12-02T09:00:00.000Z";

const served = useServedBrowser();
let cloud: DevCloud;
let storage: Record<string, string>;
const contexts: BrowserContext[] = [];

/**
 * What both tills pull on their first sync: the buyer (so each sign-in's update of their row is
 * taken) and a sent order of 2 cartons of insulin and 1 pack of syringes.
 */
function seedBusiness(storeId: string) {
  const ofStore = <T extends object>(rows: T[]) => rows.map((row) => ({ ...row, store_id: storeId }));
  cloud.test.seedSyncRecords(storeId, "users", ofStore([{ id: BUYER.id, first_name: BUYER.first_name, username: BUYER.username, role: BUYER.role, is_active: 1 }]));
  cloud.test.seedSyncRecords(storeId, "products", ofStore([
    { id: "p-ins", name: "insulin pen", units_per_bulk: 12, base_unit: "Pen", bulk_unit: "Carton", selling_price: 150, is_active: 1 },
    { id: "p-syr", name: "syringes", units_per_bulk: 100, base_unit: "Piece", bulk_unit: "Pack", selling_price: 5, is_active: 1 },
  ]));
  cloud.test.seedSyncRecords(storeId, "purchase_orders", ofStore([
    { id: ORDER, status: "sent", type: "standard", total_amount: 2700, ordered_by: BUYER.id, created_at: CREATED, order_date: CREATED },
  ]));
  cloud.test.seedSyncRecords(storeId, "purchase_order_items", ofStore([
    { id: INSULIN_LINE, po_id: ORDER, product_id: "p-ins", bulk_quantity: 2, units_per_bulk: 12, unit_cost: 1200, subtotal: 2400, quantity_received: 0, created_at: CREATED },
    { id: "l-syringes", po_id: ORDER, product_id: "p-syr", bulk_quantity: 1, units_per_bulk: 100, unit_cost: 300, subtotal: 300, quantity_received: 0, created_at: CREATED },
  ]));
}

beforeAll(async () => {
  cloud = await startDevCloud();
  const { accountId, user } = cloud.test.seedAccount({ email: "owner@dropped.test", password: "correct horse", store_name: "Head office" });
  cloud.test.seedStore(accountId, { id: DEVICE_STORE_ID, name: "Lagos Main" });
  seedBusiness(DEVICE_STORE_ID);
  const { token } = cloud.test.issueToken(user.id);
  // The sidebar drawn wide, so its sync indicator offers "Sync now".
  storage = { kelvo_api_url: cloud.apiUrl, auth_token: token, auth_token_issued_at: String(Date.now()), sidebar_collapsed: "false", kelvo_orphan_requeue_v1: "1" };
});

afterAll(async () => {
  for (const context of contexts.splice(0)) await context.close();
  await cloud?.close();
});

const orderPanel = (page: Page) => page.locator("[data-slot=order-detail-panel]");
const warning = (page: Page) => page.locator("[data-slot=dropped-receipt-warning]");
const toast = (page: Page, text: string) => page.locator("[data-sonner-toast]").filter({ hasText: text }).last();
// By its label, not its role: the order's panel hides the sidebar from the accessibility tree while open.
const syncButton = (page: Page) => page.locator('aside [data-slot=sync-indicator] button[aria-label="Sync now"]');

/** A till of the store, signed in on the order's address, which its first sync pulls from the cloud. */
async function openTill(): Promise<{ page: Page; errors: string[] }> {
  const till = await openSignedIn(served, `/procurement?selected=${ORDER}`, { user: BUYER, database: deviceImage({ users: [BUYER] }), storage });
  const { page } = till;
  contexts.push(page.context());
  await orderPanel(page).getByRole("heading", { name: "PO-D7E8F9A0" }).waitFor({ timeout: 20_000 });
  for (const line of ["INSULIN PEN", "SYRINGES"]) await orderPanel(page).getByText(line).waitFor();
  await expect.poll(() => syncButton(page).isEnabled(), { timeout: 20_000 }).toBe(true);
  return till;
}

/** Receives both insulin cartons and none of the syringes through the panel, by clicks and keys. */
async function receiveInsulin(page: Page): Promise<void> {
  await orderPanel(page).getByRole("button", { name: "Receive Goods" }).click();
  await page.getByRole("heading", { name: "Receive Goods" }).waitFor();
  const insulin = page.getByLabel("Received Qty of insulin pen");
  await expect.poll(() => insulin.inputValue()).toBe("2");
  await page.getByLabel("Received Qty of syringes").click();
  await page.keyboard.press("ControlOrMeta+A");
  await page.keyboard.type("0");
  await page.getByRole("button", { name: "Confirm & Receive" }).click();
  await page.getByRole("dialog", { name: "Missing Expiry Date" }).getByRole("button", { name: "Proceed Anyway" }).click();
  await toast(page, "Partial receipt recorded, the outstanding balance is still open.").waitFor();
}

/** Closes the order's panel, which covers the sidebar, and syncs by the indicator's button. */
async function syncNow(page: Page): Promise<void> {
  await page.keyboard.press("Escape");
  await orderPanel(page).waitFor({ state: "detached" });
  await syncButton(page).click();
  await toast(page, "Sync completed successfully").waitFor({ timeout: 20_000 });
}

describe("a delivery received on two tills", () => {
  it("keeps the first till's receipt, and the second warns of its refused one until the shelf is checked", async () => {
    const { page: first, errors: firstErrors } = await openTill();
    const { page: second, errors: secondErrors } = await openTill();

    // Both receive before either syncs, as two counters taking in one delivery would.
    await receiveInsulin(first);
    await receiveInsulin(second);
    const cloudLine = () => cloud.test.syncRecords(DEVICE_STORE_ID, "purchase_order_items").find((record) => record.record_id === INSULIN_LINE)?.data.quantity_received;

    await syncNow(first);
    expect(cloudLine()).toBe(2);

    await syncNow(second);
    const refused = cloud.test.pushes().flatMap((push) => push.answer.failed).filter((item) => item.record_id === INSULIN_LINE);
    expect(refused.map((item) => item.reason)).toEqual(["quantity_received_exceeds_ordered"]);
    expect(cloudLine()).toBe(2);

    // Back on the order, the balance still to receive opens the panel with the warning.
    await second.getByRole("row", { name: /PO-D7E8F9A0/ }).click();
    await orderPanel(second).getByRole("button", { name: "Receive Balance" }).click();
    await warning(second).getByText("A receipt against this order may not have been applied").waitFor();
    expect(await warning(second).innerText()).toContain(
      "One line's received quantity could not be saved, most likely because another device received the same delivery. Count what is physically on the shelf against the figures below and receive any remainder before confirming.",
    );
    await warning(second).getByRole("button", { name: "I've checked this" }).click();
    await warning(second).waitFor({ state: "detached" });
    await expect
      .poll(() => storedRows(second, "SELECT record_id, reason, resolved_at IS NOT NULL AS resolved FROM _sync_conflicts WHERE table_name = 'purchase_order_items'"))
      .toEqual([{ record_id: INSULIN_LINE, reason: "quantity_received_exceeds_ordered", resolved: 1 }]);

    expect([...firstErrors, ...secondErrors]).toEqual([]);
  });
});
