// The push in chromium on the browser engine, against the cloud stand-in in this process: a change
// the server refused for good is dropped and the user is told in the frame's toast area.
import path from "node:path";
import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startDevCloud, type DevCloud } from "../../devcloud/server";
import { expectNoSeriousA11yViolations } from "../lib/a11y";
import { useServedBrowser } from "../lib/served-browser";
import { bundleTestPage } from "../lib/test-page";

const bundlePushPage = () =>
  bundleTestPage({
    name: "sync-push",
    entry: path.join(import.meta.dirname, "sync-push-page/sync-push-page.tsx"),
    styles: path.join(import.meta.dirname, "sync-push-page/sync-push-page.css"),
    withSqlEngine: true,
  });

describe("push in the browser", () => {
  const served = useServedBrowser(bundlePushPage);
  let cloud: DevCloud;
  beforeAll(async () => {
    cloud = await startDevCloud();
  });
  afterAll(async () => {
    await cloud?.close();
  });

  async function open(storage: Record<string, string>): Promise<Page> {
    const page = await (await served.browser.newContext({ timezoneId: "Africa/Lagos" })).newPage();
    const errors: string[] = [];
    page.on("pageerror", (error) => errors.push(error.message));
    await page.addInitScript((entries) => {
      for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, value);
    }, storage);
    await page.goto(`${served.url}/`);
    await expect(page.evaluate(() => window.kelvora.ready)).resolves.toBe("open");
    expect(errors).toEqual([]);
    return page;
  }

  it("drops a change refused for a version conflict and says so in a toast", async () => {
    const { user, store } = cloud.test.seedAccount({ email: "owner@shop.test", password: "correct horse", store_name: "Shop" });
    const { token } = cloud.test.issueToken(user.id);
    const page = await open({ kelvo_api_url: cloud.apiUrl, auth_token: token, auth_token_issued_at: String(Date.now()), kelvo_active_store_id: store.id });
    cloud.test.refusePushItems({ table_name: "customers", reason: "version_conflict" });
    await page.evaluate(async (storeId) => {
      const { db } = window.kelvora;
      await db.execute("INSERT INTO customers (id, first_name, store_id) VALUES ('c-1', 'Ada', ?)", [storeId]);
      await db.execute("INSERT INTO _sync_queue (table_name, record_id, operation, payload, created_at) VALUES ('customers', 'c-1', 'UPDATE', ?, ?)", [
        JSON.stringify({ first_name: "Ada", _version: 1 }),
        new Date().toISOString(),
      ]);
    }, store.id);
    await expect(page.evaluate(() => window.kelvora.push())).resolves.toEqual({ pushed: 0, failedBatches: 0 });
    const text = "A change to a customer could not be saved because the record changed since this edit. The server's current version was kept.";
    await page.locator("[data-sonner-toast]", { hasText: text }).waitFor();
    await expect(page.evaluate(() => window.kelvora.db.query("SELECT COUNT(*) AS n FROM _sync_queue WHERE table_name = 'customers'"))).resolves.toEqual([{ n: 0 }]);
    expect(cloud.test.pushes().map((push) => push.storeId)).toEqual([store.id]);

    await page.mouse.move(0, 0);
    await expectNoSeriousA11yViolations(page, "conflict toast, light");
    await page.emulateMedia({ colorScheme: "dark" });
    await page.evaluate(() => document.documentElement.classList.replace("light", "dark"));
    await expectNoSeriousA11yViolations(page, "conflict toast, dark");
  });
});
