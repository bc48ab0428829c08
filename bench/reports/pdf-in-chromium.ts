/**
 * The sales report's PDF made by the real Report Center in chromium (browser build, the seeded
 * store's image cut to its first sales, signed in as the owner, the filters set to the days those
 * sales cover): from choosing "Download PDF" to the file, and the longest task the page's main
 * thread ran meanwhile, which the worker is there to keep short. Aim: no main-thread task over 200 ms.
 */
import { readFileSync } from "node:fs";
import Database from "better-sqlite3";
import { format } from "date-fns";
import type { Page } from "playwright-core";
import { launchChromium } from "../../e2e/lib/chromium";
import { startOffMachineGuard } from "../../e2e/lib/off-machine-guard";
import { startStaticServer } from "../../e2e/lib/static-server";
import { browserImage, SEED_PIN, writeBrowserDevice } from "../lib/seeded-device";
import { DEFAULT_SEED_FILE } from "../seed/seed.bench";

const UNLOCKED = "document.querySelector('[data-slot=lock-overlay]') === null && document.querySelector('[data-slot=page-content]') !== null";

export interface ChromiumPdfFigures {
  rows: number;
  ms: number;
  longestTaskMs: number;
  fromWorker: boolean;
}

async function downloadSalesPdf(page: Page): Promise<{ ms: number; path: string }> {
  const card = page.locator("[data-slot=report-card][data-report=sales]");
  await card.getByRole("button", { name: "Export" }).click();
  const item = page.getByRole("menuitem", { name: "Download PDF" });
  await item.waitFor();
  const started = Date.now();
  const [download] = await Promise.all([page.waitForEvent("download", { timeout: 600_000 }), item.click()]);
  const path = (await download.path())!;
  return { ms: Date.now() - started, path };
}

/** The local days, as DD/MM/YYYY, from the first to the last of the seed's first `sales` sales. */
function daysOfFirstSales(sales: number): { from: string; to: string } {
  const db = new Database(DEFAULT_SEED_FILE, { readonly: true });
  const { first, last } = db.prepare("SELECT MIN(transaction_date) AS first, MAX(transaction_date) AS last FROM (SELECT transaction_date FROM sales LIMIT ?)").get(sales) as { first: string; last: string };
  db.close();
  return { from: format(new Date(first), "dd/MM/yyyy"), to: format(new Date(last), "dd/MM/yyyy") };
}

/** Runs the page on an image holding the seed's first `sales` sales, the filters set to their days. */
export async function salesPdfInChromium(sales: number): Promise<ChromiumPdfFigures> {
  const days = daysOfFirstSales(sales);
  const bytes = browserImage(5_000, { sales, users: null, stores: null, returns: null, customers: null });
  const server = await startStaticServer();
  const guard = await startOffMachineGuard();
  const chromium = await launchChromium(guard);
  try {
    const context = await chromium.newContext({ serviceWorkers: "block", viewport: { width: 1366, height: 900 }, acceptDownloads: true, timezoneId: "Africa/Lagos" });
    const page = await context.newPage();
    const warnings: string[] = [];
    page.on("console", (message) => void (message.type() === "warning" && warnings.push(message.text())));
    await writeBrowserDevice(page, server.url, bytes);
    await page.goto(`${server.url}/reports?tab=reports`);
    await page.locator("[aria-label=PIN]").pressSequentially(SEED_PIN, { timeout: 120_000 });
    await page.waitForFunction(UNLOCKED, undefined, { timeout: 120_000 });
    await page.locator("[data-slot=report-card][data-report=sales]").waitFor({ timeout: 120_000 });
    await page.locator("[data-slot=report-filters] [data-slot=date-range-trigger]").click();
    await page.getByLabel("Start date").fill(days.from);
    await page.getByLabel("End date").fill(days.to);
    await page.keyboard.press("Escape");
    await page.evaluate(() => {
      const trace = window as unknown as { __longest: number };
      trace.__longest = 0;
      new PerformanceObserver((list) => {
        for (const entry of list.getEntries()) trace.__longest = Math.max(trace.__longest, entry.duration);
      }).observe({ type: "longtask", buffered: false });
    });
    const { ms, path } = await downloadSalesPdf(page);
    const longestTaskMs = await page.evaluate(() => (window as unknown as { __longest: number }).__longest);
    const text = readFileSync(path).subarray(0, 5).toString();
    if (text !== "%PDF-") throw new Error("the download is not a PDF");
    await context.close();
    return { rows: sales, ms, longestTaskMs, fromWorker: !warnings.some((warning) => warning.includes("PDF worker unavailable")) };
  } finally {
    await chromium.close();
    await guard.close();
    await server.close();
  }
}
