// The cycle count in chromium against the cloud stand-in: the sync it starts with, the count
// session shared by two tills (two profiles of one store), and the count sheet's downloads.
import { readFileSync } from "node:fs";
import type Database from "better-sqlite3";
import ExcelJS from "exceljs";
import type { BrowserContext, Page } from "playwright-core";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { startDevCloud, type DevCloud } from "../../devcloud/server";
import { expectNoSeriousA11yViolationsInBothModes } from "../lib/a11y";
import { useServedBrowser } from "../lib/served-browser";
import { DEVICE_PIN, DEVICE_STORE_ID, deviceImage, deviceUser, openSignedIn, storedRows } from "../lib/signed-in-device";

const MANAGER = deviceUser("manager");
const served = useServedBrowser();
const AUDIT_PENDING_OPS = "kelvo_audit_session_pending_ops";

let cloud: DevCloud;
let storage: Record<string, string>;
const contexts: BrowserContext[] = [];

beforeEach(async () => {
  cloud = await startDevCloud();
  const { accountId, user } = cloud.test.seedAccount({ email: "owner@count.test", password: "correct horse", store_name: "Head office" });
  cloud.test.seedStore(accountId, { id: DEVICE_STORE_ID, name: "Lagos Main" });
  const { token } = cloud.test.issueToken(user.id);
  storage = { kelvo_api_url: cloud.apiUrl, auth_token: token, auth_token_issued_at: String(Date.now()) };
});

afterEach(async () => {
  for (const context of contexts.splice(0)) await context.close();
  await cloud?.close();
});

function stockedProducts(db: Database.Database, queueOne = false): void {
  const product = db.prepare("INSERT INTO products (id, name, selling_price, reorder_level, base_unit, barcode, store_id, created_at) VALUES (?, ?, ?, 2, 'Tablet', ?, 'store-1', ?)");
  const batch = db.prepare("INSERT INTO stock_batches (id, product_id, batch_number, quantity, cost_price, expiry_date, is_active, store_id, created_at) VALUES (?, ?, ?, ?, 100, '2031-01-01', 1, 'store-1', '2026-12-01T08:00:00Z')");
  const movement = db.prepare(
    "INSERT INTO stock_movements (id, stock_batch_id, product_id, movement_type, quantity, unit_cost, reference_type, store_id, created_at) VALUES (?, ?, ?, 'purchase', ?, 100, 'purchase_order', 'store-1', '2026-12-01T08:00:00Z')",
  );
  [
    ["p-amox", "amoxil", 12, "1111"],
    ["p-para", "paracetamol", 30, "2222"],
    ["p-vitc", "vitamin c", 8, "3333"],
  ].forEach(([id, name, units, barcode], n) => {
    product.run(id, name, 500, barcode, `2026-12-0${n + 1}T08:00:00Z`);
    batch.run(`b-${id}`, id, `LOT-${id}`, units);
    movement.run(`m-${id}`, `b-${id}`, id, units);
  });
  if (queueOne) {
    db.prepare("INSERT INTO _sync_queue (table_name, record_id, operation, payload, created_at) VALUES ('products', 'p-amox', 'INSERT', ?, '2026-12-01T08:00:00Z')").run(
      JSON.stringify({ id: "p-amox", name: "amoxil", store_id: "store-1" }),
    );
  }
}

async function openTill(options: { queueOne?: boolean; offline?: boolean; downloads?: boolean } = {}): Promise<Page> {
  const database = deviceImage({ users: [MANAGER], seed: (db) => stockedProducts(db, options.queueOne) });
  const { page } = await openSignedIn(served, "/inventory/overview", { user: MANAGER, database, storage, acceptDownloads: options.downloads, viewport: { width: 1440, height: 900 } });
  contexts.push(page.context());
  if (options.offline) await page.context().setOffline(true);
  return page;
}

const overlay = (page: Page) => page.locator("[data-slot=inventory-audit-overlay]");
const openCount = (page: Page) => page.getByRole("button", { name: "Start Audit" }).click();
const countRow = (page: Page, id: string) => overlay(page).locator(`[data-slot=count-row][data-product-id=${id}]`);

describe("the sync before a count", () => {
  it.each([
    {
      name: "failed push batches",
      setUp: async () => cloud.test.addFault({ kind: "status", status: 500, path: "/app/sync/push" }),
      options: { queueOne: true },
      expectShown: async (page: Page) => {
        await overlay(page).getByText("The latest stock is in, but some changes from this till didn't upload yet. They retry automatically.").waitFor();
        await countRow(page, "p-amox").waitFor();
      },
    },
    {
      name: "a pull answered with 500",
      setUp: async () => cloud.test.addFault({ kind: "status", status: 500, path: "/app/sync/pull", body: { message: "Pull is down" } }),
      options: {},
      expectShown: async (page: Page) => {
        const failed = overlay(page).locator("[data-slot=count-presync-failed]");
        await failed.getByText("Couldn't sync the latest stock").waitFor();
        expect(await overlay(page).getByRole("button", { name: "Review & submit" }).isDisabled()).toBe(true);
        await failed.getByRole("button", { name: "Retry" }).waitFor();
        await failed.getByRole("button", { name: "Count anyway" }).click();
        const question = page.getByRole("dialog", { name: "Count without the latest stock?" });
        await question.getByRole("button", { name: "Count anyway" }).click();
        await overlay(page).locator("[data-slot=count-stale-note]").waitFor();
        await countRow(page, "p-amox").waitFor();
      },
    },
    {
      name: "an offline till",
      setUp: async () => undefined,
      options: { offline: true },
      expectShown: async (page: Page) => {
        await overlay(page).locator("[data-slot=count-stale-note]").waitFor();
        await overlay(page).getByText("Saved locally · syncs when online").waitFor();
        await countRow(page, "p-amox").waitFor();
      },
    },
  ])("with $name", async ({ setUp, options, expectShown }) => {
    await setUp();
    const page = await openTill(options);
    await openCount(page);
    await expectShown(page);
  });
});

describe("two tills counting one store", () => {
  it("shares the count: one session with every row, the other till watching, uploads, and a completion queued offline", async () => {
    const a = await openTill();
    await openCount(a);
    await countRow(a, "p-amox").waitFor();
    await expect.poll(() => cloud.test.requests({ method: "POST", path: "/app/audit-sessions" }).length, { timeout: 15_000 }).toBe(1);
    const [start] = cloud.test.requests({ method: "POST", path: "/app/audit-sessions" });
    expect((start.body as { items: { product_id: string }[] }).items.map((item) => item.product_id).sort()).toEqual(["p-amox", "p-para", "p-vitc"]);
    await overlay(a).getByText("Cloud-backed · Synced").waitFor();

    const b = await openTill();
    await openCount(b);
    const [session] = cloud.test.auditSessions(DEVICE_STORE_ID) as { id: string; active_till_name: string }[];
    await overlay(b).getByText(`Inspection Mode · ${session.active_till_name}`).waitFor();
    expect(await countRow(b, "p-amox").getByRole("spinbutton", { name: "Counted quantity of AMOXIL" }).isDisabled()).toBe(true);

    const field = countRow(a, "p-amox").getByRole("spinbutton", { name: "Counted quantity of AMOXIL" });
    await field.click();
    await a.keyboard.type("10");
    const uploads = () => cloud.test.requests({ path: `/app/audit-sessions/${session.id}/sync-items` });
    await expect.poll(() => uploads().length, { timeout: 10_000 }).toBe(1);
    expect(uploads()[0].body).toMatchObject({ lease_version: 1, items: [{ product_id: "p-amox", counted_quantity: 10, system_quantity: 12, counted: true }] });

    await a.context().setOffline(true);
    await overlay(a).getByRole("button", { name: "Review & submit" }).click();
    await overlay(a).getByText("Qty: 12 → 10").waitFor();
    await overlay(a).getByRole("button", { name: "Submit audit" }).click();
    await overlay(a).getByText("Audit submitted").waitFor();
    await expect.poll(() => a.evaluate((key) => localStorage.getItem(key), AUDIT_PENDING_OPS)).toContain('"complete"');
    await expect.poll(() => storedRows(a, "SELECT id FROM stock_audits")).toHaveLength(1);
    const [audit] = await storedRows<{ id: string }>(a, "SELECT id FROM stock_audits");

    await a.context().setOffline(false);
    const completions = () => cloud.test.requests({ path: `/app/audit-sessions/${session.id}/complete` });
    await expect.poll(() => completions().filter((request) => request.status === 200).length, { timeout: 10_000 }).toBe(1);
    expect(completions().at(-1)!.body).toMatchObject({ submitted_stock_audit_id: audit.id, lease_version: 1 });
    await expect.poll(() => a.evaluate((key) => localStorage.getItem(key), AUDIT_PENDING_OPS)).toBeNull();
  });
});

describe("an unfinished count on this device", () => {
  it("keeps three ticked rows through a reload, and Start over clears them and abandons the session", async () => {
    const page = await openTill();
    await openCount(page);
    for (const name of ["AMOXIL", "PARACETAMOL", "VITAMIN C"]) await overlay(page).getByRole("checkbox", { name: `Mark ${name} as counted` }).click();
    const countedDrafts = async () =>
      (await storedRows<{ items_json: string }>(page, "SELECT items_json FROM stock_audit_drafts WHERE store_id = ?", [DEVICE_STORE_ID])).flatMap((row) =>
        (JSON.parse(row.items_json) as { id: string; counted?: boolean }[]).filter((item) => item.counted).map((item) => item.id),
      );
    await expect.poll(countedDrafts, { timeout: 10_000 }).toEqual(["p-vitc", "p-para", "p-amox"]);

    await page.reload();
    // A reload keeps the tab's session; should the till lock, the PIN opens it again.
    const pin = page.getByRole("textbox", { name: "PIN" });
    await pin.or(page.getByRole("button", { name: "Start Audit" })).first().waitFor();
    if (await pin.isVisible()) {
      await pin.pressSequentially(DEVICE_PIN);
      await page.locator("[data-slot=lock-overlay]").waitFor({ state: "detached" });
    }
    await openCount(page);
    for (const name of ["AMOXIL", "PARACETAMOL", "VITAMIN C"]) {
      await expect.poll(() => overlay(page).getByRole("checkbox", { name: `Mark ${name} as counted` }).isChecked()).toBe(true);
    }

    await overlay(page).getByRole("button", { name: "More" }).click();
    await page.getByRole("menuitem", { name: "Start over" }).click();
    await page.getByRole("dialog", { name: "Start this count over?" }).getByRole("button", { name: "Start over" }).click();
    await expect.poll(() => overlay(page).getByRole("checkbox", { name: "Mark AMOXIL as counted" }).isChecked()).toBe(false);
    await expect.poll(countedDrafts).toEqual([]);
    await expect.poll(() => (cloud.test.auditSessions(DEVICE_STORE_ID) as { status: string; end_reason: string | null }[]).find((s) => s.status === "abandoned")?.end_reason).toBe("Started over");
  });
});

describe("the count sheet's files", () => {
  it("downloads CSV and Excel sheets with the sheet's columns", async () => {
    const page = await openTill({ downloads: true });
    await openCount(page);
    await countRow(page, "p-amox").waitFor();
    await expectNoSeriousA11yViolationsInBothModes(page, "count sheet");
    const headers = ["#", "Product", "Category", "System Qty", "Counted Qty", "Notes"];

    const exportAs = async (label: string) => {
      await overlay(page).getByRole("button", { name: "More" }).click();
      const [download] = await Promise.all([page.waitForEvent("download"), page.getByRole("menuitem", { name: label }).click()]);
      return { name: download.suggestedFilename(), path: (await download.path())! };
    };
    const csv = await exportAs("Export CSV");
    expect(csv.name).toMatch(/^StockAudit_\d{4}-\d{2}-\d{2}\.csv$/);
    const lines = readFileSync(csv.path, "utf8").split("\r\n");
    expect(lines[0]).toBe(headers.join(","));
    expect(lines).toHaveLength(4);

    const xlsx = await exportAs("Export Excel");
    expect(xlsx.name).toMatch(/\.xlsx$/);
    const workbook = new ExcelJS.Workbook();
    await workbook.xlsx.readFile(xlsx.path);
    const sheet = workbook.getWorksheet("Stock Audit")!;
    expect((sheet.getRow(1).values as unknown[]).slice(1)).toEqual(headers);
    expect(sheet.rowCount).toBe(4);
  });
});
