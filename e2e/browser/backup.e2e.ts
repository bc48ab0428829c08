import Database from "better-sqlite3";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { readKeyval } from "../lib/keyval-store";
import { useServedBrowser } from "../lib/served-browser";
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

// Restore, undo and discard of the browser build's database image, in a real browser. Each test
// opens its own profile holding one product, "kept".
describe("browser restore", () => {
  const served = useServedBrowser(bundleWriterPage);

  async function openKeptProfile(): Promise<Page> {
    const context = await served.browser.newContext();
    const page = await context.newPage();
    await page.goto(`${served.url}/`);
    await page.waitForFunction(() => window.kelvora !== undefined);
    expect(await page.evaluate(() => window.kelvora.ready)).toBe("open");
    // In a transaction, so the saved image holds the row when it resolves.
    await page.evaluate(() =>
      window.kelvora.db.transaction((tx) => tx.execute("INSERT INTO products (id, name) VALUES ('p0', 'kept')")),
    );
    return page;
  }

  const productNames = (page: Page) =>
    page.evaluate(async () =>
      (await window.kelvora.db.query<{ name: string }>("SELECT name FROM products ORDER BY name")).map((r) => r.name),
    );
  const restore = (page: Page, bytes: number[]) => page.evaluate((b) => window.kelvora.restoreBytes(b), bytes);

  it("refuses a file that is not one of our backups, naming what it lacks", async () => {
    const cases: Array<[string[], string]> = [
      [["users", "stores", "products"], "This file doesn't look like a Kelvora backup (missing table: sales)."],
      [["stores", "products"], "This file doesn't look like a Kelvora backup (missing tables: users, sales)."],
    ];
    const page = await openKeptProfile();
    for (const [tables, message] of cases) expect(await restore(page, sqliteFile(tables))).toBe(message);
    expect(await productNames(page)).toEqual(["kept"]);
    await page.context().close();
  });

  it("restores an image, undoes it, and undoes the undo", async () => {
    const page = await openKeptProfile();
    const incoming = sqliteFile(["users", "stores", "products", "sales"], { products: ["amoxicillin", "zinc"] });
    expect(await restore(page, incoming)).toEqual({ snapshotSucceeded: true });
    // Brought to the current layout: the schema's tables and columns are there.
    expect(await page.evaluate(async () => (await window.kelvora.db.query("SELECT id FROM customers")).length)).toBe(0);
    expect(await productNames(page)).toEqual(["amoxicillin", "zinc"]);

    expect(await page.evaluate(() => window.kelvora.backup.restorePreRestoreSnapshot())).toBe(true);
    expect(await productNames(page)).toEqual(["kept"]);
    expect(await page.evaluate(() => window.kelvora.backup.restorePreRestoreSnapshot())).toBe(true);
    expect(await productNames(page)).toEqual(["amoxicillin", "zinc"]);

    // What was restored is what a reload opens.
    await page.reload();
    await page.waitForFunction(() => window.kelvora !== undefined);
    expect(await page.evaluate(() => window.kelvora.ready)).toBe("open");
    expect(await productNames(page)).toEqual(["amoxicillin", "zinc"]);
    await page.context().close();
  });

  it("discards the saved image only after keeping a copy of it", async () => {
    const page = await openKeptProfile();
    const image = await readKeyval(page, "kelvora_db");
    expect(await page.evaluate(() => window.kelvora.backup.discardLocalDatabaseBlob())).toEqual({ backedUp: true });
    expect([await readKeyval(page, "kelvora_db"), await readKeyval(page, "kelvora_db_pre_reset_backup")]).toEqual([null, image]);
    expect(image).not.toBeNull();
    await page.context().close();
  });
});
