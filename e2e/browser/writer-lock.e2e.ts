import type { BrowserContext, Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { readKeyval, writeKeyval } from "../lib/keyval-store";
import { useServedBrowser } from "../lib/served-browser";
import { bundleWriterPage } from "./writer-page/bundle";

const READ_ONLY_TEXT =
  "This tab is read-only because Kelvora is already open in another tab or window. Switch to that tab, or close it, to make changes here.";

// Two or three tabs of one profile sharing the saved database image and the writer lock.
describe("writer role between tabs", () => {
  const served = useServedBrowser(bundleWriterPage);
  let context: BrowserContext;

  async function openTab(): Promise<Page> {
    const page = await context.newPage();
    await page.goto(`${served.url}/`);
    await page.waitForFunction(() => window.kelvora !== undefined);
    expect(await page.evaluate(() => window.kelvora.ready)).toBe("open");
    return page;
  }

  const isWriter = (page: Page) => page.evaluate(() => window.kelvora.db.isWriterTab());
  const insert = (page: Page, n: number) =>
    page.evaluate(async (value) => {
      try {
        await window.kelvora.db.execute("CREATE TABLE IF NOT EXISTS probe (n INTEGER)");
        await window.kelvora.db.transaction((tx) => tx.execute("INSERT INTO probe VALUES (?)", [value]));
        return "ok";
      } catch (error) {
        return (error as Error).message;
      }
    }, n);
  const probeValues = (page: Page) =>
    page.evaluate(async () => {
      const tables = await window.kelvora.db.query("SELECT name FROM sqlite_master WHERE name = 'probe'");
      if (tables.length === 0) return [];
      const rows = await window.kelvora.db.query<{ n: number }>("SELECT n FROM probe ORDER BY n");
      return rows.map((row) => row.n);
    });
  it("keeps the second tab read-only and moves the writer on hand-over, close and force", async () => {
    context = await served.browser.newContext();
    const first = await openTab();
    const second = await openTab();
    expect(await isWriter(first)).toBe(true);
    expect(await isWriter(second)).toBe(false);
    expect(await insert(second, 99)).toBe(READ_ONLY_TEXT);

    // Hand-over: what the old writer wrote is in the new writer's database.
    expect(await insert(first, 1)).toBe("ok");
    expect(await second.evaluate(() => window.kelvora.db.requestWriterHandoff())).toBe("acked");
    await expect.poll(() => isWriter(second)).toBe(true);
    expect(await isWriter(first)).toBe(false);
    expect(await probeValues(second)).toEqual([1]);
    expect(await insert(first, 98)).toBe(READ_ONLY_TEXT);
    expect(await second.evaluate(() => window.kelvora.events)).toEqual(["read-only", "writer"]);

    // Closing the writer promotes the waiting tab, which reloads the saved image first.
    expect(await insert(second, 2)).toBe("ok");
    await second.close({ runBeforeUnload: true });
    await expect.poll(() => isWriter(first)).toBe(true);
    expect(await probeValues(first)).toEqual([1, 2]);

    // A writer that does not answer: the asker times out and takes the role by force.
    const third = await openTab();
    await first.evaluate(() => void window.kelvora.freezeHandoff());
    expect(await third.evaluate(() => window.kelvora.db.requestWriterHandoff())).toBe("timeout");
    expect(await third.evaluate(() => window.kelvora.db.forceWriterTakeover())).toBe(true);
    expect(await isWriter(third)).toBe(true);
    await expect.poll(() => isWriter(first)).toBe(false);
    expect(await insert(first, 97)).toBe(READ_ONLY_TEXT);
    expect(await insert(third, 3)).toBe("ok");
    expect(await probeValues(third)).toEqual([1, 2, 3]);

    // A writer that missed the hand-over (another tab claimed the role meanwhile) never saves.
    const image = await readKeyval(third, "kelvora_db");
    await writeKeyval(third, "kelvora_db_writer_fence", 1, { add: true });
    expect(await insert(third, 4)).toBe("ok");
    expect(await isWriter(third)).toBe(false);
    expect(await readKeyval(third, "kelvora_db")).toEqual(image);
    await context.close();
  });

  it("lets a sale being written finish and reach the new writer when the role moves mid-sale", async () => {
    context = await served.browser.newContext();
    const first = await openTab();
    const second = await openTab();
    expect(await insert(first, 1)).toBe("ok");
    await first.evaluate(() => window.kelvora.holdSale(10));
    const handoff = second.evaluate(() => window.kelvora.db.requestWriterHandoff());
    // The hand-over waits for the sale; released, the sale commits before the role moves.
    await first.evaluate(() => window.kelvora.releaseSale());
    expect(await first.evaluate(() => window.kelvora.saleOutcome)).toBe("committed");
    expect(await handoff).toBe("acked");
    await expect.poll(() => isWriter(second)).toBe(true);
    expect(await probeValues(second)).toEqual([1, 10, 11]);
    expect(await insert(first, 12)).toBe(READ_ONLY_TEXT);
    await context.close();
  });

  it("keeps every committed row over a reload, and keeps an unreadable image aside", async () => {
    context = await served.browser.newContext();
    const page = await openTab();
    // Single statements: their saves are not awaited, so the flush when the page hides must catch them.
    await page.evaluate(async () => {
      await window.kelvora.db.execute("CREATE TABLE IF NOT EXISTS probe (n INTEGER)");
      for (const n of [1, 2, 3]) await window.kelvora.db.execute("INSERT INTO probe VALUES (?)", [n]);
    });
    await page.reload();
    await page.waitForFunction(() => window.kelvora !== undefined);
    expect(await page.evaluate(() => window.kelvora.ready)).toBe("open");
    expect(await probeValues(page)).toEqual([1, 2, 3]);

    const garbage = Array.from(new TextEncoder().encode("not a database image"));
    await writeKeyval(page, "kelvora_db", garbage);
    const messages: string[] = [];
    page.on("console", (message) => messages.push(message.text()));
    await page.reload();
    await page.waitForFunction(() => window.kelvora !== undefined);
    expect(await page.evaluate(() => window.kelvora.ready)).toBe("open");
    expect(messages.some((text) => text.includes("[DB] Failed to load saved data, starting fresh"))).toBe(true);
    expect(await readKeyval(page, "kelvora_db_pre_reset_backup")).toEqual(garbage);
    expect(await probeValues(page)).toEqual([]);
    // The empty database is saved over the unreadable one only after the copy exists.
    const saved = await readKeyval(page, "kelvora_db");
    expect(Array.isArray(saved) && new TextDecoder().decode(Uint8Array.from(saved.slice(0, 16)))).toBe("SQLite format 3\0");
    await context.close();
  });
});
