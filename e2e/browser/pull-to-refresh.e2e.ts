import path from "node:path";
import { describe, expect, it } from "vitest";
import { useServedBrowser } from "../lib/served-browser";
import { bundleTestPage } from "../lib/test-page";

const served = useServedBrowser(() => bundleTestPage({ name: "pull", entry: path.join(import.meta.dirname, "pull-page/pull-page.tsx") }));

describe("pull-to-refresh in chromium", () => {
  it("runs the page's step only for a pull drawn to 64 px, damped past a 12 px dead zone", async () => {
    const context = await served.browser.newContext({ viewport: { width: 400, height: 800 }, hasTouch: true });
    const page = await context.newPage();
    await page.goto(served.url);
    await page.getByText("Page content").waitFor();
    const cdp = await context.newCDPSession(page);
    const indicatorHeight = () => page.locator("[data-slot=pull-to-refresh-indicator]").evaluate((node) => node.getBoundingClientRect().height);

    /** A finger moved `down` px from the top in steps, then lifted; the drawn pull is (down − 12) × 0.5. */
    const pull = async (down: number, drawn: number) => {
      await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x: 200, y: 100 }] });
      for (const y of [110, 130, 100 + down]) await cdp.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: [{ x: 200, y }] });
      expect(await indicatorHeight()).toBe(drawn);
      await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
    };
    const runs = () => page.evaluate(() => window.pageStepRuns);

    await pull(138, 63);
    await page.locator("[data-slot=pull-to-refresh-indicator]").waitFor({ state: "detached" });
    expect(await runs()).toBe(0);

    await pull(140, 64);
    await page.waitForFunction(() => window.pageStepRuns === 1);
    await page.locator("[data-slot=pull-to-refresh-indicator]").waitFor({ state: "detached" });

    await pull(400, 96);
    await page.waitForFunction(() => window.pageStepRuns === 2);
    await context.close();
  });
});
