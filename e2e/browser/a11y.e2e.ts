import { readdirSync } from "node:fs";
import path from "node:path";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { expectNoSeriousA11yViolations } from "../lib/a11y";
import { useServedBrowser } from "../lib/served-browser";
import { EXPORT_DIR } from "../lib/static-server";

/** Every page of the export as the address it is served at ("index.html" is "/"). */
function exportedRoutes(dir = EXPORT_DIR, prefix = ""): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    if (entry.isDirectory()) return entry.name.startsWith("_") ? [] : exportedRoutes(path.join(dir, entry.name), `${prefix}/${entry.name}`);
    if (!entry.name.endsWith(".html")) return [];
    const name = entry.name.slice(0, -".html".length);
    // The not-found pages are checked where they are shown: at an unknown address.
    if (prefix === "" && (name === "404" || name === "_not-found")) return [];
    return [name === "index" ? prefix || "/" : `${prefix}/${name}`];
  });
}

describe("accessibility check", () => {
  const served = useServedBrowser();

  it("fails on a serious violation, naming the rule, the element and the help text", async () => {
    const page = await served.browser.newPage();
    await page.setContent(
      `<!doctype html><html lang="en"><head><title>Probe</title></head><body><main>` +
        `<button id="nameless"><svg width="16" height="16"></svg></button>` +
        `<p style="color:#aaa;background:#fff">faint text</p></main></body></html>`,
    );
    const failure = await expectNoSeriousA11yViolations(page, "probe page").then(
      () => "",
      (error: Error) => error.message,
    );
    expect(failure).toContain("accessibility violations on probe page");
    expect(failure).toMatch(/\[critical\] button-name: Buttons must have discernible text/);
    expect(failure).toContain("#nameless");
    expect(failure).toMatch(/\[serious\] color-contrast: .*\n\s+p: .*contrast/);

    await page.setContent(
      `<!doctype html><html lang="en"><head><title>Probe</title></head><body><main>` +
        `<button>Save</button><p style="color:#595959;background:#fff">readable text</p></main></body></html>`,
    );
    await expectNoSeriousA11yViolations(page, "probe page");
    await page.close();
  });

  // Each route opens its own page, so several run side by side.
  describe.concurrent("every route of the export, light and dark", () => {
    const routes = [...exportedRoutes(), "/no/such/screen"];

    async function open(route: string): Promise<Page> {
      const page = await served.browser.newPage({ viewport: { width: 1280, height: 800 } });
      await page.goto(`${served.url}${route}`);
      // The router publishes the rendered page once it is mounted.
      await page.waitForFunction(
        () => (window as unknown as { next?: { __internal_src_page?: string } }).next?.__internal_src_page !== undefined,
      );
      await page.evaluate(() => document.fonts.ready);
      return page;
    }

    it.each(routes)("%s", async (route) => {
      const page = await open(route);
      for (const mode of ["light", "dark"]) {
        await page.evaluate((name) => {
          document.documentElement.classList.remove("light", "dark");
          document.documentElement.classList.add(name);
        }, mode);
        await expectNoSeriousA11yViolations(page, `${route} (${mode})`);
      }
      await page.close();
    });
  });
});
