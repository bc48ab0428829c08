// The settings area on the real pages of the browser build, signed in by PIN on the lock screen.
import { addMonths, format } from "date-fns";
import type { BrowserContextOptions, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startDevCloud, type DevCloud } from "../../devcloud/server";
import { APP_VERSION, DOWNLOAD_URL, UPDATER_JSON_URL } from "../../frontend/foundation/build/constants";
import { STORAGE_KEYS } from "../../frontend/foundation/storage/keys";
import { expectNoSeriousA11yViolationsInBothModes } from "../lib/a11y";
import { useServedBrowser } from "../lib/served-browser";
import { DEVICE_STORE_ID, deviceImage, deviceUser, openSignedIn, storedRows, type DeviceUser } from "../lib/signed-in-device";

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
async function openAs(user: DeviceUser, path: string, options: BrowserContextOptions & { database?: number[]; token?: string } = {}): Promise<Page> {
  const { database = image, token, ...context } = options;
  const storage: Record<string, string> = { [STORAGE_KEYS.apiUrl]: cloud.apiUrl };
  if (token) Object.assign(storage, { [STORAGE_KEYS.authToken]: token, [STORAGE_KEYS.authTokenIssuedAt]: String(Date.now()) });
  const { page, errors } = await openSignedIn(served, path, { user, database, storage, ...context });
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

  it("opens Data & Sync with the link dialog on an unlinked device, and without it on a linked one", async () => {
    const page = await openAs(MANAGER, "/settings/cloud");
    await waitForTitle(page, "Data");
    await page.getByRole("dialog", { name: "Link Kelvora Cloud" }).waitFor();
    await done(page);

    const owner = cloud.test.seedAccount({ email: `linked-${Math.random().toString(36).slice(2)}@shop.test`, password: "correct horse", store_name: "Linked Shop" });
    const linked = await openAs(MANAGER, "/settings/cloud", { token: cloud.test.issueToken(owner.user.id).token });
    await waitForTitle(linked, "Data");
    // The dialog would have opened as the page mounted, before its title showed.
    expect(await linked.getByRole("dialog").count()).toBe(0);
    await done(linked);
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

describe("store-wide settings", () => {
  // The newest such toast: an earlier save's may still be showing beside it.
  const toast = (page: Page, text: string) => page.locator("[data-sonner-toast]", { hasText: text }).last().waitFor();
  const expectStored = (page: Page, sql: string, rows: unknown[]) => expect.poll(() => storedRows(page, sql)).toEqual(rows);

  /** A cloud account whose owner's token links the device. */
  function linkedAccount(storeName = "Lagos Main") {
    const seeded = cloud.test.seedAccount({ email: `owner-${Math.random().toString(36).slice(2)}@shop.test`, password: "correct horse", store_name: storeName });
    return { ...seeded, token: cloud.test.issueToken(seeded.user.id).token };
  }

  it("shows the regional card to store managers only, a VAT nobody set as 0% and saves it as 0", async () => {
    const cashier = await openAs(CASHIER, "/settings/general");
    await cashier.getByRole("button", { name: "Light" }).waitFor();
    expect(await cashier.getByRole("region", { name: "Regional Settings" }).count()).toBe(0);
    await done(cashier);

    const page = await openAs(MANAGER, "/settings/general", { database: deviceImage({ users: [MANAGER], seed: (db) => db.exec("UPDATE stores SET vat_percentage = NULL, currency = 'JPY'") }) });
    const card = page.getByRole("region", { name: "Regional Settings" });
    expect(await card.locator("[data-slot=regional-tiles]").innerText()).toMatch(/Currency\s+Nigerian Naira \(₦\)\s+VAT Percentage\s+0%\s+Reseller Commission\s+0%/);
    await card.getByRole("button", { name: "Edit Regional Settings" }).click();
    expect(await card.getByLabel("VAT Percentage (%)").inputValue()).toBe("0");
    await expectNoSeriousA11yViolationsInBothModes(page, "regional settings, editing");
    await card.getByRole("button", { name: "Save Regional Settings" }).click();
    await toast(page, "Regional settings updated");
    await expectStored(page, "SELECT currency, vat_percentage FROM stores", [{ currency: "NGN", vat_percentage: 0 }]);
    await done(page);
  });

  it("checks a changed slug with the cloud before it saves, and only a changed one", async () => {
    const account = linkedAccount();
    const rival = linkedAccount();
    cloud.test.seedStore(rival.accountId, { name: "Taken Shop", slug: "taken-shop" });
    const database = deviceImage({ users: [MANAGER], seed: (db) => db.exec("UPDATE stores SET store_slug = 'lagos-main'") });
    const page = await openAs(MANAGER, "/settings/business-info", { database, token: account.token, permissions: ["clipboard-read", "clipboard-write"] });
    const card = page.getByRole("region", { name: "Business Information" });
    await card.locator("[data-slot=storefront-address]").waitFor();
    await card.getByRole("button", { name: "Copy store link" }).click();
    await toast(page, "Store link copied!");
    expect(await page.evaluate(() => navigator.clipboard.readText())).toMatch(/^https:\/\/.+\/lagos-main$/);
    await card.getByRole("button", { name: "Store link copied" }).waitFor();
    await expectNoSeriousA11yViolationsInBothModes(page, "business info");

    const edit = async () => {
      if (await card.getByRole("button", { name: "Edit Business Information" }).isVisible()) await card.getByRole("button", { name: "Edit Business Information" }).click();
    };
    await edit();
    await card.getByLabel("Business Name").fill("Lagos Main Pharmacy");
    await expectNoSeriousA11yViolationsInBothModes(page, "business info, editing");
    cloud.test.clearRequests();
    await card.getByRole("button", { name: "Save Changes" }).click();
    await toast(page, "Store profile updated");
    await expectStored(page, "SELECT name, store_slug FROM stores", [{ name: "Lagos Main Pharmacy", store_slug: "lagos-main" }]);
    expect(cloud.test.requests({ path: "/stores/check-slug" })).toEqual([]);

    const saveSlug = async (slug: string) => {
      await edit();
      const field = card.getByLabel("Store URL Slug", { exact: true });
      if (!(await field.isVisible())) await card.getByRole("button", { name: "Change Store URL Slug" }).click();
      await field.fill(slug);
      await card.getByRole("button", { name: "Save Changes" }).click();
    };
    // Every connection refused, as with the cloud out of reach (the browser retries a dropped GET itself).
    cloud.test.addFault({ kind: "refuse", path: "/stores/check-slug" });
    await saveSlug("Lagos Main Two");
    await toast(page, "Failed to verify store URL. Please check your internet connection.");
    cloud.test.clearFaults();
    cloud.test.clearRequests();
    await saveSlug("taken-shop");
    await toast(page, "That Store URL Slug is already taken. Please choose another.");
    await expectStored(page, "SELECT store_slug FROM stores", [{ store_slug: "lagos-main" }]);

    await saveSlug("Lagos Main Two");
    await toast(page, "Store profile updated");
    await expectStored(page, "SELECT store_slug FROM stores", [{ store_slug: "lagos-main-two" }]);
    expect(cloud.test.requests({ path: "/stores/check-slug" }).map((entry) => Object.fromEntries(new URLSearchParams(entry.query)))).toEqual([
      { slug: "taken-shop", ignore_id: DEVICE_STORE_ID },
      { slug: "Lagos Main Two", ignore_id: DEVICE_STORE_ID },
    ]);
    await done(page);
  });

  it("shows the contact specialist with chat and call links, and keeps the storefront address locked for six months", async () => {
    const account = linkedAccount();
    cloud.test.setAccountManager(account.accountId, { name: "Funmi Ade", email: "funmi@kelvora.test", phone: "0803 123 4567" });
    // Midday UTC, a month back: the same calendar day here and in Lagos.
    const changedAt = new Date(Date.now() - 30 * 86_400_000);
    changedAt.setUTCHours(12, 0, 0, 0);
    const database = deviceImage({
      users: [MANAGER],
      seed: (db) => db.prepare("UPDATE stores SET store_slug = 'lagos-main', store_slug_changed_at = ?").run(changedAt.toISOString()),
    });
    const page = await openAs(MANAGER, "/settings/business-info#contact-specialist", { database, token: account.token });
    const contact = page.getByRole("region", { name: "Your Contact Specialist" });
    await contact.getByText("Funmi Ade").waitFor();
    expect(await contact.getByRole("link", { name: "WhatsApp" }).getAttribute("href")).toBe("https://wa.me/2348031234567");
    expect(await contact.getByRole("link", { name: "Call" }).getAttribute("href")).toBe("tel:08031234567");
    expect(await contact.getByRole("link", { name: "Email" }).count()).toBe(0);
    // Addressed by the fragment: highlighted, then not after 3 s.
    await page.locator("#contact-specialist.ring-2").waitFor();
    await page.locator("#contact-specialist.ring-2").waitFor({ state: "detached", timeout: 10_000 });

    const card = page.getByRole("region", { name: "Business Information" });
    await card.getByRole("button", { name: "Edit Business Information" }).click();
    await card.getByRole("button", { name: "Change Store URL Slug" }).click();
    const day = format(addMonths(changedAt, 6), "d MMM yyyy");
    await toast(page, `You can change your storefront URL once every 6 months. You'll be able to change it again on ${day} — contact support if you need it sooner.`);
    expect(await card.getByLabel("Store URL Slug", { exact: true }).count()).toBe(0);
    await done(page);
  });

  it("takes a logo up to 1 MB at once and only ever draws it as an image", async () => {
    const page = await openAs(MANAGER, "/settings/business-info");
    const card = page.getByRole("region", { name: "Business Information" });
    await card.getByRole("button", { name: "Edit Business Information" }).click();
    const png = (size: number) => ({ name: "logo.png", mimeType: "image/png", buffer: Buffer.concat([Buffer.from("89504e470d0a1a0a", "hex"), Buffer.alloc(size - 8)]) });
    await card.getByLabel("Upload Logo").setInputFiles(png(1_048_577));
    await toast(page, "Logo file too large. Max 1MB.");
    await card.getByLabel("Upload Logo").setInputFiles(png(1_048_576));
    await toast(page, "Logo updated successfully");
    await expect.poll(async () => String((await storedRows<{ logo: string }>(page, "SELECT substr(logo_url, 1, 22) AS logo FROM stores"))[0].logo)).toBe("data:image/png;base64,");

    const svg = '<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10" onload="top.logoRan = 1"><script>top.logoRan = 1</script><rect width="10" height="10"/></svg>';
    await card.getByLabel("Change Logo").setInputFiles({ name: "logo.svg", mimeType: "image/svg+xml", buffer: Buffer.from(svg) });
    await expect.poll(() => page.locator("[data-slot=logo-preview]").getAttribute("src")).toMatch(/^data:image\/svg\+xml;base64,/);
    await page.waitForFunction(() => (document.querySelector("[data-slot=logo-preview]") as HTMLImageElement | null)?.complete);
    expect(await page.evaluate(() => ({ ran: "logoRan" in window, inlined: document.querySelectorAll("main svg script, object, embed, iframe").length }))).toEqual({ ran: false, inlined: 0 });
    await expectNoSeriousA11yViolationsInBothModes(page, "business info with a logo");

    await card.getByRole("button", { name: "Remove logo" }).click();
    await toast(page, "Logo removed");
    await expectStored(page, "SELECT logo_url FROM stores", [{ logo_url: "" }]);
    await done(page);
  });

  it("saves a register switch the moment it is flipped, audited and queued", async () => {
    const page = await openAs(MANAGER, "/settings/register-configs");
    const sellBeyond = page.getByRole("switch", { name: "Allow sales beyond recorded stock" });
    await expectNoSeriousA11yViolationsInBothModes(page, "register configs");
    const queued = async () =>
      (await storedRows<{ payload: string }>(page, "SELECT payload FROM _sync_queue WHERE table_name = 'stores' AND operation = 'UPDATE'")).map((row) => JSON.parse(row.payload));
    const audited = () => storedRows(page, "SELECT action, record_id FROM audit_logs WHERE table_name = 'stores'");

    await sellBeyond.click();
    await expectStored(page, "SELECT allow_sale_without_stock AS on_ FROM stores", [{ on_: 1 }]);
    expect(await queued()).toEqual([expect.objectContaining({ allow_sale_without_stock: 1 })]);
    expect((await audited()).length).toBeGreaterThan(0);
    await sellBeyond.click();
    await expectStored(page, "SELECT allow_sale_without_stock AS on_ FROM stores", [{ on_: 0 }]);
    await page.getByRole("switch", { name: "Display Item Stock Levels" }).click();
    await expectStored(page, "SELECT display_stock_levels AS on_ FROM stores", [{ on_: 0 }]);
    // The queue keeps one pending change per row, carrying its latest values.
    expect(await queued()).toEqual([expect.objectContaining({ allow_sale_without_stock: 0, display_stock_levels: 0 })]);
    // No toast of its own; the sign-in's greeting may still be showing.
    expect(await page.locator("[data-sonner-toast]", { hasNotText: "Welcome back" }).count()).toBe(0);
    await done(page);
  });

  it("keeps alert preferences: expiry days left empty save 90", async () => {
    const page = await openAs(MANAGER, "/settings/alerts");
    const card = page.getByRole("region", { name: "Stock Batch Alerts" });
    await card.getByRole("button", { name: "Edit Stock Batch Alerts" }).click();
    await card.getByRole("switch", { name: "Expiry Warning" }).click();
    await card.getByLabel("Days before expiry to warn").fill("");
    await card.getByRole("button", { name: "Save Alert Preferences" }).click();
    await toast(page, "Alert preferences updated");
    await expectStored(page, "SELECT low_stock_warning, expiry_warning, expiry_warning_days FROM stores", [{ low_stock_warning: 1, expiry_warning: 0, expiry_warning_days: 90 }]);
    expect(await card.locator("dl").innerText()).toMatch(/Low Stock Warning\s+Enabled\s+Expiry Warning\s+Disabled\s+Days before expiry to warn\s+90/);
    await done(page);
  });

  it("lists the account's stores, registers one, keeps this device's own and removes another", async () => {
    const account = linkedAccount("Ikeja Branch");
    // The device works on a store of the account, under the cloud's id for it.
    const storeId = cloud.test.seedStore(account.accountId, { name: "Lagos Main", location: "Yaba", store_type: "pharmacy" }).id;
    const owner = { ...deviceUser("store_owner"), store_id: storeId };
    const database = deviceImage({ users: [owner], seed: (db) => db.prepare("UPDATE stores SET id = ?").run(storeId) });
    const page = await openAs(owner, "/settings/branches", { database, token: account.token });
    const card = page.getByRole("region", { name: "Multiple Stores" });
    const rows = () => card.locator("tbody tr").allInnerTexts();
    await card.getByRole("row", { name: /Yaba/ }).waitFor();
    expect((await rows()).map((row) => row.split("\t").slice(0, 3))).toEqual([
      ["Ikeja Branch", "—", "pharmacy"],
      ["Lagos Main", "Yaba", "pharmacy"],
    ]);
    expect(await card.getByRole("button", { name: "Delete Lagos Main" }).isDisabled()).toBe(true);
    expect(await card.getByRole("button", { name: "Delete Lagos Main" }).locator("..").getAttribute("title")).toBe(
      "Cannot delete the store this device is currently operating",
    );
    await expectNoSeriousA11yViolationsInBothModes(page, "branches");

    await card.getByRole("button", { name: "Add Store" }).click();
    const form = page.getByRole("dialog", { name: "Register New Store" });
    await form.getByLabel("Store Name").fill("Lekki Outlet");
    await form.getByLabel("Location").fill("Lekki");
    await form.getByRole("button", { name: "Register Store" }).click();
    await card.getByRole("row", { name: /Lekki Outlet/ }).waitFor();

    await card.getByRole("button", { name: `Delete ${account.store.name}` }).click();
    const confirm = page.getByRole("dialog", { name: "Delete Store" });
    await confirm.getByText(`Are you sure you want to delete "${account.store.name}"? This also deactivates all staff assigned to this store.`, { exact: false }).waitFor();
    await confirm.getByRole("button", { name: "Delete Store" }).click();
    await toast(page, "Store removed successfully");
    await expect.poll(async () => (await rows()).map((row) => row.split("\t")[0])).toEqual(["Lagos Main", "Lekki Outlet"]);
    expect(cloud.test.stores(account.accountId).map((store) => store.name)).toEqual(["Lagos Main", "Lekki Outlet"]);

    await card.getByRole("switch", { name: "Allow staff to request stock transfers" }).click();
    await expectStored(page, `SELECT staff_can_request_transfers AS on_ FROM stores WHERE id = '${storeId}'`, [{ on_: 1 }]);
    await done(page);
  });
});

describe("system tab", () => {
  const IPAD_AS_MAC = "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.4 Safari/605.1.15";
  const downloadLinks = (page: Page) => page.locator("[data-slot=download-links] a").evaluateAll((links) => links.map((link) => link.getAttribute("href")));

  it("builds the download links from the published version, and helps an iPad add the app to its Home Screen", async () => {
    const page = await openAs(MANAGER, "/settings/general", { userAgent: IPAD_AS_MAC });
    await page.route(UPDATER_JSON_URL, (route) =>
      route.fulfill({ status: 200, contentType: "application/json", body: JSON.stringify({ version: "v9.8.7" }), headers: { "Access-Control-Allow-Origin": "*" } }),
    );
    // An iPad asking for desktop sites: a Macintosh agent with touch points.
    await page.evaluate(() => Object.defineProperty(Navigator.prototype, "maxTouchPoints", { get: () => 5 }));
    await sidebarLink(page, "System").click();
    await page.waitForURL(`${served.url}/settings/system`);
    await expect.poll(() => downloadLinks(page)).toEqual([
      `${DOWNLOAD_URL}/v9.8.7/Kelvora_9.8.7_x64_en-US.msi`,
      `${DOWNLOAD_URL}/v9.8.7/Kelvora_9.8.7_aarch64.dmg`,
      `${DOWNLOAD_URL}/v9.8.7/Kelvora_9.8.7_amd64.AppImage`,
      `${DOWNLOAD_URL}/v9.8.7/Kelvora-Android.apk`,
    ]);
    expect(await page.getByText("(version 9.8.7)", { exact: false }).count()).toBe(1);
    expect(await page.locator("[data-slot=system-rows]").innerText()).toMatch(/Environment\s+Web Browser\s+Platform\s+MacOS/);
    await page.getByRole("button", { name: "Show Instructions" }).click();
    await page.getByRole("dialog", { name: "Add to Home Screen" }).waitFor();
    await expectNoSeriousA11yViolationsInBothModes(page, "installation steps");
    await page.keyboard.press("Escape");
    // Away from the button clicked: a hovered button is drawn in its hover colour.
    await page.mouse.move(0, 0);
    await expectNoSeriousA11yViolationsInBothModes(page, "system tab");
    await done(page);
  });

  it("offers this version's downloads when the manifest cannot be read", async () => {
    const page = await openAs(MANAGER, "/settings/general");
    await page.route(UPDATER_JSON_URL, (route) => route.abort("connectionrefused"));
    await sidebarLink(page, "System").click();
    await expect.poll(() => downloadLinks(page)).toContain(`${DOWNLOAD_URL}/v${APP_VERSION}/Kelvora-Android.apk`);
    expect(await page.getByRole("region", { name: "Install on iPhone/iPad" }).count()).toBe(0);
    await done(page);
  });
});

