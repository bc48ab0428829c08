import Database from "better-sqlite3";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { SCHEMA_SQL } from "../../frontend/data/schema";
import { writeKeyval } from "../lib/keyval-store";
import { useServedBrowser } from "../lib/served-browser";
import { waitForPageContent } from "../lib/signed-in-device";

const REFUSAL = "You don't have permission to access this page";
const SALES_STAFF = { id: "u-sales", first_name: "Ada", last_name: "", username: "ada", role: "sales_staff", store_id: "store-1" };
const MANAGER = { id: "u-manager", first_name: "Bayo", last_name: "", username: "bayo", role: "manager", store_id: "store-1" };

/**
 * A device database with one store (its groups already seeded), a sales-staff account on the role
 * defaults and a manager whose group manages products but may not view suppliers.
 */
function deviceImage(): number[] {
  const db = new Database(":memory:");
  db.exec(SCHEMA_SQL);
  db.prepare("INSERT INTO stores (id, name, is_initialized, permission_groups_seeded_at, permission_catalog_version) VALUES ('store-1', 'Main', 1, '2026-01-01T00:00:00Z', 3)").run();
  db.prepare(
    "INSERT INTO permission_groups (id, store_id, name, based_on_role, is_default, permissions) VALUES ('g-floor', 'store-1', 'Floor manager', 'manager', 0, ?)",
  ).run(JSON.stringify(["manage_products", "manage_purchase_orders", "process_sales"]));
  const addUser = db.prepare("INSERT INTO users (id, first_name, username, pin, role, store_id, permission_group_id, is_active) VALUES (?, ?, ?, '1234', ?, 'store-1', ?, 1)");
  addUser.run(SALES_STAFF.id, SALES_STAFF.first_name, SALES_STAFF.username, SALES_STAFF.role, null);
  addUser.run(MANAGER.id, MANAGER.first_name, MANAGER.username, MANAGER.role, "g-floor");
  const bytes = Array.from(db.serialize());
  db.close();
  return bytes;
}

describe("page guard with the real session", () => {
  const served = useServedBrowser();
  const image = deviceImage();

  /** A tab whose device holds the database above and whose browser session has `user` signed in. */
  async function signedInTab(user: object): Promise<Page> {
    const page = await (await served.browser.newContext()).newPage();
    await page.goto(`${served.url}/404.html`);
    await writeKeyval(page, "kelvora_db", image);
    await page.evaluate((saved) => {
      localStorage.setItem("kelvo_user", saved);
      sessionStorage.setItem("kelvo_session_authenticated", "1");
    }, JSON.stringify(user));
    return page;
  }

  async function expectRefused(page: Page, path: string) {
    await page.goto(`${served.url}${path}`);
    await page.getByText(REFUSAL).waitFor();
    await page.waitForURL(`${served.url}/dashboard`);
  }

  it("lets sales staff into expenses only", async () => {
    const page = await signedInTab(SALES_STAFF);
    for (let load = 0; load < 2; load++) {
      if (load === 0) await page.goto(`${served.url}/expenses`);
      else await page.reload();
      await waitForPageContent(page);
      expect(page.url()).toBe(`${served.url}/expenses`);
      await expect(page.getByText(REFUSAL).count()).resolves.toBe(0);
    }
    await expectRefused(page, "/procurement");
    await page.context().close();
  });

  it("holds a manager to their group's keys, also after a reload", async () => {
    const page = await signedInTab(MANAGER);
    await page.goto(`${served.url}/procurement`);
    await waitForPageContent(page);
    expect(page.url()).toBe(`${served.url}/procurement`);

    await expectRefused(page, "/procurement/vendors");
    await expectRefused(page, "/procurement/vendors");
    await page.context().close();
  });
});
