// The cloud account screens (link dialog, re-link codes, sessions, profile, fleet) in chromium on a
// test page, against the cloud stand-in running in this process.
import path from "node:path";
import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startDevCloud, type DevCloud } from "../../devcloud/server";
import { expectNoSeriousA11yViolationsInBothModes } from "../lib/a11y";
import { useServedBrowser } from "../lib/served-browser";
import { bundleTestPage } from "../lib/test-page";

const bundleCloudPage = () =>
  bundleTestPage({
    name: "cloud",
    entry: path.join(import.meta.dirname, "cloud-page/cloud-page.tsx"),
    styles: path.join(import.meta.dirname, "cloud-page/cloud-page.css"),
  });
const PASSWORD = "correct horse";

describe("cloud account screens", () => {
  const served = useServedBrowser(bundleCloudPage);
  let cloud: DevCloud;
  let businesses = 0;
  beforeAll(async () => {
    cloud = await startDevCloud();
  });
  afterAll(async () => {
    await cloud?.close();
  });

  function business(role = "store_owner") {
    businesses += 1;
    const seeded = cloud.test.seedAccount({ email: `owner${businesses}@shop.test`, password: PASSWORD, first_name: "Ada", last_name: "Obi", store_name: `Shop ${businesses}` });
    const user =
      role === "store_owner"
        ? seeded.user
        : cloud.test.seedStaff(seeded.accountId, { email: `staff${businesses}@shop.test`, password: PASSWORD, role, store_id: seeded.store.id, first_name: "Musa" });
    return { ...seeded, user };
  }

  interface Opening {
    view: "link" | "sessions" | "profile" | "fleet";
    query?: Record<string, string>;
    signedIn?: { id: string; username: string | null; email: string; role: string; token?: string };
    clock?: number;
  }

  async function open({ view, query = {}, signedIn, clock }: Opening): Promise<Page> {
    const page = await (await served.browser.newContext({ permissions: ["clipboard-read", "clipboard-write"], timezoneId: "Africa/Lagos" })).newPage();
    const errors: string[] = [];
    page.on("pageerror", (error) => errors.push(error.message));
    // The page's clock stands still at `clock`; tests move it on (timers still run).
    if (clock !== undefined) await page.clock.setFixedTime(clock);
    const storage: Record<string, string> = { kelvo_api_url: cloud.apiUrl };
    if (signedIn) {
      storage.kelvo_user = JSON.stringify({ id: signedIn.id, username: signedIn.username, email: signedIn.email, role: signedIn.role, first_name: "Ada", last_name: "Obi" });
      if (signedIn.token) {
        storage.auth_token = signedIn.token;
        storage.auth_token_issued_at = String(clock ?? Date.now());
      }
    }
    await page.addInitScript((entries) => {
      if (sessionStorage.getItem("seeded")) return;
      sessionStorage.setItem("seeded", "1");
      for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, value);
    }, storage);
    await page.goto(`${served.url}/?${new URLSearchParams({ view, ...query })}`);
    await page.getByRole("heading", { name: "Cloud account" }).waitFor();
    expect(errors).toEqual([]);
    return page;
  }

  async function checkA11y(page: Page, label: string) {
    // Away from the last button clicked: a hovered button is drawn in its hover colour.
    await page.mouse.move(0, 0);
    await expectNoSeriousA11yViolationsInBothModes(page, label);
  }

  const toast = (page: Page, text: string) => page.locator("[data-sonner-toast]", { hasText: text }).waitFor();

  describe("link dialog", () => {
    it("normalises a typed code, refuses a short one without asking, and re-links with a real code", async () => {
      const { store } = business();
      const page = await open({ view: "link" });
      await page.getByRole("button", { name: "Link cloud" }).click();
      await page.getByRole("button", { name: "Have a re-link code?" }).click();
      const field = page.getByLabel("Re-link Code");
      await expect(field.getAttribute("placeholder")).resolves.toBe("ABCD2345");

      cloud.test.clearRequests();
      await field.fill("abc");
      await page.getByRole("button", { name: "Re-link Till" }).click();
      await page.getByText("Enter the 8-character code from the owner").waitFor();
      expect(cloud.test.requests()).toEqual([]);

      await field.fill("ab cd 23 45");
      await page.getByRole("button", { name: "Re-link Till" }).click();
      await page.getByRole("alert").filter({ hasText: "Invalid or expired code." }).waitFor();
      await checkA11y(page, "link dialog, code refused");
      expect(cloud.test.requests({ path: "/app/relink-code/consume" }).map((entry) => entry.body)).toEqual([{ code: "ABCD2345" }]);

      const { code } = cloud.test.mintRelinkCode(store.id);
      await field.fill(`${code.slice(0, 4).toLowerCase()} ${code.slice(4)}`);
      await page.getByRole("button", { name: "Re-link Till" }).click();
      await toast(page, "Till re-linked to Kelvora Cloud!");
      await expect(page.getByTestId("link-successes").textContent()).resolves.toBe("1");
      expect(await page.getByRole("dialog").count()).toBe(0);
      const token = await page.evaluate(() => localStorage.getItem("auth_token"));
      expect(token).toEqual(expect.any(String));
      expect((await fetch(`${cloud.apiUrl}/user`, { headers: { Authorization: `Bearer ${token}` } })).status).toBe(200);
    });

    it("links with e-mail and password, warning when the e-mail is not the store's", async () => {
      const { user } = business();
      const page = await open({ view: "link", query: { storeEmail: user.email } });
      await page.getByRole("button", { name: "Link cloud" }).click();
      const email = page.getByLabel("Cloud Email");
      await expect(email.inputValue()).resolves.toBe(user.email);
      await expect(page.getByRole("link", { name: "Create one here" }).getAttribute("href")).resolves.toMatch(/\/register$/);

      await page.getByRole("button", { name: "Link Account" }).click();
      await toast(page, "Please enter both email and password");

      await email.fill("Someone.Else@Shop.test");
      await expect(email.inputValue()).resolves.toBe("someone.else@shop.test");
      await page.getByText(`You are linking an email that differs from your store profile (${user.email})`).waitFor();
      await checkA11y(page, "link dialog, e-mail differs");
      await email.fill(user.email);
      expect(await page.getByText("differs from your store profile").count()).toBe(0);

      await page.getByLabel("Cloud Password").fill("wrong horse");
      await page.getByRole("button", { name: "Link Account" }).click();
      await toast(page, "The provided credentials are incorrect.");
      await page.getByLabel("Cloud Password").fill(PASSWORD);
      await page.getByRole("button", { name: "Link Account" }).click();
      await toast(page, "Cloud account linked successfully!");
      await expect(page.getByTestId("link-successes").textContent()).resolves.toBe("1");
      expect(cloud.test.requests({ path: "/login" }).at(-1)?.body).toMatchObject({ email: user.email, device_name: "Client App" });
    });
  });

  describe("re-link codes and sessions", () => {
    it("shows a new code with its count-down, then as expired with copying off", async () => {
      const { user, store } = business();
      const start = Date.parse("2026-03-02T09:00:00.000Z");
      cloud.test.setClock(start);
      const { token } = cloud.test.issueToken(user.id, { issuedAt: start });
      const page = await open({ view: "sessions", query: { store: store.id }, signedIn: { ...user, token }, clock: start });
      await page.getByRole("button", { name: "Generate till re-link code" }).click();
      const dialog = page.getByRole("dialog", { name: "Till re-link code" });
      await dialog.getByText("Expires in 15:00 (at 02/03/2026 10:15)").waitFor();
      await checkA11y(page, "re-link code dialog");
      const code = await dialog.getByLabel("Re-link code").textContent();
      expect(code).toMatch(/^[A-Z2-9]{8}$/);
      await dialog.getByRole("button", { name: "Copy code" }).click();
      await toast(page, "Code copied to clipboard");
      await expect(page.evaluate(() => navigator.clipboard.readText())).resolves.toBe(code);

      await page.clock.setFixedTime(start + 61_000);
      await dialog.getByText("Expires in 13:59").waitFor();
      await page.clock.setFixedTime(start + 900_000);
      await dialog.getByText("This code has expired. Generate a new one.").waitFor();
      await expect(dialog.getByRole("button", { name: /Copy code|Code copied/ }).isDisabled()).resolves.toBe(true);
      await dialog.getByRole("button", { name: "Done" }).click();
      expect(await page.getByText(code!).count()).toBe(0);
      cloud.test.useRealClock();
    });

    it("lists the sessions and logs one, then all others, out", async () => {
      const { user, store } = business();
      const { token } = cloud.test.issueToken(user.id, { userAgent: "Mozilla/5.0 (X11; Linux x86_64) Chrome/120.0 Safari/537.36" });
      const phone = cloud.test.issueToken(user.id, { name: "web", userAgent: "Mozilla/5.0 (Linux; Android 14) Chrome/120.0 Mobile Safari/537.36", deviceId: "KLV-PHONE" });
      const counter = cloud.test.issueToken(user.id, { name: "Front counter", deviceId: "KLV-FRONT", ip: "" });
      const page = await open({ view: "sessions", query: { store: store.id }, signedIn: { ...user, token } });

      await page.getByText("Current Device").waitFor();
      await page.getByText("Chrome on Android").waitFor();
      await page.getByText("Front counter").waitFor();
      await page.getByText(/^Unknown IP • Last active: \d\d\/\d\d\/\d{4} \d\d:\d\d$/).waitFor();
      const ownId = await page.evaluate(() => localStorage.getItem("kelvo_device_id"));
      await page.getByText(ownId!).waitFor();
      await checkA11y(page, "sessions card");

      await page.getByRole("button", { name: "Log out Chrome on Android" }).click();
      await toast(page, "Session revoked");
      await page.getByText("Chrome on Android").waitFor({ state: "detached" });
      expect((await fetch(`${cloud.apiUrl}/user`, { headers: { Authorization: `Bearer ${phone.token}` } })).status).toBe(401);

      await page.getByRole("button", { name: "Log out of all other devices" }).click();
      await toast(page, "Logged out of all other devices");
      await page.getByText("Front counter").waitFor({ state: "detached" });
      expect((await fetch(`${cloud.apiUrl}/user`, { headers: { Authorization: `Bearer ${counter.token}` } })).status).toBe(401);
      expect(await page.getByRole("button", { name: "Log out of all other devices" }).count()).toBe(0);
    });

    it("shows a manager the sessions but no code generator", async () => {
      const { user, store } = business("manager");
      const { token } = cloud.test.issueToken(user.id);
      const page = await open({ view: "sessions", query: { store: store.id }, signedIn: { ...user, token } });
      await page.getByText("Current Device").waitFor();
      expect(await page.getByRole("button", { name: "Generate till re-link code" }).count()).toBe(0);
    });

    it("says so when the sessions cannot be loaded", async () => {
      const { user, store } = business();
      const { token } = cloud.test.issueToken(user.id);
      cloud.test.addFault({ kind: "status", path: "/sessions", status: 500, body: { message: "Server Error" } });
      const page = await open({ view: "sessions", query: { store: store.id }, signedIn: { ...user, token } });
      await page.getByText("Failed to load sessions. Check your connection and try again.").waitFor({ timeout: 20_000 });
      cloud.test.clearFaults();
    });
  });

  it("edits the personal information and sends an empty phone as null", async () => {
    const { user } = business();
    const { token } = cloud.test.issueToken(user.id);
    const page = await open({ view: "profile", signedIn: { ...user, token } });
    const first = page.getByLabel("First Name");
    await expect.poll(() => first.inputValue()).toBe("Ada");
    await expect(first.getAttribute("readonly")).resolves.toBe("");
    await expect(page.getByLabel("Email").inputValue()).resolves.toBe(user.email);

    await page.getByRole("button", { name: "Edit" }).click();
    await checkA11y(page, "personal information, editing");
    await first.fill("  Adaeze ");
    await page.getByLabel("Phone").fill("   ");
    await page.getByRole("button", { name: "Save Changes" }).click();
    await toast(page, "Profile updated successfully");
    expect(cloud.test.requests({ path: "/profile/update" }).at(-1)?.body).toEqual({ first_name: "Adaeze", last_name: "Obi", phone: null });
    await expect.poll(() => first.inputValue()).toBe("Adaeze");

    await page.getByRole("button", { name: "Edit" }).click();
    await first.fill("Changed my mind");
    await page.getByRole("button", { name: "Cancel" }).click();
    await expect(first.inputValue()).resolves.toBe("Adaeze");
  });

  it("shows the fleet: offline before any sync, stores without a status, and the summary", async () => {
    const { user, accountId, store } = business();
    const branch = cloud.test.seedStore(accountId, { name: "Branch" });
    cloud.test.setStoreFigures(store.id, { sales_total: 125_000.4, inventory_value: 999.6, customers_count: 12 });
    cloud.test.setGrowth(accountId, { sales: "+12%", customers: "+3%" });
    const { token } = cloud.test.issueToken(user.id);
    const page = await open({ view: "fleet", signedIn: { ...user, token } });

    await page.getByText("Fleet Overview").waitFor();
    const activeStores = page.locator("[data-slot=metric-card]", { hasText: "Active Stores" });
    await activeStores.getByText("Offline").waitFor();
    await expect(activeStores.textContent()).resolves.toContain("2");
    await page.locator("[data-slot=metric-card]", { hasText: "Total Fleet Sales" }).getByText("+12%").waitFor();
    await page.locator("[data-slot=metric-card]", { hasText: "Stock Value" }).getByText("Live Stock").waitFor();
    const branchRow = page.getByRole("row", { name: new RegExp(branch.name) });
    await expect(branchRow.getByRole("cell").nth(1).textContent()).resolves.toBe("unknown");
    await expect(branchRow.getByRole("cell").nth(2).textContent()).resolves.toBe("—");
    await checkA11y(page, "fleet overview");

    cloud.test.addFault({ kind: "status", path: "/dashboard/send-summary", status: 429, body: { message: "A summary was sent a minute ago." }, count: 1 });
    await page.getByRole("button", { name: "Send Daily Summary" }).click();
    await toast(page, "A summary was sent a minute ago.");
    await page.getByRole("button", { name: "Send Daily Summary" }).click();
    await toast(page, `Daily summary sent to ${user.email}`);
    expect(cloud.test.summaries().filter((summary) => summary.account_id === accountId)).toHaveLength(1);
  });
});
