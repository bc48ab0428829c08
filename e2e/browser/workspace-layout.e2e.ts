import type { BrowserContextOptions, Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { expectNoSeriousA11yViolations } from "../lib/a11y";
import { writeKeyval } from "../lib/keyval-store";
import { useServedBrowser } from "../lib/served-browser";
import { deviceImage as buildDeviceImage, waitForPageContent } from "../lib/signed-in-device";

const ADA = { id: "u-ada", first_name: "Ada", last_name: "Obi", username: "ada", role: "sales_staff", store_id: "store-1" };
const TUNDE = { id: "u-tunde", first_name: "Tunde", last_name: "Bello", username: "tunde", role: "admin", store_id: "store-1" };
const tile = (user: typeof ADA) => ({ ...user, last_login: "2026-12-01T08:00:00.000Z" });

/** A pharmacy device with a sales-staff account and an admin, and `queuedSales` sales waiting to go out. */
function deviceImage(queuedSales = 0): number[] {
  return buildDeviceImage({
    users: [ADA, TUNDE],
    seed: (db) => {
      const queue = db.prepare("INSERT INTO _sync_queue (table_name, record_id, operation, payload, created_at) VALUES ('sales', ?, 'INSERT', '{}', '2026-12-01T09:00:00Z')");
      for (let n = 1; n <= queuedSales; n++) queue.run(`sale-${n}`);
    },
  });
}

const served = useServedBrowser();
const image = deviceImage();
const url = (path: string) => `${served.url}${path}`;

interface DeviceOptions extends BrowserContextOptions {
  user?: typeof ADA;
  database?: number[];
  recent?: (typeof ADA)[];
  local?: Record<string, string>;
  session?: Record<string, string>;
}

/** A tab on the device above, with `user` stored as the last one signed in and its tiles. */
async function deviceTab({ user, database = image, recent = user ? [user] : [], local = {}, session = {}, ...options }: DeviceOptions = {}): Promise<Page> {
  const page = await (await served.browser.newContext({ viewport: { width: 1280, height: 800 }, timezoneId: "Africa/Lagos", ...options })).newPage();
  await page.goto(url("/404.html"));
  await writeKeyval(page, "kelvora_db", database);
  await page.evaluate(
    ({ saved, tiles, local, session }) => {
      if (saved) localStorage.setItem("kelvo_user", saved);
      localStorage.setItem("kelvo_recent_users", tiles);
      for (const [key, value] of Object.entries(local)) localStorage.setItem(key, value);
      for (const [key, value] of Object.entries(session)) sessionStorage.setItem(key, value);
    },
    { saved: user ? JSON.stringify(user) : null, tiles: JSON.stringify(recent.map(tile)), local, session },
  );
  return page;
}

/** Opens `path` as a fresh browser session does: locked on the user's PIN, which signs them in. */
async function signIn(options: DeviceOptions & { user: typeof ADA }, path = "/dashboard"): Promise<Page> {
  const page = await deviceTab(options);
  await page.goto(url(path));
  await page.getByText("Enter your PIN to unlock").waitFor();
  expect(await page.locator("[data-slot=page-skeleton]").count()).toBe(0);
  await page.getByRole("textbox", { name: "PIN" }).pressSequentially("1234");
  await page.locator("[data-slot=lock-overlay]").waitFor({ state: "detached" });
  await waitForPageContent(page);
  return page;
}

// A collapsed sidebar names its links by label only.
const sidebarNames = (page: Page) =>
  page
    .locator("[data-slot=sidebar] nav a")
    .evaluateAll((links) => links.map((link) => [link.getAttribute("aria-label") ?? link.textContent?.trim(), link.getAttribute("href"), link.id]));

async function goTo(page: Page, path: string) {
  await page.evaluate((target) => (window as unknown as { next: { router: { push(url: string): void } } }).next.router.push(target), path);
  await page.waitForURL(url(path));
}

const pageTitle = (page: Page) => page.locator("[data-slot=page-header] h1").textContent();
const pageActions = (page: Page) => page.locator("[data-slot=page-actions] [data-page-action]:visible").allTextContents();

describe("signed-in layout in chromium", () => {
  it("sends a window without a user to /login and a live inspection to /inspect", async () => {
    // The inspection page asks the cloud about the session: here a closed port on this machine.
    const page = await deviceTab({ local: { kelvo_api_url: "http://127.0.0.1:9/api/v1" } });
    await page.goto(url("/expenses"));
    await page.waitForURL(url("/login"));

    const inspection = {
      admin: { email: "owner@example.org" },
      sessionId: "s-1",
      hardExpiresAt: "2099-01-01T00:00:00Z",
      idleExpiresAt: "2099-01-01T00:00:00Z",
      storeId: "store-1",
      deviceId: "d-1",
    };
    await page.evaluate((record) => sessionStorage.setItem("kelvo_till_inspection", record), JSON.stringify(inspection));
    await page.goto(url("/dashboard"));
    await page.waitForURL(url("/inspect"));
    await page.context().close();
  });

  it("shows a pharmacy cashier their places, greets by the hour and offers only their actions", async () => {
    const page = await signIn({ user: ADA });
    expect(await sidebarNames(page)).toEqual([
      ["Dashboard", "/dashboard", "tour-nav-dashboard"],
      ["Inventory", "/inventory", "tour-nav-inventory"],
      ["Point of Sale", "/pos", "tour-nav-pos"],
      ["Prescriptions", "/prescriptions", "tour-nav-prescriptions"],
      ["Customers", "/customers", "tour-nav-customers"],
      ["Expenses", "/expenses", "tour-nav-expenses"],
      ["Daily Close", "/reports?tab=daily_close", "tour-nav-reports?tab=daily_close"],
    ]);
    expect(await page.locator("[data-slot=sidebar] a[aria-current=page]").getAttribute("aria-label")).toBe("Dashboard");

    for (const [time, greeting] of [
      ["2026-03-02T11:59:00+01:00", "Good morning, Ada"],
      ["2026-03-02T12:30:00+01:00", "Good noon, Ada"],
      ["2026-03-02T17:00:00+01:00", "Good evening, Ada"],
    ]) {
      await page.clock.setFixedTime(new Date(time));
      await page.waitForFunction((text) => document.querySelector("[data-slot=page-header] h1")?.textContent === text, greeting);
    }
    expect(await page.locator("[data-slot=header-clock]").textContent()).toBe("17:00:00");
    expect(await page.locator("[data-slot=page-header]").getByText("Lagos Main").count()).toBe(1);

    await goTo(page, "/expenses");
    expect(await pageTitle(page)).toBe("Expenses");
    expect(await pageActions(page)).toEqual(["Add Expense"]);
    await goTo(page, "/sales");
    expect(await pageTitle(page)).toBe("Sales History");
    expect(await pageActions(page)).toEqual([]);
    await page.context().close();
  });

  it("shows an admin the management places, the single-store fallback action and the product name off the table", async () => {
    const page = await signIn({ user: TUNDE }, "/inventory/ledger");
    const names = (await sidebarNames(page)).map(([name]) => name);
    expect(names).toEqual(["Dashboard", "Inventory", "Point of Sale", "Prescriptions", "Customers", "Procurement", "Expenses", "Reports", "Activity Log", "Settings"]);
    expect(await pageTitle(page)).toBe("Stock Movements");
    expect(await pageActions(page)).toEqual(["Start Audit", "Add Product"]);

    await page.getByRole("button", { name: "Store: Lagos Main" }).click();
    await page.getByRole("menuitem", { name: /Lagos Main/ }).waitFor();
    await page.keyboard.press("Escape");

    await goTo(page, "/help");
    expect(await pageTitle(page)).toBe("Kelvora");
    await page.context().close();
  });

  it("pads the content by the sidebar's stored width and keeps the POS view collapsed", async () => {
    const padding = (page: Page) => page.locator("[data-slot=content-column]").evaluate((column) => getComputedStyle(column).paddingLeft);
    const collapsed = await signIn({ user: ADA });
    expect(await padding(collapsed)).toBe("68px");
    expect(await collapsed.locator("[data-slot=sidebar]").evaluate((bar) => bar.getBoundingClientRect().width)).toBe(68);
    await collapsed.context().close();

    const page = await signIn({ user: ADA, local: { sidebar_collapsed: "false" } });
    expect(await padding(page)).toBe("192px");
    await page.getByRole("button", { name: "Collapse sidebar" }).click();
    expect(await padding(page)).toBe("68px");
    expect(await page.evaluate(() => localStorage.getItem("sidebar_collapsed"))).toBe("true");

    await goTo(page, "/pos");
    expect(await page.locator("[data-slot=page-header]").count()).toBe(0);
    await page.locator("#tour-nav-collapse").click();
    await page.getByText("The POS view is collapsed by default to maximize workspace width.").waitFor();
    await page.context().close();
  });

  it("locks on Ctrl+L without the page, and a fresh session with two recent users asks who is clocking in", async () => {
    const page = await signIn({ user: ADA });
    await page.keyboard.press("Control+l");
    await page.getByText("Enter your PIN to unlock").waitFor();
    expect(await page.locator("[data-slot=page-skeleton]").count()).toBe(0);
    expect(await page.locator("[data-slot=page-content]").textContent()).toBe("");
    await expectNoSeriousA11yViolations(page, "lock overlay");
    await page.getByRole("textbox", { name: "PIN" }).pressSequentially("1234");
    await waitForPageContent(page);
    await page.context().close();

    const fresh = await deviceTab({ user: ADA, recent: [ADA, TUNDE] });
    await fresh.goto(url("/dashboard"));
    await fresh.getByRole("heading", { name: "Who's clocking in?" }).waitFor();
    await fresh.getByText("Someone else").click();
    await fresh.waitForURL(url("/login?mode=new"));
    await fresh.context().close();
  });

  it("lists the cashier's extra places under More on a narrow screen", async () => {
    const page = await signIn({ user: ADA, viewport: { width: 800, height: 900 } });
    expect(await page.locator("[data-slot=sidebar]").isVisible()).toBe(false);
    await page.getByRole("button", { name: "More" }).click();
    const drawer = page.getByRole("navigation", { name: "More" });
    await drawer.waitFor();
    expect(await drawer.getByRole("link").allTextContents()).toEqual(["Prescriptions", "Expenses"]);
    await expectNoSeriousA11yViolations(page, "More drawer");
    await page.context().close();
  });

  it("swipes between places by touch only beyond 50 px", async () => {
    const page = await signIn({ user: ADA, viewport: { width: 400, height: 800 }, hasTouch: true, isMobile: true });
    const cdp = await page.context().newCDPSession(page);
    // On the feed's heading: the dashboard's card rows scroll sideways and keep their swipes.
    const heading = await page.getByRole("heading", { name: "Recent Activity" }).boundingBox();
    const y = Math.round(heading!.y + heading!.height / 2);
    const swipe = async (dx: number) => {
      const at = (x: number) => [{ x, y }];
      await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: at(300) });
      await cdp.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: at(300 + dx) });
      await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
    };
    await swipe(-50);
    await swipe(30);
    expect(new URL(page.url()).pathname).toBe("/dashboard");
    await swipe(-51);
    await page.waitForURL(url("/inventory"));
    await page.context().close();
  });

  it("asks before signing out with queued sales, and signs out at once with none", async () => {
    const page = await signIn({ user: TUNDE, database: deviceImage(3) });
    await page.getByRole("button", { name: "Account menu" }).click();
    await page.getByRole("menuitem", { name: "Log out completely" }).click();
    const dialog = page.getByRole("dialog");
    await dialog.getByText("Unsynced Changes Detected").waitFor();
    // The sign-in queued three rows of its own: two audit rows and the user's last sign-in.
    await dialog.getByText("You have 6 offline transactions pending sync.", { exact: false }).waitFor();
    await expectNoSeriousA11yViolations(page, "sign-out confirmation");
    await dialog.getByRole("button", { name: "Stay signed in" }).click();
    await dialog.waitFor({ state: "detached" });
    expect(new URL(page.url()).pathname).toBe("/dashboard");

    await page.getByRole("button", { name: "Account menu" }).click();
    await page.getByRole("menuitem", { name: "Log out completely" }).click();
    await page.getByRole("button", { name: "Sign Out Anyway" }).click();
    await page.waitForURL(url("/login"));
    expect(await page.evaluate(() => [localStorage.getItem("kelvo_user"), localStorage.getItem("kelvo_recent_users")])).toEqual([null, null]);
    await page.context().close();

    // A session that was already open on this browser, so no sign-in queued anything.
    const empty = await deviceTab({ user: ADA, session: { kelvo_session_authenticated: "1" } });
    await empty.goto(url("/dashboard"));
    await empty.getByRole("button", { name: "Account menu" }).click();
    await empty.getByRole("menuitem", { name: "Log out completely" }).click();
    await empty.waitForURL(url("/login"));
    await empty.context().close();
  });

  it("switches account on the tiles while the user stays signed in underneath", async () => {
    const page = await signIn({ user: ADA });
    await page.evaluate((tiles) => localStorage.setItem("kelvo_recent_users", tiles), JSON.stringify([ADA, TUNDE].map(tile)));
    await page.getByRole("button", { name: "Account menu" }).click();
    await page.getByRole("menuitem", { name: "Switch Account" }).click();
    await page.getByRole("heading", { name: "Who's clocking in?" }).waitFor();
    expect(await page.locator("main [data-slot=page-content]").textContent()).toBe("");
    expect(JSON.parse((await page.evaluate(() => localStorage.getItem("kelvo_user"))) ?? "null")?.id).toBe(ADA.id);

    await page.getByRole("button", { name: /Tunde/ }).click();
    await page.getByRole("textbox", { name: "PIN" }).pressSequentially("1234");
    await page.locator("#tour-nav-settings").waitFor();
    expect(JSON.parse((await page.evaluate(() => localStorage.getItem("kelvo_user"))) ?? "null")?.id).toBe(TUNDE.id);
    await page.context().close();
  });

  it("flips the mode on a double press without the menu, and follows the system's dark mode", async () => {
    const page = await signIn({ user: ADA, local: { "kelvora-ui-theme": "dark" }, colorScheme: "dark" });
    const rootClass = () => page.evaluate(() => document.documentElement.className);
    await page.waitForFunction(() => document.documentElement.classList.contains("dark"));
    await page.getByRole("button", { name: "Account menu" }).click();
    const toggle = page.locator("#tour-theme-toggle");
    const pressedAt = await toggle.evaluate((button: HTMLElement) => {
      button.click();
      button.click();
      return performance.now();
    });
    await page.waitForFunction(() => document.documentElement.classList.contains("light"));
    expect(await rootClass()).not.toContain("dark");
    // The menu would open 250 ms after the first press; the page's own clock says when that is past.
    await page.waitForFunction((at) => performance.now() > at + 600, pressedAt);
    expect(await page.getByRole("menuitem", { name: "System" }).count()).toBe(0);

    await toggle.click();
    await page.getByRole("menuitem", { name: "System" }).click();
    await page.waitForFunction(() => document.documentElement.classList.contains("dark"));
    expect(await page.evaluate(() => localStorage.getItem("kelvora-ui-theme"))).toBe("system");
    await page.context().close();
  });

  it("writes the chosen colour theme to the store row and sets the radius for the page's life", async () => {
    const page = await signIn({ user: TUNDE });
    await page.getByRole("button", { name: "Account menu" }).click();
    await page.locator("#tour-theme-customizer").click();
    const sheet = page.getByRole("dialog", { name: "Theme Customization" });
    await sheet.getByText("Customize the appearance of your store management system").waitFor();
    await expectNoSeriousA11yViolations(page, "theme customizer");
    await sheet.getByRole("button", { name: "Ruby Retail" }).click();
    await page.waitForFunction(() => document.documentElement.classList.contains("theme-ruby"));
    await sheet.getByLabel("Border Radius").fill("12");
    await sheet.getByText("Current: 12px").waitFor();
    expect(await page.evaluate(() => document.documentElement.style.getPropertyValue("--radius"))).toBe("12px");
    await page.reload();
    await page.locator("[data-slot=sidebar]").waitFor();
    expect(await page.evaluate(() => document.documentElement.style.getPropertyValue("--radius"))).toBe("");
    await page.context().close();
  });

  it("passes the accessibility check in light and dark", async () => {
    const page = await signIn({ user: TUNDE });
    await expectNoSeriousA11yViolations(page, "workspace layout, light");
    await page.evaluate(() => document.documentElement.classList.add("dark"));
    await expectNoSeriousA11yViolations(page, "workspace layout, dark");
    await page.context().close();
  });
});
