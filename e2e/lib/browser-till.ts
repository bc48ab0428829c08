// A till of the replication tests in a fresh chromium profile: the till test page (the till
// harness over the browser engine), with only the business's keys stored before its first load.
import path from "node:path";
import { expect } from "vitest";
import type { ReplicaTill } from "./replication-runs";
import type { ServedBrowser } from "./served-browser";
import { bundleTestPage } from "./test-page";
import type { TillHarness } from "./till-harness";
import type { Business } from "./two-tills";

export const bundleTillPage = () =>
  bundleTestPage({
    name: "two-tills",
    entry: path.join(import.meta.dirname, "../browser/two-tills-page/two-tills-page.tsx"),
    styles: path.join(import.meta.dirname, "../browser/sync-push-page/sync-push-page.css"),
    withSqlEngine: true,
  });

/** A till in a fresh chromium profile: only the business's keys are stored before its first load. */
export async function openBrowserTill(served: ServedBrowser, business: Business): Promise<ReplicaTill> {
  const page = await (await served.browser.newContext({ timezoneId: "Africa/Lagos" })).newPage();
  const errors: string[] = [];
  page.on("pageerror", (error) => errors.push(error.message));
  await page.addInitScript((entries) => {
    if (sessionStorage.getItem("seeded")) return;
    sessionStorage.setItem("seeded", "1");
    for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, value);
  }, business.storage);
  await page.goto(`${served.url}/`);
  await expect(page.evaluate(() => window.till.ready)).resolves.toBe("open");
  expect(errors).toEqual([]);
  const call = <T>(name: keyof TillHarness, ...args: unknown[]): Promise<T> =>
    page.evaluate(([method, values]) => Promise.resolve((window.till[method] as (...v: unknown[]) => unknown)(...values)), [name, args] as const) as Promise<T>;
  return { deviceId: "", call };
}
