import path from "node:path";
import { describe, expect, it } from "vitest";
import { UPDATER_JSON_URL } from "../../frontend/foundation/build/constants";
import { useServedBrowser } from "../lib/served-browser";
import { bundleTestPage } from "../lib/test-page";

const MANIFEST = UPDATER_JSON_URL;

describe("the updater in the browser build", () => {
  const served = useServedBrowser();

  it("shows nothing and asks for no manifest in a plain browser tab", async () => {
    const page = await served.browser.newPage();
    const asked: string[] = [];
    page.on("request", (request) => {
      if (request.url().includes("updater.json")) asked.push(request.url());
    });
    await page.goto(`${served.url}/`);
    await page.getByText("Ready to Begin?").waitFor();
    expect(await page.locator("[data-slot=updater-pill], [data-slot=updater-card]").count()).toBe(0);
    expect(asked).toEqual([]);
  });

});

describe("the updater under a mobile host", () => {
  const served = useServedBrowser(() =>
    bundleTestPage({ name: "updater", entry: path.join(import.meta.dirname, "updater-page", "updater-page.tsx") }),
  );

  it("offers the download page when a newer version is published", async () => {
    const page = await served.browser.newPage();
    await page.addInitScript(() => {
      Object.defineProperty(window, "__KELVORA_HOST__", { value: Object.freeze({ os: "android", windowLabel: "main" }) });
    });
    await page.route(MANIFEST, (route) =>
      route.fulfill({ status: 200, contentType: "application/json", body: JSON.stringify({ version: "9.9.9" }), headers: { "Access-Control-Allow-Origin": "*" } }),
    );
    await page.goto(`${served.url}/`);
    const card = page.locator("[data-slot=updater-card]");
    await card.getByText("Version 9.9.9 is available for Kelvora.", { exact: false }).waitFor();
    expect(await card.getByRole("link", { name: "Download Update" }).getAttribute("href")).toBe("https://downloads.kelvora.app");
    // No pill on a mobile host once the card is put away.
    await card.getByRole("button", { name: "Later" }).click();
    await card.waitFor({ state: "detached" });
    expect(await page.locator("[data-slot=updater-pill]").count()).toBe(0);
  });
});
