import { describe, expect, it } from "vitest";
import { useServedBrowser } from "../lib/served-browser";

describe("browser build", () => {
  const served = useServedBrowser();

  it("serves the start page and its scripts from the export", async () => {
    const page = await served.browser.newPage();
    const failures: string[] = [];
    page.on("pageerror", (error) => failures.push(error.message));
    page.on("requestfailed", (req) => failures.push(req.url()));
    await page.goto(`${served.url}/`);
    await expect(page.title()).resolves.toBe("Kelvora - NextGen Retail & Store OS");
    await page.waitForLoadState("networkidle");
    expect(failures).toEqual([]);
    await page.close();
  });
});
