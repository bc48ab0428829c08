import type { Browser } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchChromium } from "../lib/chromium";
import { startStaticServer, type StaticServer } from "../lib/static-server";

describe("browser build", () => {
  let server: StaticServer;
  let browser: Browser;

  beforeAll(async () => {
    server = await startStaticServer();
    browser = await launchChromium();
  });
  afterAll(async () => {
    await browser?.close();
    await server?.close();
  });

  it("serves the start page and its scripts from the export", async () => {
    const page = await browser.newPage();
    const failures: string[] = [];
    page.on("pageerror", (error) => failures.push(error.message));
    page.on("requestfailed", (req) => failures.push(req.url()));
    await page.goto(`${server.url}/`);
    await expect(page.title()).resolves.toBe("Kelvora - NextGen Retail & Store OS");
    await page.waitForLoadState("networkidle");
    expect(failures).toEqual([]);
    await page.close();
  });
});
