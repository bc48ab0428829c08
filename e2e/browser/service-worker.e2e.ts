import { cp, mkdtemp, readFile, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import type { BrowserContext, Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { writeBrowserBuildFiles } from "../../frontend/foundation/pwa/export-step";
import { useServedBrowser } from "../lib/served-browser";
import { EXPORT_DIR } from "../lib/static-server";

/** A deployment of its own: a copy of the export that a test may change and publish again. */
async function copyOfExport(): Promise<string> {
  const dir = await mkdtemp(path.join(tmpdir(), "kelvora-deployment-"));
  await cp(EXPORT_DIR, dir, { recursive: true });
  return dir;
}

async function openControlled(context: BrowserContext, url: string): Promise<Page> {
  const page = await context.newPage();
  await page.goto(url);
  // The new worker takes over the open page once it has precached the build.
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, undefined, { timeout: 30_000 });
  return page;
}

const cacheNames = (page: Page) => page.evaluate(() => caches.keys());
const cachedPaths = (page: Page) =>
  page.evaluate(async () => {
    const paths: string[] = [];
    for (const name of await caches.keys()) {
      for (const request of await (await caches.open(name)).keys()) paths.push(new URL(request.url).pathname + new URL(request.url).search);
    }
    return paths;
  });

describe("service worker of the browser build", () => {
  let root = "";
  const served = useServedBrowser(async () => (root = await copyOfExport()));
  const exportFile = (file: string) => readFile(path.join(root, file), "utf8");

  it("precaches the build into one cache and serves pages offline from it", async () => {
    const context = await served.browser.newContext({ serviceWorkers: "allow" });
    const page = await openControlled(context, `${served.url}/`);
    const workerSource = await exportFile("sw.js");
    const names = await cacheNames(page);
    expect(names).toHaveLength(1);
    expect(names[0]).toMatch(/^kelvora-[0-9a-f]{12}$/);
    expect(workerSource).toContain(names[0]);
    const precached = JSON.parse(await exportFile("precache-manifest.json")) as string[];
    await expect.poll(async () => (await cachedPaths(page)).filter((p) => precached.includes(p)).length).toBe(precached.length);

    await context.setOffline(true);
    for (const [visit, file] of [
      ["/pos?dispense_rx=12", "pos.html"],
      ["/settings/", "settings.html"],
      ["/no/such/screen", "index.html"],
    ]) {
      const response = await page.goto(`${served.url}${visit}`);
      expect(await response?.text(), visit).toBe(await exportFile(file));
    }
    await context.close();
  });

  it("follows the server's redirect online, keys page payloads by bare path and stores no HTML as a script", async () => {
    const context = await served.browser.newContext({ serviceWorkers: "allow" });
    const page = await openControlled(context, `${served.url}/pos`);

    const response = await page.goto(`${served.url}/settings/`);
    // The response's own address: the signed-out page may leave for the sign-in page at once.
    expect(response?.url()).toBe(`${served.url}/settings`);
    expect(await response?.text()).toBe(await exportFile("settings.html"));

    const answers = await page.evaluate(async () => {
      const portal = await (await fetch("/_next/static/chunks/not-in-this-build.js")).text();
      await fetch("/pos.txt?_rsc=first");
      await fetch("/pos.txt?_rsc=second");
      return { portal, stored: (await caches.match("/_next/static/chunks/not-in-this-build.js")) !== undefined };
    });
    // The server answers an unknown path with the start page, as a captive portal would.
    expect(answers.portal).toBe(await exportFile("index.html"));
    expect(answers.stored).toBe(false);
    // The payload refreshes in the background; it is never stored under its query.
    await page.evaluate(() => fetch("/pos.txt?_rsc=third"));
    expect((await cachedPaths(page)).filter((p) => p.startsWith("/pos.txt"))).toEqual(["/pos.txt"]);
    await context.close();
  });
});

describe("deployments of the browser build", () => {
  let root = "";
  const served = useServedBrowser(async () => (root = await copyOfExport()));
  const marker = (n: number) => `/_next/static/chunks/deployment-${n}.js`;

  /** Publishes build `n`: the export with one chunk of its own in place of the previous one. */
  async function deploy(n: number): Promise<void> {
    if (n > 1) await rm(path.join(root, marker(n - 1)));
    await writeFile(path.join(root, marker(n)), `/* deployment ${n} */`);
    await writeBrowserBuildFiles(root);
  }

  it("reloads once with a notice per new build and keeps the previous build's scripts one deployment", async () => {
    const context = await served.browser.newContext({ serviceWorkers: "allow" });
    // Counts the update notices across reloads of the page.
    await context.addInitScript(() => {
      const seen = new MutationObserver(() => {
        if (!document.querySelector("[data-sonner-toast]")?.textContent?.includes("App updated - reloading...")) return;
        seen.disconnect();
        sessionStorage.setItem("update-notices", String(Number(sessionStorage.getItem("update-notices") ?? 0) + 1));
      });
      seen.observe(document, { childList: true, subtree: true, characterData: true });
    });
    await deploy(1);
    const page = await context.newPage();
    let loads = 0;
    page.on("load", () => loads++);
    await page.goto(`${served.url}/`);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, undefined, { timeout: 30_000 });
    const notices = () => page.evaluate(() => Number(sessionStorage.getItem("update-notices") ?? 0));
    let previousCache = (await cacheNames(page))[0];
    // The first installation is no update: no notice, no reload. A page opened under the worker
    // is the one that sees the updates.
    expect([loads, await notices()]).toEqual([1, 0]);
    await page.reload();

    for (const n of [2, 3]) {
      await deploy(n);
      // The page looks for a new worker whenever it becomes visible.
      await page.evaluate(() => document.dispatchEvent(new Event("visibilitychange")));
      await expect.poll(() => loads, { timeout: 30_000 }).toBe(n + 1);
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
      await expect.poll(notices).toBe(n - 1);
      // One cache again: this build's, in place of the previous one.
      await expect.poll(async () => (await cacheNames(page)).map((name) => name === previousCache)).toEqual([false]);
      previousCache = (await cacheNames(page))[0];
    }
    const paths = await cachedPaths(page);
    expect([marker(1), marker(2), marker(3)].map((file) => paths.includes(file))).toEqual([false, true, true]);
    expect(loads).toBe(4);
    await context.close();
  });
});
