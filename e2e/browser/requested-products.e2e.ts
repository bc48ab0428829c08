// The requested products tab on the real /procurement/requests page, signed in by PIN.
import type Database from "better-sqlite3";
import type { Page } from "playwright-core";
import { afterEach, describe, expect, it } from "vitest";
import { expectNoSeriousA11yViolationsInBothModes } from "../lib/a11y";
import { useServedBrowser } from "../lib/served-browser";
import { DEVICE_STORE_ID, deviceImage, deviceUser, openSignedIn, storedRows } from "../lib/signed-in-device";

const USERS = { manager: deviceUser("manager") } as const;

function seedRequests(db: Database.Database): void {
  const add = db.prepare(
    "INSERT INTO requested_products (id, product_name, requested_by_customer, request_count, quantity, notes, status, created_at, store_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
  );
  add.run("r-once", "glucometer strips", null, 1, 1, null, "pending", "2026-12-03T09:00:00.000Z", DEVICE_STORE_ID);
  add.run("r-most", "insulin pen", "Ada, Bayo", 4, 9, "pen needles too", "pending", "2026-12-01T09:00:00.000Z", DEVICE_STORE_ID);
  add.run("r-twice", "cough drops", "Chidi", 2, 2, null, "ordered", "2026-12-02T09:00:00.000Z", DEVICE_STORE_ID);
  db.prepare("INSERT INTO products (id, name, selling_price, store_id) VALUES ('p-1', 'paracetamol 500mg', 300, ?)").run(DEVICE_STORE_ID);
}

describe("requested products in the browser, signed in by PIN", () => {
  const served = useServedBrowser();
  const pageErrors: string[] = [];
  afterEach(() => {
    expect(pageErrors.splice(0)).toEqual([]);
  });

  async function open(user: keyof typeof USERS, path: string, seed?: (db: Database.Database) => void, width = 1280): Promise<Page> {
    const database = deviceImage({ users: Object.values(USERS), seed });
    const { page, errors } = await openSignedIn(served, path, { user: USERS[user], database, viewport: { width, height: 900 } });
    page.on("pageerror", (error) => pageErrors.push(error.message));
    pageErrors.push(...errors);
    return page;
  }

  const productColumn = (page: Page) => page.getByRole("row").locator("td:first-child > span:first-child").allTextContents();

  it("lists the most requested first, marks one ordered and removes another", async () => {
    const page = await open("manager", "/procurement/requests", seedRequests);
    await page.getByRole("row", { name: /insulin pen/ }).waitFor();
    expect(await productColumn(page)).toEqual(["insulin pen", "cough drops", "glucometer strips"]);
    const most = page.getByRole("row", { name: /insulin pen/ });
    expect(await most.innerText()).toMatch(/insulin pen\s+Note: pen needles too\s+Ada, Bayo\s+Qty: 9\s+4 requests\s+Pending\s+01\/12\/2026/);
    await expectNoSeriousA11yViolationsInBothModes(page, "requested products table");

    await most.getByRole("button", { name: "Mark Ordered" }).click();
    await page.getByText("Marked as ordered").waitFor();
    await expect.poll(() => storedRows(page, "SELECT status FROM requested_products WHERE id = 'r-most'")).toEqual([{ status: "ordered" }]);
    expect(await most.getByRole("button", { name: "Mark Ordered" }).count()).toBe(0);

    await page.getByRole("row", { name: /glucometer strips/ }).getByRole("button", { name: "Delete request" }).click();
    await page.getByText("Request removed").waitFor();
    await page.getByRole("row", { name: /glucometer strips/ }).waitFor({ state: "detached" });
    await expect.poll(() => storedRows(page, "SELECT _deleted FROM requested_products WHERE id = 'r-once'")).toEqual([{ _deleted: 1 }]);

    await page.getByRole("button", { name: "Pending" }).click();
    await page.getByText("No requested products found").waitFor();
    await page.getByRole("button", { name: "All" }).click();
    await page.getByPlaceholder("Search requested items...").fill("bayo");
    expect(await productColumn(page)).toEqual(["insulin pen"]);
  });

  it("opens the log dialog from ?action=add, hints at a product already carried and logs the request", async () => {
    const page = await open("manager", "/procurement/requests?action=add", seedRequests);
    const dialog = page.getByRole("dialog", { name: "Log Missing Product" });
    await dialog.waitFor();
    await expect.poll(() => page.evaluate(() => window.location.search)).toBe("");
    await dialog.getByLabel("Product Name *").fill("paracetmol");
    await dialog.getByText("We may already carry").waitFor();
    await dialog.getByText("PARACETAMOL 500MG").waitFor();
    await expectNoSeriousA11yViolationsInBothModes(page, "log missing product dialog with the hint");
    await dialog.getByLabel("Product Name *").fill("  vitamin d3 ");
    await dialog.getByLabel("Quantity Asked For").fill("3");
    await dialog.getByLabel("Note (Optional)").fill("1000 IU");
    await dialog.getByRole("button", { name: "Save Request" }).click();
    await page.getByText("Request logged successfully").waitFor();
    await page.getByRole("row", { name: /vitamin d3/ }).waitFor();
    expect(await storedRows(page, "SELECT product_name, quantity, notes, status FROM requested_products WHERE product_name = 'vitamin d3'")).toEqual([
      { product_name: "vitamin d3", quantity: 3, notes: "1000 IU", status: "pending" },
    ]);
  });

  it("shows cards on a narrow screen", async () => {
    const page = await open("manager", "/procurement/requests", seedRequests, 480);
    const card = page.locator("[data-request-id=r-most]");
    await card.waitFor();
    expect(await card.innerText()).toMatch(/insulin pen\s+Note: pen needles too\s+Ada, Bayo · Qty 9 · 4 requests\s+01\/12\/2026\s+Pending/);
    await expectNoSeriousA11yViolationsInBothModes(page, "requested products cards");
    await card.getByRole("button", { name: "Mark as ordered" }).click();
    await page.getByText("Marked as ordered").waitFor();
    expect(await card.getByRole("button", { name: "Mark as ordered" }).count()).toBe(0);
  });
});
