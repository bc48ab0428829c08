// The Data & Sync tab in chromium on the product's pages, against the cloud stand-in: linking from
// "Link & Sync" runs the sync, the browser backup's name and content, and restoring one file twice.
import { readFile } from "node:fs/promises";
import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startDevCloud, type DevCloud } from "../../devcloud/server";
import { expectNoSeriousA11yViolationsInBothModes } from "../lib/a11y";
import { useServedBrowser } from "../lib/served-browser";
import { DEVICE_PIN, deviceImage, openSignedIn, storedRows, type DeviceUser } from "../lib/signed-in-device";

const served = useServedBrowser();
const PASSWORD = "correct horse";
let cloud: DevCloud;
beforeAll(async () => {
  cloud = await startDevCloud();
});
afterAll(async () => {
  await cloud?.close();
});

/** A business on the stand-in and this device of its store, whose administrator is signed in here. */
let businesses = 0;
function business() {
  businesses += 1;
  const email = `owner${businesses}@ilorin.test`;
  const seeded = cloud.test.seedAccount({ email, password: PASSWORD, first_name: "Ada", store_name: "Ilorin Main" });
  const storeId = seeded.store.id;
  const admin: DeviceUser = { id: "u-admin", first_name: "Ada", last_name: "Obi", username: "ada", role: "admin", store_id: storeId };
  const image = (products: string[] = [], isDemo = 0) =>
    deviceImage({
      users: [admin],
      seed: (db) => {
        db.prepare("INSERT INTO stores (id, name, store_type, is_initialized, is_demo) VALUES (?, 'Ilorin Main', 'pharmacy', 1, ?)").run(storeId, isDemo);
        for (const name of products) db.prepare("INSERT INTO products (id, name, store_id) VALUES (?, ?, ?)").run(`p-${name}`, name, storeId);
      },
    });
  return { email, storeId, admin, image };
}

const toast = (page: Page, text: string | RegExp) => page.locator("[data-sonner-toast]", { hasText: text }).last().waitFor();

describe("the Data & Sync tab", () => {
  it("links from Link & Sync and then syncs", async () => {
    const { email, storeId, admin, image } = business();
    const { page } = await openSignedIn(served, "/settings/data", { user: admin, database: image(), storage: { kelvo_api_url: cloud.apiUrl, kelvo_active_store_id: storeId } });
    await page.getByText("Local Mode (Not Linked)").waitFor();
    await expectNoSeriousA11yViolationsInBothModes(page, "data and sync, not linked");

    await page.getByRole("button", { name: "Link & Sync" }).click();
    await page.getByLabel("Cloud Email").fill(email);
    await page.getByLabel("Cloud Password").fill(PASSWORD);
    await page.getByRole("button", { name: "Link Account" }).click();
    await toast(page, /^Sync complete! Pushed \d+, Pulled \d+$/);
    await page.getByText("Connected to Cloud").waitFor();
    expect(cloud.test.pushes().some((push) => push.storeId === storeId && push.manual)).toBe(true);
    await page.getByRole("button", { name: "Resync" }).waitFor();
    await page.context().close();
  });

  it("names the browser backup by the UTC date and time, and restores one file twice", async () => {
    const { storeId, admin, image } = business();
    const { page } = await openSignedIn(served, "/settings/data", {
      user: admin,
      database: image(["kept"]),
      acceptDownloads: true,
      storage: { kelvo_active_store_id: storeId },
    });
    // 00:30 on 6 March in Lagos is still 5 March in UTC.
    await page.clock.setFixedTime(Date.parse("2026-03-05T23:30:00.000Z"));
    const [download] = await Promise.all([page.waitForEvent("download"), page.getByRole("button", { name: "Download", exact: true }).click()]);
    expect(download.suggestedFilename()).toBe("kelvora_backup_2026-03-05_23-30-00.klv");
    const backupPath = (await download.path())!;
    expect((await readFile(backupPath)).subarray(0, 15).toString()).toBe("SQLite format 3");
    await toast(page, "Backup downloaded successfully");

    await page.getByRole("button", { name: "Undo", exact: true }).click();
    await page.getByRole("dialog", { name: "Undo the last restore?" }).getByRole("button", { name: "Undo Restore" }).click();
    await toast(page, "No previous restore to undo.");

    const file = { name: "shop.klv", mimeType: "application/octet-stream", buffer: Buffer.from(image(["restored"])) };
    for (const round of [1, 2]) {
      await page.getByLabel("Backup file to restore").setInputFiles(file);
      const dialog = page.getByRole("dialog", { name: "Restore from backup?" });
      await dialog.getByRole("button", { name: "Restore Data" }).click();
      const reloaded = page.waitForEvent("load");
      await toast(page, "Database restored successfully. Page will reload.");
      await reloaded;
      expect(await storedRows(page, "SELECT name FROM products ORDER BY name"), `round ${round}`).toEqual([{ name: "restored" }]);
      // The reload may ask for the PIN again before the tab comes back.
      const pin = page.getByRole("textbox", { name: "PIN" });
      const restoreButton = page.getByRole("button", { name: "Restore", exact: true });
      await pin.or(restoreButton).first().waitFor();
      if (await pin.isVisible()) await pin.pressSequentially(DEVICE_PIN);
      await restoreButton.waitFor();
    }
    await page.context().close();
  });

  it("seeds a demo store after its confirmation", async () => {
    const { storeId, admin, image } = business();
    const { page } = await openSignedIn(served, "/settings/data", { user: admin, database: image([], 1), storage: { kelvo_active_store_id: storeId } });
    await page.getByRole("heading", { name: "Demo Data", exact: true }).waitFor();
    await expectNoSeriousA11yViolationsInBothModes(page, "data and sync, demo store");
    await page.getByRole("button", { name: "Seed Demo Data" }).click();
    await page.getByRole("dialog", { name: "Seed Demo Data" }).getByRole("button", { name: "Seed Demo Data" }).click();
    await toast(page, "Demo data loaded");
    expect(await storedRows(page, "SELECT COUNT(*) AS n FROM sales WHERE transaction_number LIKE 'DEMO-%'")).toEqual([{ n: 12 }]);
    await page.context().close();
  });
});
