// The Danger Zone tab in chromium on the product's pages, against the cloud stand-in: the factory
// reset of a linked device (delivered first, warned about when it cannot be), the owner-only rule,
// and a cloud data reset with its password.
import type Database from "better-sqlite3";
import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startDevCloud, type DevCloud } from "../../devcloud/server";
import { expectNoSeriousA11yViolationsInBothModes } from "../lib/a11y";
import { useServedBrowser } from "../lib/served-browser";
import { DEVICE_PIN, deviceImage, openSignedIn, storedRows, type DeviceUser } from "../lib/signed-in-device";

const served = useServedBrowser();
const PASSWORD = "pw";
let cloud: DevCloud;
beforeAll(async () => {
  cloud = await startDevCloud();
});
afterAll(async () => {
  await cloud?.close();
});

let businesses = 0;

/** A business on the stand-in, and this device of its store linked to the owner's account. */
function linkedDevice(role = "admin", seed?: (db: Database.Database, storeId: string) => void) {
  businesses += 1;
  const seeded = cloud.test.seedAccount({ email: `owner${businesses}@jos.test`, password: PASSWORD, first_name: "Ada", store_name: "Jos Main" });
  const storeId = seeded.store.id;
  const user: DeviceUser = { id: `u-${role}`, first_name: "Ada", last_name: "Obi", username: role, role, store_id: storeId };
  const database = deviceImage({
    users: [user],
    seed: (db) => {
      db.prepare("INSERT INTO stores (id, name, store_type, is_initialized, _synced) VALUES (?, 'Jos Main', 'pharmacy', 1, 1)").run(storeId);
      db.prepare("INSERT INTO products (id, name, store_id, _synced) VALUES ('p-1', 'zinc', ?, 1)").run(storeId);
      seed?.(db, storeId);
    },
  });
  // The cloud knows the device's staff account, so its sign-in's own updates are delivered.
  cloud.test.seedSyncRecords(storeId, "users", [{ id: user.id, username: user.username, role, store_id: storeId, _version: 1 }]);
  const { token } = cloud.test.issueToken(seeded.user.id);
  const storage = { kelvo_api_url: cloud.apiUrl, kelvo_active_store_id: storeId, auth_token: token, auth_token_issued_at: String(Date.now()) };
  return { storeId, user, database, storage };
}

async function openDangerZone(device: ReturnType<typeof linkedDevice>): Promise<Page> {
  const { page } = await openSignedIn(served, "/settings/danger-zone", { user: device.user, database: device.database, storage: device.storage });
  await page.getByText("Everything below is destructive").waitFor();
  return page;
}

async function confirmFactoryReset(page: Page) {
  await page.getByRole("button", { name: "Reset This Device" }).click();
  const dialog = page.getByRole("dialog", { name: "Factory Reset" });
  await dialog.getByLabel("Enter PIN to Confirm").pressSequentially(DEVICE_PIN);
  await dialog.getByRole("button", { name: "Reset All Data" }).click();
}

const toast = (page: Page, text: string) => page.locator("[data-sonner-toast]", { hasText: text }).last().waitFor();
/** Queue rows that are not crash reports (a crash report is a queued "bug" feedback row with a fingerprint). */
const NOT_CRASH_REPORT = "NOT (q.table_name = 'feedback' AND EXISTS (SELECT 1 FROM feedback f WHERE f.id = q.record_id AND f.type = 'bug' AND f.fingerprint IS NOT NULL))";
const count = async (page: Page, sql: string) => (await storedRows<{ n: number }>(page, `SELECT COUNT(*) AS n FROM ${sql}`))[0].n;

describe("the device's factory reset", () => {
  it("delivers its audit row first, then keeps only the stores and staff and unlinks the device", async () => {
    const device = linkedDevice("admin", (db, storeId) => {
      db.prepare("INSERT INTO sales (id, transaction_number, subtotal, total_amount, payment_method, store_id, _synced) VALUES ('s-old', 'TXN-OLD', 500, 500, 'cash', ?, 1)").run(storeId);
    });
    const page = await openDangerZone(device);
    await expectNoSeriousA11yViolationsInBothModes(page, "danger zone");
    const reloaded = page.waitForEvent("load");
    await confirmFactoryReset(page);
    await reloaded;

    const audits = cloud.test.syncRecords(device.storeId, "audit_logs").map((record) => record.data as { action: string; details: unknown });
    const reset = audits.find((audit) => audit.action === "FACTORY_RESET");
    expect(typeof reset?.details === "string" ? JSON.parse(reset.details) : reset?.details).toEqual({ cloud_linked: true });
    expect(await page.evaluate(() => localStorage.getItem("auth_token"))).toBeNull();
    expect([await count(page, "users WHERE id = 'u-admin'"), await count(page, "sales"), await count(page, "products"), await count(page, "_sync_queue")]).toEqual([1, 0, 0, 0]);

    // The device now stands unlinked, and a new tab signs its staff in with their PINs.
    await page.getByText("There is no cloud copy to fall back on in local-only mode", { exact: false }).waitFor();
    const tab = await page.context().newPage();
    await tab.goto(`${served.url}/dashboard`);
    await tab.getByRole("textbox", { name: "PIN" }).pressSequentially(DEVICE_PIN);
    await tab.locator("[data-slot=lock-overlay]").waitFor({ state: "detached" });
    await page.context().close();
  });

  it("warns about changes the cloud cannot take now, and keeps every row on Cancel", async () => {
    const device = linkedDevice("admin", (db, storeId) => {
      const now = new Date().toISOString();
      for (const n of [1, 2, 3]) {
        db.prepare("INSERT INTO sales (id, transaction_number, subtotal, total_amount, payment_method, store_id, _synced) VALUES (?, ?, 500, 500, 'cash', ?, 0)").run(`s-${n}`, `TXN-${n}`, storeId);
        db.prepare("INSERT INTO _sync_queue (table_name, record_id, operation, payload, created_at) VALUES ('sales', ?, 'INSERT', ?, ?)").run(`s-${n}`, JSON.stringify({ id: `s-${n}`, store_id: storeId }), now);
      }
      db.prepare("INSERT INTO feedback (id, type, content, fingerprint) VALUES ('f-1', 'bug', 'boom', 'pos|boom')").run();
      db.prepare("INSERT INTO _sync_queue (table_name, record_id, operation, payload, created_at) VALUES ('feedback', 'f-1', 'INSERT', '{}', ?)").run(now);
    });
    // The cloud is down from the start, so no sync of the sign-in delivers the sales either.
    const down = cloud.test.addFault({ kind: "refuse" });
    try {
      const page = await openDangerZone(device);
      await confirmFactoryReset(page);
      const warning = page.getByRole("dialog", { name: "Changes not yet in the cloud" });
      await warning.waitFor();
      const pending = await count(page, `_sync_queue q WHERE ${NOT_CRASH_REPORT}`);
      expect(pending).toBeGreaterThanOrEqual(3);
      await warning.getByText(`${pending} change(s) on this device have not reached the cloud yet. Resetting now deletes them for good.`).waitFor();
      await warning.getByRole("button", { name: "Cancel" }).click();
      await page.getByRole("dialog").waitFor({ state: "detached" });
      // Checked while the cloud is still down, before a scheduled sync could deliver the rows.
      expect([await count(page, "_sync_queue WHERE table_name = 'sales'"), await count(page, "sales"), await count(page, "products")]).toEqual([3, 3, 1]);
      expect(await page.evaluate(() => localStorage.getItem("auth_token"))).not.toBeNull();
      expect(await count(page, "audit_logs WHERE action = 'FACTORY_RESET'")).toBe(0);
      await page.context().close();
    } finally {
      cloud.test.removeFault(down);
    }
  });

  it("is only the owner's: a manager without the right sees why and no button", async () => {
    const page = await openDangerZone(linkedDevice("manager"));
    await page.getByText("Only the store owner can perform a factory reset.").waitFor();
    expect(await page.getByRole("button", { name: "Reset This Device" }).count()).toBe(0);
    await page.context().close();
  });
});

describe("cloud data resets", () => {
  it("send the type and password, and keep Confirm Reset off for a blank password", async () => {
    const page = await openDangerZone(linkedDevice());
    await page.getByRole("button", { name: "Show cloud data reset options" }).click();
    await page.getByRole("button", { name: "Clear Sales" }).click();
    const dialog = page.getByRole("dialog", { name: "Clear Sales" });
    const password = dialog.getByLabel("Enter your password to confirm");
    const confirm = dialog.getByRole("button", { name: "Confirm Reset" });
    await password.fill("   ");
    expect(await confirm.isDisabled()).toBe(true);
    await expectNoSeriousA11yViolationsInBothModes(page, "cloud reset password");
    cloud.test.clearRequests();
    await password.fill(PASSWORD);
    await confirm.click();
    await toast(page, "Clear Sales completed");
    expect(cloud.test.requests({ path: "/dashboard/reset" }).map((request) => request.body)).toEqual([{ type: "sales", password: PASSWORD }]);
    await dialog.waitFor({ state: "detached" });
    await page.context().close();
  });

  it("request an account's deletion with a reason, and withdraw it", async () => {
    const page = await openDangerZone(linkedDevice());
    await page.getByRole("button", { name: "Request Account Deletion" }).click();
    const dialog = page.getByRole("dialog", { name: "Request Account Deletion" });
    await dialog.getByLabel("Enter your password to confirm").fill(PASSWORD);
    await dialog.getByRole("button", { name: "Request Deletion" }).click();
    await toast(page, "Please provide a reason for the deletion request");
    await dialog.getByLabel("Reason for deletion").fill("  Closing the shop  ");
    await dialog.getByRole("button", { name: "Request Deletion" }).click();
    await toast(page, "Account deletion requested successfully.");
    await page.getByText("Reason: Closing the shop").waitFor();
    expect(cloud.test.requests({ path: "/profile/request-deletion" }).at(-1)?.body).toEqual({ reason: "Closing the shop", password: PASSWORD });

    await page.getByRole("button", { name: "Cancel Request" }).click();
    await toast(page, "Account deletion request cancelled successfully.");
    await page.getByRole("button", { name: "Request Account Deletion" }).waitFor();
    await page.context().close();
  });
});
