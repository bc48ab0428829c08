/**
 * Scanning at the till over the seeded store (bench/seed, 100,000 products): a product's code typed
 * into the focused search field at 20 ms a key, then Enter, to its cart line painted, for 50
 * different products; in the real desktop program (through its window's own key events) and in
 * chromium on the browser build. Beside each, the same kind of product added straight to the cart
 * by a tap on its tile, which skips the typing and the code lookup. Aim: p95 under 30 ms on the
 * desktop and 80 ms in the browser. Run through bench/scan/run, which provides a display and a bus.
 */
import { setTimeout as sleep } from "node:timers/promises";
import Database from "better-sqlite3";
import type { Page } from "playwright-core";
import { launchChromium } from "../../e2e/lib/chromium";
import { asTestBrowser } from "../../e2e/lib/served-browser";
import { startOffMachineGuard } from "../../e2e/lib/off-machine-guard";
import { startStaticServer } from "../../e2e/lib/static-server";
import { DesktopSession, makeUserDirs } from "../../e2e/lib/webdriver";
import { DEFAULT_SEED_FILE } from "../seed/seed.bench";
import { browserImage, desktopDatabase, ensureSeed, prepareSeededDatabase, SEED_PIN, storeDesktopSession, writeBrowserDevice } from "../lib/seeded-device";

const SCANS = 50;
const KEY_GAP_MS = 20;
const AIM_MS = { desktop: 30, browser: 80 };
/**
 * The browser engine keeps its whole image in memory: its copy keeps every product and category,
 * the seed's first 100,000 batches (one per product) and at most 5,000 rows of each other table.
 */
const BROWSER_ROWS_PER_TABLE = 5_000;
const BROWSER_BATCHES = 100_000;
const BROWSER_LIMITS = { products: null, categories: null, stock_batches: BROWSER_BATCHES };
/** A batch both devices hold (the browser's copy keeps the first ones) that can be sold from now. */
const SELLABLE_BATCH = `EXISTS (SELECT 1 FROM stock_batches b WHERE b.product_id = p.id AND b.rowid <= ${BROWSER_BATCHES}
  AND b.quantity > 0 AND b.is_active = 1 AND b._deleted = 0 AND (b.expiry_date IS NULL OR b.expiry_date = '' OR b.expiry_date > date('now')))`;
const SEARCH = "input[aria-label='Search products or SKU']";
const UNLOCKED = "document.querySelector('[data-slot=lock-overlay]') === null && document.querySelector('[data-slot=page-content]') !== null";

interface Product {
  id: string;
  barcode: string;
}

/** Products with sellable stock (so a scan adds a line rather than offering spot sourcing), spread over the catalog. */
function sellableProducts(count: number): Product[] {
  const db = new Database(DEFAULT_SEED_FILE, { readonly: true });
  const rows = db
    .prepare(
      `SELECT p.id, p.barcode FROM products p
        WHERE p.barcode IS NOT NULL AND p.rowid % 997 = 0 AND ${SELLABLE_BATCH}
        ORDER BY p.rowid LIMIT ?`,
    )
    .all(count * 3) as Product[];
  db.close();
  return rows;
}

/** Records, in the page, the Enter key's time and when each new cart line has been painted. */
const WATCH = `
  window.__scan = { enter: 0, painted: {} };
  document.addEventListener("keydown", (event) => { if (event.key === "Enter") window.__scan.enter = event.timeStamp; }, true);
  const seen = new Set([...document.querySelectorAll("[data-slot=cart-line]")].map((line) => line.getAttribute("data-line-id")));
  new MutationObserver(() => {
    for (const line of document.querySelectorAll("[data-slot=cart-line]")) {
      const id = line.getAttribute("data-line-id");
      if (seen.has(id)) continue;
      seen.add(id);
      requestAnimationFrame(() => setTimeout(() => { window.__scan.painted[id] = performance.now(); }, 0));
    }
  }).observe(document.body, { childList: true, subtree: true });`;

/** The products whose tiles the grid shows now and that are not in the cart yet. */
const SHOWN_TILES = `return [...new Set([...document.querySelectorAll("[data-product-id]")].map((tile) => tile.getAttribute("data-product-id")))]
  .filter((id) => !document.querySelector('[data-slot=cart-line][data-line-id="' + id + '"]'));`;

/** Taps each product's tile in turn, answering the times from the tap to its painted line. */
const TAP_TILES = `async (ids) => {
  const times = [];
  for (const id of ids) {
    const tile = document.querySelector('[data-product-id="' + id + '"]');
    if (!tile) continue;
    const start = performance.now();
    tile.click();
    for (let waited = 0; window.__scan.painted[id] === undefined && waited < 5000; waited += 1) await new Promise((resolve) => setTimeout(resolve, 1));
    if (window.__scan.painted[id] !== undefined) times.push(window.__scan.painted[id] - start);
  }
  return times;
}`;

/** Of the tiles shown, the sellable ones, at most one per scan. */
const tilesToTap = (shown: string[], sellable: ReadonlySet<string>) => shown.filter((id) => sellable.has(id)).slice(0, SCANS);

const percentile = (values: number[], p: number) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)] ?? Number.NaN;
};

interface Result {
  scans: number[];
  taps: number[];
}

/** One key into the search field; the driver now and then refuses a key while the page re-renders, and is asked again. */
async function typeKey(session: DesktopSession, key: string): Promise<void> {
  for (let attempt = 1; ; attempt++) {
    try {
      await session.typeInto(SEARCH, key);
      return;
    } catch (error) {
      if (attempt >= 3) throw error;
      await sleep(KEY_GAP_MS);
    }
  }
}

async function desktop(products: Product[], sellable: ReadonlySet<string>): Promise<Result> {
  const dirs = makeUserDirs();
  prepareSeededDatabase(desktopDatabase(dirs));
  await storeDesktopSession(dirs);
  const session = await DesktopSession.start({ dirs });
  try {
    await session.waitFor("return document.querySelector('[aria-label=PIN]') !== null", 120_000);
    await session.typeInto("[aria-label=PIN]", SEED_PIN);
    await session.waitFor(`return ${UNLOCKED}`, 60_000);
    await session.execute("window.next.router.push('/pos')");
    await session.waitFor("return document.querySelector('[data-product-id]') !== null", 180_000);
    await session.execute(WATCH);
    const scans: number[] = [];
    for (const product of products) {
      for (const key of product.barcode) {
        await typeKey(session, key);
        await sleep(KEY_GAP_MS);
      }
      await typeKey(session, "\uE007");
      await session.waitFor(`return window.__scan.painted[${JSON.stringify(product.id)}] !== undefined`, 30_000);
      scans.push(await session.execute<number>(`return window.__scan.painted[${JSON.stringify(product.id)}] - window.__scan.enter`));
    }
    const ids = tilesToTap(await session.execute<string[]>(SHOWN_TILES), sellable);
    const taps = await session.executeAsync<number[]>(`(${TAP_TILES})(arguments[0]).then(arguments[arguments.length - 1])`, ids);
    return { scans, taps };
  } finally {
    await session.close();
  }
}

async function browser(products: Product[], sellable: ReadonlySet<string>): Promise<Result> {
  const bytes = browserImage(BROWSER_ROWS_PER_TABLE, BROWSER_LIMITS);
  const server = await startStaticServer();
  const guard = await startOffMachineGuard();
  const chromium = asTestBrowser(await launchChromium(guard));
  try {
    const context = await chromium.newContext({ serviceWorkers: "block", viewport: { width: 1366, height: 900 } });
    const page: Page = await context.newPage();
    await writeBrowserDevice(page, server.url, bytes);
    await page.goto(`${server.url}/pos`);
    await page.locator("[aria-label=PIN]").pressSequentially(SEED_PIN, { timeout: 120_000 });
    await page.waitForFunction(UNLOCKED, undefined, { timeout: 60_000 });
    await page.locator("[data-product-id]").first().waitFor({ timeout: 180_000 });
    await page.evaluate(WATCH);
    const search = page.locator(SEARCH);
    const scans: number[] = [];
    for (const product of products) {
      await search.pressSequentially(product.barcode, { delay: KEY_GAP_MS });
      await search.press("Enter");
      await page.waitForFunction((id) => (window as unknown as { __scan: { painted: Record<string, number> } }).__scan.painted[id] !== undefined, product.id, {
        timeout: 30_000,
      });
      scans.push(
        await page.evaluate((id) => {
          const scan = (window as unknown as { __scan: { enter: number; painted: Record<string, number> } }).__scan;
          return scan.painted[id] - scan.enter;
        }, product.id),
      );
    }
    const ids = tilesToTap((await page.evaluate(`(() => { ${SHOWN_TILES} })()`)) as string[], sellable);
    const taps = (await page.evaluate(`(${TAP_TILES})(${JSON.stringify(ids)})`)) as number[];
    await context.close();
    return { scans, taps };
  } finally {
    await chromium.close();
    await guard.close();
    await server.close();
  }
}

function report(label: string, result: Result, aim: number): number {
  const p95 = percentile(result.scans, 95);
  console.log(
    `${label}: scan to painted line p95 ${p95.toFixed(1)} ms, median ${percentile(result.scans, 50).toFixed(1)} ms over ${result.scans.length} products (aim under ${aim} ms)`,
  );
  if (result.taps.length > 0) {
    console.log(`  tap on a tile to painted line: p95 ${percentile(result.taps, 95).toFixed(1)} ms, median ${percentile(result.taps, 50).toFixed(1)} ms over ${result.taps.length} products`);
  } else {
    console.log("  tap on a tile: no sellable tile in view");
  }
  return p95;
}

await ensureSeed();
const candidates = sellableProducts(SCANS);
const scanned = candidates.slice(0, SCANS);
// Tiles are tapped among the sellable products the grid shows, never the scanned ones.
const tappable: ReadonlySet<string> = (() => {
  const db = new Database(DEFAULT_SEED_FILE, { readonly: true });
  const ids = db
    .prepare(
      `SELECT p.id FROM products p WHERE ${SELLABLE_BATCH}`,
    )
    .pluck()
    .all() as string[];
  db.close();
  const skip = new Set(scanned.map((product) => product.id));
  return new Set(ids.filter((id) => !skip.has(id)));
})();
const desktopP95 = report("desktop", await desktop(scanned, tappable), AIM_MS.desktop);
report("browser", await browser(scanned, tappable), AIM_MS.browser);
console.log(`scan: ${desktopP95.toFixed(1)} ms`);
