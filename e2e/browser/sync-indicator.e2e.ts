// The sync indicator in chromium on the product's pages, against the cloud stand-in: unlinked and
// not backed up, a pressed sync, and an expired cloud session with its re-link dialog.
import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startDevCloud, type DevCloud } from "../../devcloud/server";
import { expectNoSeriousA11yViolationsInBothModes } from "../lib/a11y";
import { useServedBrowser } from "../lib/served-browser";
import { deviceImage, openSignedIn, signInWithPin, type DeviceUser } from "../lib/signed-in-device";

const served = useServedBrowser();
let cloud: DevCloud;
beforeAll(async () => {
  cloud = await startDevCloud();
});
afterAll(async () => {
  await cloud?.close();
});

let businesses = 0;
/** A business on the stand-in, this device of its store and its administrator; `linked` stores a token. */
function device({ linked, queuedRows = 0, typePin = true }: { linked: boolean; queuedRows?: number; typePin?: boolean }) {
  businesses += 1;
  const seeded = cloud.test.seedAccount({ email: `owner${businesses}@oyo.test`, password: "correct horse", first_name: "Ada", store_name: "Oyo Main" });
  const storeId = seeded.store.id;
  const admin: DeviceUser = { id: "u-admin", first_name: "Ada", last_name: "Obi", username: "ada", role: "admin", store_id: storeId };
  const database = deviceImage({
    users: [admin],
    seed: (db) => {
      db.prepare(`INSERT INTO stores (id, name, store_type, is_initialized, auto_sync_enabled, auto_sync_interval, permission_groups_seeded_at, permission_catalog_version)
         VALUES (?, 'Oyo Main', 'pharmacy', 1, 1, 30, '2026-01-01T00:00:00Z', 3)`).run(storeId);
      for (let n = 0; n < queuedRows; n++) {
        db.prepare("INSERT INTO customers (id, first_name, store_id) VALUES (?, 'Bola', ?)").run(`c-${n}`, storeId);
        db.prepare("INSERT INTO _sync_queue (table_name, record_id, operation, payload, created_at) VALUES ('customers', ?, 'INSERT', '{}', '2026-01-01T00:00:00Z')").run(`c-${n}`);
      }
    },
  });
  // The sidebar drawn wide, so the indicator shows its label and last-synced line.
  const storage: Record<string, string> = { kelvo_api_url: cloud.apiUrl, kelvo_active_store_id: storeId, sidebar_collapsed: "false", kelvo_orphan_requeue_v1: "1" };
  if (linked) {
    // The cloud knows this till's administrator, so the sign-in's update of their row is taken.
    cloud.test.seedSyncRecords(storeId, "users", [{ id: admin.id, first_name: "Ada", store_id: storeId }]);
    storage.auth_token = cloud.test.issueToken(seeded.user.id).token;
    storage.auth_token_issued_at = String(Date.now());
  }
  return openSignedIn(served, "/dashboard", { user: admin, database, storage, typePin });
}

const indicator = (page: Page) => page.locator("aside [data-slot=sync-indicator]");
const tooltip = async (page: Page) => {
  await indicator(page).getByRole("button").first().hover();
  const tip = page.getByRole("tooltip");
  await tip.waitFor();
  return tip.textContent();
};

describe("the sync indicator", () => {
  it("tells an unlinked till that it is not linked, and then that its changes are not backed up", async () => {
    // Behind the lock screen nothing is queued yet; signing in queues its own rows.
    const { page } = await device({ linked: false, typePin: false });
    await indicator(page).getByText("Not Linked").waitFor();
    await signInWithPin(page);
    await indicator(page).getByText("Not Backed Up").waitFor();
    expect(await tooltip(page)).toMatch(/This till is not linked to the cloud, so \d+ local changes are not backed up\./);
    await page.mouse.move(600, 400);
    await expectNoSeriousA11yViolationsInBothModes(page, "sync indicator, not backed up");
    await page.context().close();
  });

  it("syncs on a press and then shows the cloud active", async () => {
    const { page } = await device({ linked: true, queuedRows: 2 });
    // The sign-in's own rows wait for the next sync.
    await indicator(page).getByText("Pending Sync").waitFor();
    cloud.test.clearRequests();
    await indicator(page).getByRole("button", { name: "Sync now" }).click();
    await page.locator("[data-sonner-toast]", { hasText: "Sync completed successfully" }).waitFor();
    await indicator(page).getByText("Last synced 1 min ago").waitFor();
    expect(cloud.test.requests({ path: "/app/sync/pull" }).length).toBe(1);
    await indicator(page).getByText("Cloud Active").waitFor();
    await page.context().close();
  });

  it("opens Connection Expired when the cloud refuses the token and its refresh", async () => {
    const { page } = await device({ linked: true, queuedRows: 1 });
    await indicator(page).getByText("Pending Sync").waitFor();
    const unauthenticated = { kind: "status" as const, status: 401, body: { message: "Unauthenticated." } };
    cloud.test.addFault({ ...unauthenticated, path: "/app/sync/*" });
    cloud.test.addFault({ ...unauthenticated, path: "/refresh" });
    await indicator(page).getByRole("button").first().click();
    const dialog = page.getByRole("dialog", { name: "Connection Expired" });
    await dialog.waitFor();
    await indicator(page).getByText("Sync Error").waitFor();
    await expectNoSeriousA11yViolationsInBothModes(page, "connection expired");
    await dialog.getByRole("button", { name: "Re-link Cloud Account" }).click();
    await page.waitForURL(/\/settings\/data$/);
    cloud.test.clearFaults();
    await page.context().close();
  });
});
