/**
 * The catalog tab over the seeded store (bench/seed, 100,000 products) in chromium on the browser
 * build, signed in as the seeded owner: from choosing "Catalog" on the inventory page to its first
 * row drawn, with the query cache cold; beside it the floor, `getProductsWithDetails` alone in the
 * same tab over the same image; and the row elements the virtual list holds once scrolled to the
 * end. Aim: under 1 s, within 1.5x of the floor, at most the visible rows plus 16.
 */
import path from "node:path";
import type { Page } from "playwright-core";
import { launchChromium } from "../../e2e/lib/chromium";
import { asTestBrowser } from "../../e2e/lib/served-browser";
import { startOffMachineGuard } from "../../e2e/lib/off-machine-guard";
import { startStaticServer } from "../../e2e/lib/static-server";
import { bundlePageScript } from "../../e2e/lib/test-page";
import { browserImage, ensureSeed, SEED_PIN, SEED_USER, writeBrowserDevice } from "../lib/seeded-device";
import { SEED_COUNTS } from "../seed/seed.bench";

const AIM_MS = 1000;
const AIM_RATIO = 1.5;
/** Both overscans of the list (8 rows each side). */
const ROWS_BEYOND_VIEW = 16;
/** Every product with its batches (one per product in the browser's copy) and categories; at most 5,000 rows of each other table. */
const BROWSER_LIMITS = { products: null, categories: null, stock_batches: SEED_COUNTS.products };
const ROW = "[data-slot=catalog-row]";
const UNLOCKED = "document.querySelector('[data-slot=lock-overlay]') === null && document.querySelector('[data-slot=page-content]') !== null";

/** Clicks the "Catalog" tab and answers the milliseconds to the frame that first shows a row. */
async function timeToFirstRow(page: Page): Promise<number> {
  await page.evaluate((row) => {
    const watch = window as unknown as { __firstRow?: Promise<number> };
    watch.__firstRow = new Promise<number>((resolve) => {
      new MutationObserver((_, observer) => {
        if (!document.querySelector(row)) return;
        observer.disconnect();
        requestAnimationFrame(() => setTimeout(() => resolve(performance.now()), 0));
      }).observe(document.body, { childList: true, subtree: true });
    });
  }, ROW);
  const tab = page.getByRole("link", { name: "Catalog", exact: true });
  const clicked = await tab.evaluate((link) => {
    const at = performance.now();
    (link as HTMLElement).click();
    return at;
  });
  const drawn = await page.evaluate(() => (window as unknown as { __firstRow: Promise<number> }).__firstRow);
  return drawn - clicked;
}

/** Scrolls the list to its end and answers the rows it holds and how many fit in its view. */
async function rowsAtEnd(page: Page): Promise<{ held: number; visible: number }> {
  const list = page.locator("[data-slot=catalog-list]");
  await list.evaluate((element) => element.scrollTo(0, element.scrollHeight));
  await page.waitForFunction(
    ({ row, last }) => [...document.querySelectorAll(row)].some((element) => element.getAttribute("data-index") === String(last)),
    { row: ROW, last: SEED_COUNTS.products - 1 },
    { timeout: 30_000 },
  );
  return list.evaluate((element, row) => {
    const rows = [...element.querySelectorAll(row)] as HTMLElement[];
    const height = rows[0]?.getBoundingClientRect().height ?? 1;
    return { held: rows.length, visible: Math.ceil(element.clientHeight / height) };
  }, ROW);
}

await ensureSeed();
const bytes = browserImage(5_000, BROWSER_LIMITS);
const floorScript = await bundlePageScript(path.join(import.meta.dirname, "floor-entry.ts"));
const server = await startStaticServer();
const guard = await startOffMachineGuard();
const chromium = asTestBrowser(await launchChromium(guard));
try {
  const context = await chromium.newContext({ serviceWorkers: "block", viewport: { width: 1366, height: 900 } });
  const page = await context.newPage();
  await writeBrowserDevice(page, server.url, bytes);
  await page.goto(`${server.url}/inventory/overview`);
  await page.locator("[aria-label=PIN]").pressSequentially(SEED_PIN, { timeout: 120_000 });
  await page.waitForFunction(UNLOCKED, undefined, { timeout: 120_000 });
  await page.locator("[data-slot=inventory-overview]").waitFor({ timeout: 120_000 });
  const firstRow = await timeToFirstRow(page);
  const rows = await rowsAtEnd(page);

  // The same tab, now on a page of the export that runs no app, reads the stored image alone.
  await page.goto(`${server.url}/manifest.json`);
  await page.addScriptTag({ content: floorScript });
  const floor = await page.evaluate((store) => window.catalogFloor(store), SEED_USER.store_id);
  if (floor.rows !== SEED_COUNTS.products) throw new Error(`the floor read ${floor.rows} products`);
  await context.close();

  const ratio = firstRow / floor.ms;
  console.log(`catalog list over ${SEED_COUNTS.products.toLocaleString("en")} products in chromium, signed in as the owner`);
  console.log(`  choosing "Catalog" to the first row drawn: ${firstRow.toFixed(0)} ms (aim under ${AIM_MS} ms)`);
  console.log(`  floor, getProductsWithDetails alone: ${floor.ms.toFixed(0)} ms; ratio ${ratio.toFixed(2)} (aim at most ${AIM_RATIO})`);
  console.log(`  rows held at the end of the list: ${rows.held}, visible ${rows.visible} (aim at most ${rows.visible + ROWS_BEYOND_VIEW})`);
  console.log(`catalog_list: ${firstRow.toFixed(0)} ms`);
} finally {
  await chromium.close();
  await guard.close();
  await server.close();
}
