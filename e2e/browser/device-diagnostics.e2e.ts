// The device diagnostics on the inspection page in chromium, against the cloud stand-in: reading
// writes nothing, the empty queue's line, the rebuild of a diverged batch, and a refused send.
import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startDevCloud, type DevCloud } from "../../devcloud/server";
import { expectNoSeriousA11yViolationsInBothModes } from "../lib/a11y";
import { readKeyval, writeKeyval } from "../lib/keyval-store";
import { useServedBrowser } from "../lib/served-browser";
import { deviceImage, storedRows } from "../lib/signed-in-device";

const served = useServedBrowser();
let cloud: DevCloud;
let storeId: string;
beforeAll(async () => {
  cloud = await startDevCloud();
  storeId = cloud.test.seedAccount({ email: "owner@kano.test", password: "correct horse", store_name: "Kano Main" }).store.id;
});
afterAll(async () => {
  await cloud?.close();
});

const url = (path: string) => `${served.url}${path}`;

/** The store's device: one product whose batch holds 7 while its movements sum to 8; `troubled` adds a stuck change, a refused one and a crash. */
function diagnosedImage(troubled = false): number[] {
  return deviceImage({
    seed: (db) => {
      if (troubled) {
        const old = new Date(Date.now() - 3 * 3_600_000).toISOString();
        db.prepare(
          "INSERT INTO _sync_queue (table_name, record_id, operation, payload, created_at, retry_count, last_error) VALUES ('sales', 's-9', 'INSERT', ?, ?, 6, 'SQLSTATE[23000]: duplicate entry')",
        ).run(JSON.stringify({ id: "s-9", store_id: "another-store" }), old);
        db.prepare("INSERT INTO _sync_conflicts (table_name, record_id, reason, detected_at) VALUES ('products', 'p-9', 'version_conflict', ?)").run(old);
        db.prepare("INSERT INTO feedback (id, type, content, fingerprint, occurrence_count, last_occurred_at) VALUES ('f-1', 'bug', 'x', 'pos|Cannot read properties of undefined', 3, ?)").run(old);
      }
      db.prepare("INSERT INTO stores (id, name, store_type, is_initialized) VALUES (?, 'Kano Main', 'pharmacy', 1)").run(storeId);
      db.prepare("INSERT INTO products (id, name, store_id, _synced) VALUES ('p-1', 'paracetamol', ?, 1)").run(storeId);
      db.prepare("INSERT INTO stock_batches (id, product_id, quantity, is_active, store_id, _synced) VALUES ('b-1', 'p-1', 7, 1, ?, 1)").run(storeId);
      const movement = db.prepare("INSERT INTO stock_movements (id, stock_batch_id, product_id, movement_type, quantity, store_id, _synced) VALUES (?, 'b-1', 'p-1', 'x', ?, ?, 1)");
      movement.run("m-in", 10, storeId);
      movement.run("m-out", -2, storeId);
    },
  });
}

async function inspection() {
  const { code, email } = cloud.test.mintTillCode(storeId);
  const response = await fetch(`${cloud.apiUrl}/app/admin-till-session`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ email, code, store_id: storeId, device_id: "KLV-DIAG" }),
  });
  const answer = (await response.json()) as { session_id: string; expires_in: number; admin: { email: string } };
  return {
    admin: answer.admin,
    sessionId: answer.session_id,
    hardExpiresAt: new Date(Date.now() + answer.expires_in * 1000).toISOString(),
    idleExpiresAt: new Date(Date.now() + 20 * 60_000).toISOString(),
    storeId,
    deviceId: "KLV-DIAG",
  };
}

async function inspectedTill(troubled = false): Promise<Page> {
  const page = await (await served.browser.newContext({ viewport: { width: 1280, height: 900 }, timezoneId: "Africa/Lagos" })).newPage();
  await page.goto(url("/404.html"));
  await writeKeyval(page, "kelvora_db", diagnosedImage(troubled));
  await page.evaluate(
    ({ api, store, record }) => {
      localStorage.setItem("kelvo_api_url", api);
      localStorage.setItem("kelvo_active_store_id", store);
      sessionStorage.setItem("kelvo_till_inspection", record);
    },
    { api: cloud.apiUrl, store: storeId, record: JSON.stringify(await inspection()) },
  );
  return page;
}

async function savedBatchQuantity(page: Page): Promise<number> {
  const [row] = await storedRows<{ quantity: number }>(page, "SELECT quantity FROM stock_batches WHERE id = 'b-1'");
  return row.quantity;
}

const toast = (page: Page, text: string) => page.locator("[data-sonner-toast]", { hasText: text }).last().waitFor();

describe("device diagnostics during a till inspection", () => {
  it("reads without writing, rebuilds the diverged batch on request and explains a refused send", async () => {
    const page = await inspectedTill();
    await page.goto(url("/inspect"));
    await page.getByText(/^Read at \d\d:\d\d:\d\d$/).waitFor();
    await page.getByText("Nothing queued. Everything this device has changed is on the server.").waitFor();
    await page.getByRole("heading", { name: "Waiting to reach the cloud (0)" }).waitFor();
    expect(await page.getByRole("heading", { name: "Crashes recorded on this device" }).count()).toBe(0);
    await expectNoSeriousA11yViolationsInBothModes(page, "device diagnostics");

    // Reading the figures again leaves the saved database as it was (a reload would end the inspection).
    const before = await readKeyval(page, "kelvora_db");
    await page.getByRole("button", { name: "Refresh" }).click();
    await expect.poll(() => page.getByRole("button", { name: "Refresh" }).isEnabled()).toBe(true);
    expect(await readKeyval(page, "kelvora_db")).toEqual(before);

    cloud.test.addFault({ kind: "status", path: "/support", status: 429, body: { message: "Too Many Attempts." }, count: 1 });
    await page.getByRole("button", { name: "Send to support" }).click();
    await toast(page, "Too many reports sent just now. Download it instead, or wait a minute.");

    await page.getByRole("button", { name: "Rebuild 1 batch from history" }).click();
    const dialog = page.getByRole("dialog", { name: "Rebuild stock from movement history" });
    await dialog.getByText("Sets 1 batch(es) back to the sum of their own stock movements, on this device only.", { exact: false }).waitFor();
    await dialog.getByRole("button", { name: "Rebuild" }).click();
    await toast(page, "Rebuilt 1 batch(es), correcting 1 unit(s).");
    await page.getByRole("button", { name: /^Rebuild \d+ batch/ }).waitFor({ state: "detached" });
    await expect.poll(() => savedBatchQuantity(page), { timeout: 10_000 }).toBe(8);
    await page.context().close();
  });

  it("shows a troubled till's stuck and refused changes and its crashes", async () => {
    const page = await inspectedTill(true);
    await page.goto(url("/inspect"));
    await page.getByRole("heading", { name: "Stuck changes (1)" }).waitFor();
    for (const heading of ["Changes the server refused outright", "Crashes recorded on this device"]) {
      await page.getByRole("heading", { name: heading }).waitFor();
    }
    await page.getByText("SQLSTATE[23000]: duplicate entry").waitFor();
    await page.getByText("s-9 · server_error · payload store another-store").waitFor();
    await expectNoSeriousA11yViolationsInBothModes(page, "device diagnostics, troubled till");
    await page.context().close();
  });
});
