// First-run setup of the browser build against the cloud stand-in: a new business from an empty
// device, through the sign-in page's setup tab, to the workspace.
import Database from "better-sqlite3";
import type { Page } from "playwright-core";
import { describe, expect, it, vi } from "vitest";
import { useDevCloud } from "../../devcloud/testing";
import { expectNoSeriousA11yViolationsInBothModes } from "../lib/a11y";
import { readKeyval, writeKeyval } from "../lib/keyval-store";
import { useServedBrowser } from "../lib/served-browser";
import { deviceImage, deviceUser, openSignedIn } from "../lib/signed-in-device";

const PASSWORD = "correct horse battery";

describe("first-run setup", () => {
  const served = useServedBrowser();
  const standIn = useDevCloud();

  async function openEmptyDevice(path: string): Promise<Page> {
    const context = await served.browser.newContext({ timezoneId: "Africa/Lagos" });
    await context.addInitScript((apiUrl) => localStorage.setItem("kelvo_api_url", apiUrl), standIn.cloud.apiUrl);
    const page = await context.newPage();
    await page.goto(`${served.url}${path}`);
    return page;
  }

  /** The saved database image once `check` passes on it (the image is written shortly after the writes). */
  async function savedDatabase<T>(page: Page, read: (db: Database.Database) => T, check: (value: T) => void): Promise<T> {
    let value: T | undefined;
    await vi.waitFor(
      async () => {
        const image = await readKeyval(page, "kelvora_db");
        if (!Array.isArray(image)) throw new Error("no database image yet");
        const db = new Database(Buffer.from(image));
        try {
          value = read(db);
        } finally {
          db.close();
        }
        check(value);
      },
      { timeout: 15_000, interval: 250 },
    );
    return value as T;
  }

  async function fillNewBusiness(page: Page, fields: { store: string; email: string; username: string; storeType?: string }) {
    await page.getByLabel("Store Name").fill(fields.store);
    if (fields.storeType) {
      await page.getByLabel("Store Type").click();
      await page.getByRole("option", { name: fields.storeType }).click();
    }
    await page.getByLabel("Email Address").fill(fields.email.toUpperCase());
    await page.getByLabel("Phone Number").fill("08030000000");
    await page.getByLabel("Password", { exact: true }).fill(PASSWORD);
    await page.getByLabel("Confirm Password").fill(PASSWORD);
    await page.getByLabel("First Name").fill("Ngozi");
    await page.getByLabel("Last Name").fill("Eze");
    await page.getByLabel("Username").fill(fields.username);
    await page.getByLabel("Secure PIN").fill("4321");
  }

  it("walks from an empty device to the workspace as a new business's administrator", async () => {
    const page = await openEmptyDevice("/login");
    await page.getByRole("link", { name: "Setup New Store" }).click();
    await page.getByRole("heading", { name: "Welcome to Kelvora" }).waitFor();
    await expectNoSeriousA11yViolationsInBothModes(page, "setup welcome");
    await page.getByRole("link", { name: /Set Up New Business/ }).click();
    await page.waitForURL(/\/login\/?\?tab=setup&step=register$/);
    await page.getByRole("heading", { name: "Create Your Business" }).waitFor();

    await fillNewBusiness(page, { store: "Ngozi Pharmacy", email: "ngozi@shop.test", username: "Ngozi", storeType: "Supermarket" });
    await page.getByLabel("Confirm Password").fill("something else");
    await page.getByRole("button", { name: "Complete Setup" }).click();
    await page.getByText("Passwords do not match").waitFor();
    expect(standIn.cloud.test.requests({ path: "/register" })).toEqual([]);
    await page.mouse.move(0, 0);
    await expectNoSeriousA11yViolationsInBothModes(page, "new business form");

    await page.getByLabel("Confirm Password").fill(PASSWORD);
    await page.getByRole("button", { name: "Complete Setup" }).click();
    await page.locator("[data-sonner-toast]", { hasText: "Ngozi Pharmacy created and linked to your cloud account!" }).waitFor();
    await page.waitForURL(/\/dashboard\/?$/);

    const [registered] = standIn.cloud.test.requests({ path: "/register" });
    expect(registered.body).toMatchObject({ email: "ngozi@shop.test", username: "ngozi", pin: "4321", store_type: "supermarket", store_name: "Ngozi Pharmacy" });
    const token = await page.evaluate(() => localStorage.getItem("auth_token"));
    const [cloudStore] = (await (await fetch(`${standIn.cloud.apiUrl}/stores`, { headers: { Authorization: `Bearer ${token}` } })).json()) as { id: string }[];
    const rows = await savedDatabase(
      page,
      (db) => ({
        stores: db.prepare("SELECT id, name, store_type, is_initialized, auto_sync_enabled, auto_sync_interval FROM stores").all(),
        users: db.prepare("SELECT username, email, pin, role, store_id, is_active FROM users").all() as { pin: string }[],
        // Both rows already exist in the cloud; the permission groups seeded at the sign-in change them later, as updates.
        queued: db.prepare("SELECT table_name FROM _sync_queue WHERE operation = 'INSERT' AND table_name IN ('stores', 'users')").all(),
      }),
      (value) => expect(value.users).toHaveLength(1),
    );
    expect(rows.stores).toEqual([
      { id: cloudStore.id, name: "Ngozi Pharmacy", store_type: "supermarket", is_initialized: 1, auto_sync_enabled: 1, auto_sync_interval: 30 },
    ]);
    expect(rows.users).toEqual([
      { username: "ngozi", email: "ngozi@shop.test", pin: expect.stringMatching(/^\$2[aby]\$10\$/), role: "admin", store_id: cloudStore.id, is_active: 1 },
    ]);
    expect(rows.queued).toEqual([]);
    await page.context().close();
  });

  it("signs in with the given password when the cloud already knows the e-mail", async () => {
    standIn.cloud.test.seedAccount({ email: "known@shop.test", password: PASSWORD, first_name: "Kemi", store_name: "Kemi Stores" });
    const page = await openEmptyDevice("/login?tab=setup&step=register");
    await fillNewBusiness(page, { store: "Kemi Again", email: "known@shop.test", username: "kemi" });
    await page.getByRole("button", { name: "Complete Setup" }).click();
    await page.locator("[data-sonner-toast]", { hasText: "Kemi Again created and linked to your cloud account!" }).waitFor();
    await page.waitForURL(/\/dashboard\/?$/);
    expect(standIn.cloud.test.requests({ path: "/register" }).at(-1)?.status).toBe(422);
    expect(standIn.cloud.test.requests({ path: "/login" }).at(-1)?.status).toBe(200);
    // The account's own store, not a second one.
    const stores = await savedDatabase(page, (db) => db.prepare("SELECT name FROM stores").pluck().all(), (value) => expect(value).toHaveLength(1));
    expect(stores).toEqual(["Kemi Stores"]);
    await page.context().close();
  });

  it("forwards /setup to the setup tab, keeping the step", async () => {
    const page = await openEmptyDevice("/setup?step=backup");
    await page.waitForURL(/\/login\/?\?tab=setup&step=backup$/);
    await page.getByRole("heading", { name: "Local Backup" }).waitFor();
    await page.context().close();
  });

  it("asks a fresh store's admin for the business and stores its details with an address", async () => {
    const admin = deviceUser("admin");
    const { page } = await openSignedIn(served, "/dashboard", { user: admin, database: deviceImage({ users: [admin], seed: (db) => db.exec("UPDATE stores SET is_initialized = 0") }) });
    const dialog = page.getByRole("dialog", { name: "Welcome to Kelvora" });
    await dialog.getByRole("radio", { name: "Supermarket" }).click();
    await expectNoSeriousA11yViolationsInBothModes(page, "quick setup, business type");
    await dialog.getByRole("button", { name: "Next" }).click();
    await expect(dialog.getByText("Include Retail Suggestions").count()).resolves.toBe(0);
    await dialog.getByLabel("Store Name").fill("  My   Store!! ");
    await dialog.getByLabel("City / State").fill("Ikeja, Lagos");
    await dialog.getByRole("button", { name: "Finish Setup" }).click();
    await page.locator("[data-sonner-toast]", { hasText: "Welcome to Kelvora! Setup complete." }).waitFor();
    await dialog.waitFor({ state: "detached" });
    const store = await savedDatabase(
      page,
      (db) => db.prepare("SELECT name, store_type, location, store_slug, is_initialized FROM stores").get() as Record<string, unknown>,
      (value) => expect(value.is_initialized).toBe(1),
    );
    expect(store).toEqual({ name: "My   Store!!", store_type: "supermarket", location: "Ikeja, Lagos", store_slug: expect.stringMatching(/^my-store-[0-9a-z]{4}$/), is_initialized: 1 });
    await page.context().close();
  });

  it("restores an account with two stores: the store on the device syncs at once, another asks before wiping", async () => {
    const owner = standIn.cloud.test.seedAccount({ email: "chain@shop.test", password: PASSWORD, first_name: "Bola", last_name: "Ade", store_name: "Lagos Main" });
    standIn.cloud.test.seedStore(owner.accountId, { name: "Abuja Branch" });
    const local = deviceImage({ users: [{ ...deviceUser("manager"), store_id: owner.store.id }], seed: (db) => db.prepare("UPDATE stores SET id = ?").run(owner.store.id) });
    const page = await openEmptyDevice("/404.html");
    await writeKeyval(page, "kelvora_db", local);
    await page.goto(`${served.url}/login?tab=setup&step=cloud`);

    const signInToCloud = async () => {
      await page.getByRole("heading", { name: "Cloud Restore" }).waitFor();
      await page.getByLabel("Email Address").fill("chain@shop.test");
      await page.getByLabel("Password").fill(PASSWORD);
      await page.getByRole("button", { name: "Start Cloud Sync" }).click();
      await page.getByRole("heading", { name: "Select Store" }).waitFor();
    };
    const initialize = async (store: string) => {
      await page.getByLabel("Available Locations").click();
      await expect(page.getByRole("option").allTextContents()).resolves.toEqual(["Lagos Main", "Abuja Branch"]);
      await page.getByRole("option", { name: store }).click();
      await page.getByRole("button", { name: "Initialize Selected Store" }).click();
    };

    await page.getByRole("heading", { name: "Cloud Restore" }).waitFor();
    await expectNoSeriousA11yViolationsInBothModes(page, "cloud restore step");
    await signInToCloud();
    await expectNoSeriousA11yViolationsInBothModes(page, "store choice");
    await initialize("Abuja Branch");
    const dialog = page.getByRole("alertdialog", { name: "Confirm Store Switch" });
    await dialog.getByText("This device is already configured with local data for “Lagos Main”.").waitFor();
    await expectNoSeriousA11yViolationsInBothModes(page, "store switch confirmation");
    await dialog.getByRole("button", { name: "Keep Current Store" }).click();
    await dialog.waitFor({ state: "detached" });
    // The kept store does not stay linked to the account of this setup.
    await expect(page.evaluate(() => localStorage.getItem("auth_token"))).resolves.toBeNull();

    await page.goto(`${served.url}/login?tab=setup&step=cloud`);
    await signInToCloud();
    await initialize("Lagos Main");
    await page.getByRole("heading", { name: "Synchronizing Data" }).waitFor();
    await page.locator("[data-sonner-toast]", { hasText: "Account ready! The rest of your data will keep syncing in the background." }).waitFor();
    await page.waitForURL(/\/dashboard\/?$/);
    expect(await page.getByRole("alertdialog").count()).toBe(0);
    await expect(page.evaluate(() => JSON.parse(localStorage.getItem("kelvo_user") ?? "null")?.email)).resolves.toBe("chain@shop.test");
    const users = await savedDatabase(page, (db) => db.prepare("SELECT username FROM users ORDER BY username").pluck().all(), (value) => expect(value).toHaveLength(2));
    expect(users).toEqual(["chain", "manager"]);
    await page.context().close();
  });

  it("wipes the device for another store, and makes a local administrator when its cloud holds no staff", async () => {
    const owner = standIn.cloud.test.seedAccount({ email: "wipe@shop.test", password: PASSWORD, first_name: "Bola", store_name: "Ikeja" });
    const branch = standIn.cloud.test.seedStore(owner.accountId, { name: "Kano Branch" });
    const local = deviceImage({ users: [{ ...deviceUser("manager"), store_id: owner.store.id }], seed: (db) => db.prepare("UPDATE stores SET id = ?, name = 'Ikeja'").run(owner.store.id) });
    const page = await openEmptyDevice("/404.html");
    await writeKeyval(page, "kelvora_db", local);
    await page.goto(`${served.url}/login?tab=setup&step=cloud`);
    await page.getByLabel("Email Address").fill("wipe@shop.test");
    await page.getByLabel("Password").fill(PASSWORD);
    await page.getByRole("button", { name: "Start Cloud Sync" }).click();
    await page.getByLabel("Available Locations").click();
    await page.getByRole("option", { name: "Kano Branch" }).click();
    await page.getByRole("button", { name: "Initialize Selected Store" }).click();
    await page.getByRole("alertdialog", { name: "Confirm Store Switch" }).getByRole("button", { name: "Wipe & Sync New Store" }).click();

    // The owner belongs to the other store, so this one brings nobody to sign in.
    await page.locator("[data-sonner-toast]", { hasText: "no staff accounts were found" }).waitFor();
    await page.getByRole("heading", { name: "Cloud Setup" }).waitFor();
    await expectNoSeriousA11yViolationsInBothModes(page, "local administrator form");
    await page.getByLabel("Assign to Shop").click();
    await page.getByRole("option", { name: "Use Existing: Kano Branch" }).click();
    await expect(page.getByLabel("Shop Name (Selected)").inputValue()).resolves.toBe("Kano Branch");
    await page.getByLabel("First Name").fill("Musa");
    await page.getByLabel("Last Name").fill("Bello");
    await page.getByLabel("Username").fill("musa");
    await page.getByLabel("Secure PIN").fill("2468");
    await page.getByRole("button", { name: "Complete Setup" }).click();
    await page.locator("[data-sonner-toast]", { hasText: "Kano Branch configured and administrator created!" }).waitFor();
    await page.waitForURL(/\/dashboard\/?$/);

    const users = await savedDatabase(page, (db) => db.prepare("SELECT username, store_id FROM users").all(), (value) => expect(value).toHaveLength(1));
    expect(users).toEqual([{ username: "musa", store_id: branch.id }]);
    // The background sync takes the new administrator to the cloud.
    await vi.waitFor(() => expect(standIn.cloud.test.syncRecords(branch.id, "users").map((record) => record.data.username)).toEqual(["musa"]), { timeout: 15_000 });
    await page.context().close();
  });

  it("restores a backup file on an empty device and comes back on the sign-in page with its staff", async () => {
    const admin = deviceUser("admin");
    const page = await openEmptyDevice("/login");
    await page.getByRole("link", { name: "Restore Now" }).click();
    await page.getByRole("heading", { name: "Local Backup" }).waitFor();
    await expectNoSeriousA11yViolationsInBothModes(page, "backup step");
    await page.getByLabel("Backup file").setInputFiles({ name: "shop.klv", mimeType: "application/octet-stream", buffer: Buffer.from(deviceImage({ users: [admin] })) });
    await page.locator("[data-sonner-toast]", { hasText: "Database restored successfully!" }).waitFor();
    await page.getByRole("heading", { name: "Sign In" }).waitFor();
    await page.locator("[data-sonner-toast]", { hasText: "Your data is back, but this device isn't linked to cloud sync yet." }).waitFor();
    await page.getByRole("button", { name: "Link Kelvora Cloud" }).click();
    await page.waitForURL(/\/login\/?\?tab=setup&step=cloud$/);
    await page.context().close();
  });
});
