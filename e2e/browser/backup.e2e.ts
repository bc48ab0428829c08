import Database from "better-sqlite3";
import type { Browser, BrowserContext, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchChromium } from "../lib/chromium";
import { startStaticServer, type StaticServer } from "../lib/static-server";
import { bundleWriterPage } from "./writer-page/bundle";

/** A SQLite file holding the named tables (each with one column), as plain bytes. */
function sqliteFile(tables: string[], rows: Record<string, string[]> = {}): number[] {
  const db = new Database(":memory:");
  for (const table of tables) db.exec(`CREATE TABLE ${table} (id TEXT PRIMARY KEY, name TEXT)`);
  for (const [table, names] of Object.entries(rows)) {
    for (const name of names) db.prepare(`INSERT INTO ${table} (id, name) VALUES (?, ?)`).run(name, name);
  }
  const bytes = Array.from(db.serialize());
  db.close();
  return bytes;
}

// Restore, undo and discard of the browser build's database image, in a real browser.
describe("browser restore", () => {
  let server: StaticServer;
  let browser: Browser;
  let context: BrowserContext;
  let page: Page;

  beforeAll(async () => {
    server = await startStaticServer({ root: await bundleWriterPage() });
    browser = await launchChromium();
    context = await browser.newContext();
    page = await context.newPage();
    await page.goto(`${server.url}/`);
    await page.waitForFunction(() => window.kelvora !== undefined);
    expect(await page.evaluate(() => window.kelvora.ready)).toBe("open");
  });
  afterAll(async () => {
    await browser?.close();
    await server?.close();
  });

  const productNames = () =>
    page.evaluate(async () =>
      (await window.kelvora.db.query<{ name: string }>("SELECT name FROM products ORDER BY name")).map((r) => r.name),
    );
  const restore = (bytes: number[]) => page.evaluate((b) => window.kelvora.restoreBytes(b), bytes);
  const hasKey = (key: string) =>
    page.evaluate(
      (name) =>
        new Promise<boolean>((resolve, reject) => {
          const request = indexedDB.open("keyval-store");
          request.onsuccess = () => {
            const read = request.result.transaction("keyval").objectStore("keyval").get(name);
            read.onsuccess = () => resolve(read.result !== undefined);
            read.onerror = () => reject(read.error);
          };
        }),
      key,
    );

  it("refuses a file that is not one of our backups, naming what it lacks", async () => {
    const cases: Array<[string[], string]> = [
      [["users", "stores", "products"], "This file doesn't look like a Kelvora backup (missing table: sales)."],
      [["stores", "products"], "This file doesn't look like a Kelvora backup (missing tables: users, sales)."],
    ];
    await page.evaluate(() => window.kelvora.db.execute("INSERT INTO products (id, name) VALUES ('p0', 'kept')"));
    for (const [tables, message] of cases) expect(await restore(sqliteFile(tables))).toBe(message);
    expect(await productNames()).toEqual(["kept"]);
  });

  it("restores an image, undoes it, and undoes the undo", async () => {
    const incoming = sqliteFile(["users", "stores", "products", "sales"], { products: ["amoxicillin", "zinc"] });
    expect(await restore(incoming)).toEqual({ snapshotSucceeded: true });
    // Brought to the current layout: the schema's tables and columns are there.
    expect(await page.evaluate(async () => (await window.kelvora.db.query("SELECT id FROM customers")).length)).toBe(0);
    expect(await productNames()).toEqual(["amoxicillin", "zinc"]);

    expect(await page.evaluate(() => window.kelvora.backup.restorePreRestoreSnapshot())).toBe(true);
    expect(await productNames()).toEqual(["kept"]);
    expect(await page.evaluate(() => window.kelvora.backup.restorePreRestoreSnapshot())).toBe(true);
    expect(await productNames()).toEqual(["amoxicillin", "zinc"]);

    // What was restored is what a reload opens.
    await page.reload();
    await page.waitForFunction(() => window.kelvora !== undefined);
    expect(await page.evaluate(() => window.kelvora.ready)).toBe("open");
    expect(await productNames()).toEqual(["amoxicillin", "zinc"]);
  });

  it("discards the saved image only after keeping a copy of it", async () => {
    expect(await page.evaluate(() => window.kelvora.backup.discardLocalDatabaseBlob())).toEqual({ backedUp: true });
    expect([await hasKey("kelvora_db"), await hasKey("kelvora_db_pre_reset_backup")]).toEqual([false, true]);
    await context.close();
  });
});
