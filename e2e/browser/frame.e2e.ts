import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { useLoopbackCloud } from "../lib/loopback-cloud";
import { APP_VERSION, UPDATER_JSON_URL } from "../../frontend/foundation/build/constants";
import { useServedBrowser } from "../lib/served-browser";

// A stand-in for the desktop host's injected bridge objects, recording every command it is sent.
function stubHost(os: string) {
  return `(() => {
    const state = { maximized: false, calls: [] };
    window.__stubHost = state;
    window.__KELVORA_HOST__ = Object.freeze({ os: ${JSON.stringify(os)}, windowLabel: "main" });
    window.__KELVORA_IPC__ = {
      invoke(cmd, args) {
        state.calls.push(cmd);
        if (cmd === "plugin:window|is_maximized") return Promise.resolve(state.maximized);
        if (cmd === "plugin:window|toggle_maximize") {
          state.maximized = !state.maximized;
          setTimeout(() => window.dispatchEvent(new CustomEvent("kelvora:host-event", {
            detail: { event: "window-resized", payload: { width: 1, height: 1, maximized: state.maximized } } })), 0);
        }
        return Promise.resolve(null);
      },
    };
  })();`;
}

describe("application frame in the browser", () => {
  const served = useServedBrowser();

  async function open(path: string, init?: string): Promise<Page> {
    const page = await served.browser.newPage({ viewport: { width: 1280, height: 800 } });
    if (init) await page.addInitScript(init);
    // Under a mobile host the updater compares with the download site's manifest: the same version here.
    await page.route(UPDATER_JSON_URL, (route) =>
      route.fulfill({ status: 200, contentType: "application/json", body: JSON.stringify({ version: APP_VERSION }), headers: { "Access-Control-Allow-Origin": "*" } }),
    );
    await page.goto(`${served.url}${path}`);
    // The router publishes the rendered page once it is mounted; navigating earlier loads a new document.
    await page.waitForFunction(
      () => (window as unknown as { next?: { __internal_src_page?: string } }).next?.__internal_src_page !== undefined,
    );
    return page;
  }

  it("draws no title bar and starts the content at the top edge", async () => {
    const page = await open("/login");
    expect(await page.locator(".desktop-titlebar").count()).toBe(0);
    // The frame's content column, the body's first element without a title bar.
    const box = await page.locator("body > div.flex-1").boundingBox();
    expect(box?.y).toBe(0);
    expect(await page.evaluate(() => document.body.style.getPropertyValue("--host-inset-top"))).toBe("0px");
    await page.close();
  });

  it("shows the not-found page inside the frame after client navigation to an unknown path", async () => {
    const page = await open("/login");
    await page.evaluate(() => (window as unknown as { next: { router: { push(url: string): void } } }).next.router.push("/no/such/screen"));
    await page.getByText("This page could not be found.").waitFor();
    expect(await page.locator("h1").textContent()).toBe("404");
    await page.waitForFunction(() => document.title === "404: This page could not be found.", undefined, { timeout: 5000 });
    expect(page.url()).toBe(`${served.url}/no/such/screen`);
    await page.close();
  });

  it("replaces the frame content with the error screen when a render throws", async () => {
    const page = await served.browser.newPage();
    await useLoopbackCloud(page, served.url);
    // Make the toast area throw while it renders: its chunk is served with one expression replaced.
    await page.route("**/_next/static/chunks/*.js", async (route) => {
      const response = await route.fetch();
      const body = await response.text();
      await route.fulfill({
        response,
        body: body.replace('"toaster group"', '(()=>{throw new Error("toast area exploded")})()'),
      });
    });
    const errors: string[] = [];
    page.on("console", (message) => message.type() === "error" && errors.push(message.text()));
    await page.goto(`${served.url}/pos`);
    await page.getByText("Something Went Wrong").waitFor();
    expect(await page.getByText("toast area exploded").count()).toBe(1);
    expect(await page.getByRole("button", { name: "Reload Application" }).count()).toBe(1);
    expect(errors.some((text) => text.startsWith("Uncaught component error:"))).toBe(true);
    // Chunks still loading in the background are let go before the page closes under them.
    await page.unrouteAll({ behavior: "ignoreErrors" });
    await page.close();
  });

  it("renders a guarded page as nothing and leaves for the sign-in page while nobody is signed in", async () => {
    const page = await served.browser.newPage();
    const texts: string[] = [];
    await page.exposeFunction("recordText", (text: string) => texts.push(text));
    // Whatever the guarded page shows before the sign-in page replaces it is recorded.
    await page.addInitScript(() => {
      const record = () => (window as unknown as { recordText(text: string): void }).recordText(document.body?.innerText.trim() ?? "");
      new MutationObserver(() => location.pathname === "/expenses" && record()).observe(document, { subtree: true, childList: true, characterData: true });
    });
    await page.goto(`${served.url}/expenses`);
    await page.waitForURL(`${served.url}/login`);
    // Nothing at all: neither the page nor one of the frame's error screens, which carry text.
    expect(texts.filter((text) => text !== "")).toEqual([]);
    await page.close();
  });

  it("under a Linux host shows the product label and three buttons, and maximises on a double click", async () => {
    const page = await open("/login", stubHost("linux"));
    const bar = page.locator(".desktop-titlebar");
    await bar.waitFor();
    expect(await bar.textContent()).toContain("Kelvora");
    expect(await bar.locator("button").evaluateAll((buttons) => buttons.map((b) => b.getAttribute("aria-label")))).toEqual([
      "Minimize",
      "Maximize",
      "Close",
    ]);
    expect(await page.evaluate(() => document.body.style.getPropertyValue("--host-inset-top"))).toBe("40px");

    const calls = () => page.evaluate(() => (window as unknown as { __stubHost: { calls: string[] } }).__stubHost.calls);
    await bar.getByRole("button", { name: "Minimize" }).dblclick();
    expect((await calls()).filter((c) => c === "plugin:window|toggle_maximize")).toEqual([]);
    expect((await calls()).filter((c) => c === "plugin:window|minimize")).toHaveLength(2);

    await bar.click({ position: { x: 400, y: 20 } });
    expect(await calls()).toContain("plugin:window|start_dragging");

    await bar.dblclick({ position: { x: 400, y: 20 } });
    await bar.locator("[data-icon=restore]").waitFor();
    expect(await bar.getByRole("button", { name: "Restore" }).count()).toBe(1);

    await bar.getByRole("button", { name: "Close" }).click();
    expect(await calls()).toContain("plugin:window|close");
    await page.close();
  });

  it("under a mobile host draws only the safe-area filler, at least 24 px high", async () => {
    const page = await open("/login", stubHost("android"));
    await page.waitForFunction(() => document.body.style.getPropertyValue("--host-inset-top") !== "0px");
    expect(await page.locator(".desktop-titlebar").count()).toBe(0);
    const filler = await page.locator("div[aria-hidden].fixed").first().boundingBox();
    expect(filler?.height).toBeGreaterThanOrEqual(24);
    await page.close();
  });
});
