// Broadcasts, notifications and online orders in chromium on the product's pages, against the
// cloud stand-in: the urgent banner, the bell's entries and their read state, the links they carry,
// and an online order fulfilled into one local sale.
import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startDevCloud, type DevCloud } from "../../devcloud/server";
import { expectNoSeriousA11yViolationsInBothModes } from "../lib/a11y";
import { useServedBrowser } from "../lib/served-browser";
import { deviceImage, openSignedIn, signInWithPin, storedRows, type DeviceUser } from "../lib/signed-in-device";

const served = useServedBrowser();
let cloud: DevCloud;
let accountId: string;
let storeId: string;
let token: string;
const admin = (store: string): DeviceUser => ({ id: "u-admin", first_name: "Ada", last_name: "Obi", username: "ada", role: "admin", store_id: store });

beforeAll(async () => {
  cloud = await startDevCloud();
  const seeded = cloud.test.seedAccount({ email: "owner@ibadan.test", password: "correct horse", first_name: "Ada", store_name: "Ibadan Main" });
  ({ accountId } = seeded);
  storeId = seeded.store.id;
  token = cloud.test.issueToken(seeded.user.id).token;
  cloud.test.seedSyncRecords(storeId, "users", [{ id: "u-admin", first_name: "Ada", store_id: storeId }]);
});
afterAll(async () => {
  await cloud?.close();
});

/** The device of the store, linked, with product P in two batches: X (5 at 300) and Y (5 at 360). */
function open(): Promise<{ page: Page }> {
  const database = deviceImage({
    users: [admin(storeId)],
    seed: (db) => {
      db.prepare(
        `INSERT INTO stores (id, name, store_type, is_initialized, auto_sync_enabled, auto_sync_interval, permission_groups_seeded_at, permission_catalog_version)
         VALUES (?, 'Ibadan Main', 'pharmacy', 1, 1, 30, '2026-01-01T00:00:00Z', 3)`,
      ).run(storeId);
      db.prepare("INSERT INTO products (id, name, selling_price, store_id) VALUES ('p', 'p', 500, ?)").run(storeId);
      for (const [batch, cost, expiry] of [
        ["x", 300, "2030-01-01"],
        ["y", 360, "2031-01-01"],
      ] as const) {
        db.prepare("INSERT INTO stock_batches (id, product_id, batch_number, expiry_date, quantity, cost_price, is_active, store_id) VALUES (?, 'p', ?, ?, 5, ?, 1, ?)").run(
          batch,
          batch.toUpperCase(),
          expiry,
          cost,
          storeId,
        );
        db.prepare(
          "INSERT INTO stock_movements (id, stock_batch_id, product_id, movement_type, quantity, unit_cost, movement_date, store_id) VALUES (?, ?, 'p', 'purchase', 5, ?, '2026-01-01T00:00:00Z', ?)",
        ).run(`m-${batch}`, batch, cost, storeId);
      }
    },
  });
  return openSignedIn(served, "/dashboard", {
    user: admin(storeId),
    database,
    storage: { kelvo_api_url: cloud.apiUrl, kelvo_active_store_id: storeId, auth_token: token, auth_token_issued_at: String(Date.now()), kelvo_orphan_requeue_v1: "1" },
  });
}

const banner = (page: Page) => page.locator("[data-slot=broadcast-banner]");
const bell = (page: Page) => page.getByRole("button", { name: /^Notifications/ });
const toast = (page: Page, text: string) => page.locator("[data-sonner-toast]", { hasText: text }).last().waitFor();

describe("the cloud feeds", () => {
  it("shows an urgent broadcast in the banner and the others under the bell, with their read state kept", async () => {
    cloud.test.seedAnnouncement(null, { id: "b1", type: "warning", title: "Maintenance", message: "Tonight 10pm" });
    cloud.test.seedAnnouncement(storeId, { id: "b2", type: "success", title: "New reports", message: "Profit by month" });
    const { page } = await open();
    await banner(page).getByText("Tonight 10pm").waitFor();
    expect(await banner(page).getAttribute("class")).toContain("bg-amber-300");
    expect(await banner(page).textContent()).toContain("Maintenance");

    await page.getByRole("button", { name: "Notifications, 1 unread" }).click();
    const menu = page.getByRole("menu");
    await menu.getByText("System Broadcast").waitFor();
    await expectNoSeriousA11yViolationsInBothModes(page, "notifications menu");
    await menu.getByRole("menuitem", { name: /New reports/ }).click();
    const detail = page.getByRole("dialog", { name: "New reports" });
    await detail.getByText("Profit by month").waitFor();
    await page.keyboard.press("Escape");
    await page.getByRole("button", { name: "Notifications", exact: true }).waitFor();

    await banner(page).getByRole("button", { name: "Dismiss announcement" }).click();
    await banner(page).waitFor({ state: "detached" });
    await page.reload();
    // The reload may ask for the PIN again.
    const pin = page.getByRole("textbox", { name: "PIN" });
    await pin.or(banner(page)).first().waitFor();
    if (await pin.isVisible()) await signInWithPin(page);
    await banner(page).getByText("Tonight 10pm").waitFor();
    await page.getByRole("button", { name: "Notifications", exact: true }).waitFor();
    expect(await page.evaluate((key) => localStorage.getItem(key), `kelvora.readBroadcastIds.${storeId}`)).toBe('["broadcast-b2"]');
    await page.context().close();
  });

  it("follows an in-app link, opens an https link outside and shows a script link as text", async () => {
    cloud.test.seedAlert(accountId, { id: "n-route", title: "Low stock", description: "Check inventory", link: "/inventory" });
    cloud.test.seedAlert(accountId, { id: "n-web", title: "Release notes", description: "What is new", link: "https://kelvora.test/news" });
    cloud.test.seedAlert(accountId, { id: "n-script", title: "Odd link", description: "Look", link: "javascript:alert(1)" });
    const { page } = await open();
    const choose = async (title: string) => {
      await bell(page).click();
      await page.getByRole("menuitem", { name: new RegExp(title) }).click();
    };
    await choose("Low stock");
    await page.waitForURL(/\/inventory$/);
    await expect.poll(() => cloud.test.alertIsRead("n-route")).toBe(true);

    // Opening outside is recorded, not done: nothing leaves the machine.
    await page.evaluate(() => {
      const opened: unknown[][] = [];
      (window as unknown as { opened: unknown[][] }).opened = opened;
      window.open = (...args: unknown[]) => (opened.push(args), null);
    });
    await choose("Release notes");
    await expect.poll(() => page.evaluate(() => (window as unknown as { opened: unknown[][] }).opened)).toEqual([["https://kelvora.test/news", "_blank", "noopener,noreferrer"]]);

    page.on("dialog", (dialog) => void dialog.dismiss().then(() => expect.fail("a script link ran")));
    await choose("Odd link");
    const detail = page.getByRole("dialog", { name: "Odd link" });
    await detail.getByText("javascript:alert(1)").waitFor();
    expect(page.url()).toMatch(/\/inventory$/);
    await page.context().close();
  });

  it("fulfils an online order from its alert into one sale, and a repeat after a failed cloud call adds none", async () => {
    cloud.test.seedAlert(accountId, { id: "n1", title: "Online Order #12", description: "Ada ordered 2 items", type: "online_order" });
    cloud.test.seedOnlineOrder(storeId, {
      id: "ord1",
      customer_name: "Ada",
      customer_phone: "0803 000 0000",
      customer_address: null,
      created_at: "2026-03-01T10:00:00Z",
      payment_method: "transfer",
      total_amount: 1000,
      items: [{ id: "i1", product_id: "p", product: { name: "p" }, quantity: 2, unit_price: 500, subtotal: 1000 }],
    });
    const { page } = await open();
    cloud.test.clearRequests();
    await bell(page).click();
    await page.getByRole("menuitem", { name: /Online Order #12/ }).click();
    const dialog = page.getByRole("dialog", { name: "Online Orders" });
    await dialog.getByText("In-store pickup").waitFor();
    await expect.poll(() => cloud.test.requests({ method: "POST", path: "/alerts/n1/read" }).length).toBe(1);
    await expectNoSeriousA11yViolationsInBothModes(page, "online orders");

    cloud.test.addFault({ kind: "status", status: 500, path: "/app/online-orders/ord1/fulfill", count: 1, body: { message: "Server Error" } });
    const fulfil = dialog.getByRole("button", { name: "Fulfill & Deduct Stock" });
    await fulfil.click();
    await toast(page, "Server Error");
    await fulfil.click();
    await toast(page, "Order fulfilled and recorded locally");
    await dialog.getByText("FULFILLED").waitFor();
    expect(cloud.test.onlineOrderFulfilments()).toEqual([{ orderId: "ord1", body: { status: "fulfilled", payment_confirmed: true } }]);

    await expect
      .poll(() => storedRows(page, "SELECT transaction_number, subtotal, total_amount, amount_paid, change_given, payment_status, notes FROM sales"), { timeout: 15_000 })
      .toEqual([{ transaction_number: "ONL-ord1", subtotal: 1000, total_amount: 1000, amount_paid: 1000, change_given: 0, payment_status: "completed", notes: "Online order - Ada" }]);
    expect(await storedRows(page, "SELECT cost_price FROM sale_items")).toEqual([{ cost_price: 330 }]);
    expect(await storedRows(page, "SELECT id, quantity FROM stock_batches ORDER BY id")).toEqual([
      { id: "x", quantity: 3 },
      { id: "y", quantity: 5 },
    ]);
    await page.context().close();
  });
});
