import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { readKeyval } from "../lib/keyval-store";
import { useServedBrowser } from "../lib/served-browser";

// The browser build's database: SQLite compiled for the browser, its image kept in IndexedDB.
describe("local database in the browser", () => {
  const served = useServedBrowser();

  async function open(page: Page): Promise<void> {
    await page.goto(`${served.url}/`);
    await page.waitForFunction(() => typeof (window as { diagnoseLegacySchema?: unknown }).diagnoseLegacySchema === "function");
  }

  const savedImageSize = async (page: Page) => {
    const image = await readKeyval(page, "kelvora_db");
    return Array.isArray(image) ? image.length : null;
  };

  it("creates the schema on first use, saves its image and opens it again after a reload", async () => {
    const context = await served.browser.newContext();
    const page = await context.newPage();
    await open(page);
    const diagnosis = await page.evaluate(() =>
      (window as unknown as { diagnoseLegacySchema(): Promise<{ clean: boolean }> }).diagnoseLegacySchema(),
    );
    expect(diagnosis.clean).toBe(true);
    await expect.poll(() => savedImageSize(page)).toBeGreaterThan(100_000);
    expect(await page.evaluate(() => localStorage.getItem("kelvora_cleared_legacy_v2"))).toBe("true");

    await page.reload();
    await open(page);
    const again = await page.evaluate(() =>
      (window as unknown as { diagnoseLegacySchema(): Promise<{ clean: boolean }> }).diagnoseLegacySchema(),
    );
    expect(again.clean).toBe(true);
    await context.close();
  });
});
