// The settings area on the real pages of the browser build, signed in by PIN on the lock screen.
import type { BrowserContextOptions, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startDevCloud, type DevCloud } from "../../devcloud/server";
import { STORAGE_KEYS } from "../../frontend/foundation/storage/keys";
import { expectNoSeriousA11yViolationsInBothModes } from "../lib/a11y";
import { useServedBrowser } from "../lib/served-browser";
import { deviceImage, deviceUser, openSignedIn, type DeviceUser } from "../lib/signed-in-device";

const MANAGER = deviceUser("manager");
const CASHIER = deviceUser("sales_staff");

const served = useServedBrowser();
const image = deviceImage({ users: [MANAGER, CASHIER] });
let cloud: DevCloud;
beforeAll(async () => {
  cloud = await startDevCloud();
});
afterAll(async () => {
  await cloud?.close();
});

const pageErrors = new WeakMap<Page, string[]>();

/** Opens `path` signed in as `user` on the device above, its cloud the stand-in. */
async function openAs(user: DeviceUser, path: string, options: BrowserContextOptions & { database?: number[] } = {}): Promise<Page> {
  const { database = image, ...context } = options;
  const { page, errors } = await openSignedIn(served, path, { user, database, storage: { [STORAGE_KEYS.apiUrl]: cloud.apiUrl }, ...context });
  pageErrors.set(page, errors);
  return page;
}

/** Closes the tab's context after checking that no script of the page failed. */
async function done(page: Page) {
  expect(pageErrors.get(page)).toEqual([]);
  await page.context().close();
}

const sidebarLabels = (page: Page) => page.locator("[data-slot=settings-sidebar] a").allTextContents();
const sidebarLink = (page: Page, name: string) => page.locator("[data-slot=settings-sidebar]").getByRole("link", { name, exact: true });

async function waitForTitle(page: Page, text: string) {
  await page.locator("[data-slot=settings-header] h1", { hasText: new RegExp(`^${text}$`) }).waitFor();
}

describe("settings area", () => {
  it("opens an alias for whoever may, else General at the same address; tab changes write the short keys", async () => {
    const manager = await openAs(MANAGER, "/settings/store");
    await waitForTitle(manager, "Business Info");
    expect(await sidebarLabels(manager)).toEqual([
      "General",
      "Personal Info",
      "Security",
      "Business Info",
      "Branches",
      "Staff",
      "Roles",
      "Payment Methods",
      "Receipt Settings",
      "Register Configs",
      "Product Units",
      "Categories",
      "Alerts",
      "Data & Sync",
      "System",
      "Danger Zone",
    ]);
    expect(await sidebarLink(manager, "Business Info").getAttribute("aria-current")).toBe("page");
    await done(manager);

    const cashier = await openAs(CASHIER, "/settings/store");
    await waitForTitle(cashier, "General");
    expect(cashier.url()).toBe(`${served.url}/settings/store`);
    expect(await sidebarLabels(cashier)).toEqual(["General", "Security", "Alerts"]);
    expect(await cashier.locator("[data-slot=settings-sidebar] h2").allTextContents()).toEqual(["Account", "System"]);
    await cashier.getByRole("button", { name: "Light" }).waitFor();
    await expectNoSeriousA11yViolationsInBothModes(cashier, "settings, General tab");

    await sidebarLink(cashier, "Alerts").click();
    await cashier.waitForURL(`${served.url}/settings/alerts`);
    await waitForTitle(cashier, "Alerts");
    await sidebarLink(cashier, "General").click();
    await cashier.waitForURL(`${served.url}/settings/general`);
    await waitForTitle(cashier, "General");
    await cashier.getByRole("button", { name: "Dark" }).click();
    await cashier.waitForFunction(() => document.documentElement.classList.contains("dark"));
    await cashier.getByRole("button", { name: "Emerald Health" }).click();
    await cashier.waitForFunction(() => document.documentElement.classList.contains("theme-emerald"));
    await done(cashier);
  });

  it("keeps diagnostics closed outside a support session", async () => {
    const page = await openAs(MANAGER, "/settings/diagnostics");
    await waitForTitle(page, "General");
    expect(await sidebarLabels(page)).not.toContain("Diagnostics");
    await done(page);
  });

  it("opens Data & Sync with the link dialog on an unlinked device", async () => {
    const page = await openAs(MANAGER, "/settings/cloud");
    await waitForTitle(page, "Data");
    await page.getByRole("dialog", { name: "Link Kelvora Cloud" }).waitFor();
    await done(page);
  });

  it("shows a narrow window the index cards, and a tab with its way back", async () => {
    const page = await openAs(CASHIER, "/settings", { viewport: { width: 767, height: 900 } });
    await page.getByRole("heading", { name: "Settings", exact: true }).waitFor();
    const cards = page.locator("[data-slot=settings-index-card]");
    expect(await cards.allInnerTexts()).toEqual(["General\nTheme & Display settings", "Security\nPIN & access control", "Alerts\nStock & expiry warnings"]);
    expect(await page.getByRole("link", { name: "Back to dashboard" }).getAttribute("href")).toBe("/dashboard");
    await expectNoSeriousA11yViolationsInBothModes(page, "settings index, narrow");

    await cards.filter({ hasText: "Security" }).click();
    await page.waitForURL(`${served.url}/settings/security`);
    await waitForTitle(page, "Security");
    expect(await page.locator("[data-slot=settings-sidebar]").isVisible()).toBe(false);
    await page.getByRole("link", { name: "Back to settings" }).click();
    await page.waitForURL(`${served.url}/settings`);
    await cards.first().waitFor();

    // Wide again, the index is the tabbed layout with General active.
    await page.setViewportSize({ width: 1024, height: 900 });
    await waitForTitle(page, "General");
    expect(await page.getByRole("link", { name: "Back to dashboard" }).isVisible()).toBe(true);
    await done(page);
  });
});
