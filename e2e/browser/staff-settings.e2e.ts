import fs from "node:fs";
import { format } from "date-fns";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { expectNoSeriousA11yViolationsInBothModes } from "../lib/a11y";
import { readKeyval, writeKeyval } from "../lib/keyval-store";
import { useServedBrowser } from "../lib/served-browser";
import { seedDefaultGroups } from "../lib/store-groups";
import { deviceImage, deviceUser, openSignedIn, storedRows } from "../lib/signed-in-device";

const ADMIN = deviceUser("admin");
const MANAGER = deviceUser("manager");
// An administrator other than the bootstrap username "admin", which the roster never edits.
const BOSS = { ...deviceUser("admin"), id: "u-boss", username: "boss", first_name: "Boss" };
const COMMA = { ...deviceUser("sales_staff"), id: "u-comma", username: "obi", first_name: "Obi, Jr", last_name: "Okafor" };

const served = useServedBrowser();
const database = deviceImage({ users: [ADMIN, BOSS, MANAGER, COMMA], seed: seedDefaultGroups });

const rosterRow = (page: Page, name: string) => page.getByRole("row").filter({ hasText: name });

/** Waits out a toast: toasts sit over the row's buttons and stay while the pointer rests on them. */
async function toastGone(page: Page, text: string | RegExp) {
  await page.mouse.move(0, 0);
  await page.getByText(text).waitFor({ state: "detached" });
}

async function fillStaffForm(page: Page, fields: { first?: string; last?: string; username?: string; pin?: string; group?: string }) {
  const dialog = page.getByRole("dialog");
  if (fields.first !== undefined) await dialog.getByLabel("First Name *").fill(fields.first);
  if (fields.last !== undefined) await dialog.getByLabel("Last Name *").fill(fields.last);
  if (fields.username !== undefined) await dialog.getByLabel("Username *").fill(fields.username);
  if (fields.pin !== undefined) await dialog.getByLabel(/Login PIN/).fill(fields.pin);
  if (fields.group) {
    await dialog.getByLabel("Group *").click();
    await page.getByRole("option", { name: fields.group, exact: true }).click();
  }
}

describe("the staff settings tab", () => {
  it("exports the roster, and creates, edits, deactivates, deletes and recovers an account as an admin", async () => {
    const { page, errors } = await openSignedIn(served, "/settings/staff", { user: ADMIN, database });
    await rosterRow(page, "Obi, Jr Okafor").waitFor();
    const names = await page.getByRole("row").allTextContents();
    expect(names[1]).toContain("Main Account");
    await expectNoSeriousA11yViolationsInBothModes(page, "staff roster");

    const [download] = await Promise.all([page.waitForEvent("download"), page.getByRole("button", { name: "Export" }).click()]);
    expect(download.suggestedFilename()).toBe(`staff-list-${format(new Date(), "yyyy-MM-dd")}.csv`);
    const csv = fs.readFileSync((await download.path())!, "utf8").split("\n");
    expect(csv[0]).toBe("Name,Username,Email,Role,Status,Created");
    expect(csv).toContainEqual(expect.stringMatching(/^"Obi, Jr Okafor",obi,,Sales Staff,Active,/));

    await page.getByRole("button", { name: "Add", exact: true }).click();
    await fillStaffForm(page, { first: "Tayo", last: "Bello", username: "TAYO", pin: "5678" });
    await page.getByRole("button", { name: "Create Account" }).click();
    await page.getByText("Please select a Group for this staff member").waitFor();
    await fillStaffForm(page, { group: "Sales Staff" });
    await expectNoSeriousA11yViolationsInBothModes(page, "staff form");
    await page.getByRole("button", { name: "Create Account" }).click();
    await page.getByText("Staff account created successfully").waitFor();
    await rosterRow(page, "Tayo Bello").getByText("PIN set").waitFor();
    const [tayo] = await storedRows<{ id: string; username: string; role: string; pin: string }>(page, "SELECT id, username, role, pin FROM users WHERE first_name = 'Tayo'");
    expect(tayo).toMatchObject({ username: "tayo", role: "sales_staff", pin: expect.stringMatching(/^\$2b\$10\$/) });

    await page.getByRole("button", { name: "Edit Tayo Bello" }).click();
    await page.getByRole("dialog", { name: "Edit Staff Member" }).waitFor();
    await fillStaffForm(page, { pin: "4321" });
    await page.getByRole("button", { name: "Save Changes" }).click();
    await page.getByText("Staff account updated successfully").waitFor();
    await page.getByText("PIN changed. Restart the app").waitFor();
    await expect.poll(async () => (await storedRows<{ pin: string }>(page, "SELECT pin FROM users WHERE id = ?", [tayo.id]))[0].pin).not.toBe(tayo.pin);

    await page.getByRole("button", { name: "Deactivate Tayo Bello" }).click();
    await page.getByRole("button", { name: "Deactivate Account" }).click();
    await page.getByText("Staff account deactivated").waitFor();
    await rosterRow(page, "Tayo Bello").getByText("Inactive").waitFor();
    await toastGone(page, "Staff account deactivated");

    await page.getByRole("button", { name: "Delete Tayo Bello" }).click();
    await page.getByRole("button", { name: "Delete Account" }).click();
    await page.getByText('Staff account "Tayo Bello" deleted. Past records remain preserved.').waitFor();
    await rosterRow(page, "Tayo Bello").waitFor({ state: "detached" });
    await page.getByRole("button", { name: "Undo" }).click();
    await page.getByText(/recovered as Inactive/).waitFor();
    await rosterRow(page, "Tayo Bello").getByText("Inactive").waitFor();
    await toastGone(page, /recovered as Inactive/);

    await page.getByRole("button", { name: "Delete Tayo Bello" }).click();
    await page.getByRole("button", { name: "Delete Account" }).click();
    await rosterRow(page, "Tayo Bello").waitFor({ state: "detached" });
    await page.getByRole("tab", { name: "Deleted Accounts (1)" }).click();
    const deleted = page.getByRole("row").filter({ hasText: "Tayo Bello" });
    await expect.poll(() => deleted.textContent()).toMatch(/tayo(?!_del)/);
    expect(await deleted.textContent()).not.toContain("_del_");
    await expectNoSeriousA11yViolationsInBothModes(page, "deleted staff accounts");
    await deleted.getByRole("button", { name: "Recover Account" }).click();
    await page.getByText('Staff account "Tayo Bello" recovered as Inactive. You can reactivate them from the Staff Roster when ready.').waitFor();
    await expect
      .poll(() => storedRows(page, "SELECT username, is_active, _deleted FROM users WHERE id = ?", [tayo.id]))
      .toEqual([{ username: "tayo", is_active: 0, _deleted: 0 }]);

    await page.getByRole("tab", { name: "Activities" }).click();
    const activity = page.getByRole("table", { name: "Staff activity" });
    await activity.getByRole("row").filter({ hasText: "Created a staff account" }).filter({ hasText: "Admin Test" }).waitFor();
    await page.getByLabel("Search by action or staff member").fill("RESTORE");
    await expect.poll(async () => new Set((await activity.getByRole("row").allTextContents()).slice(1).map((text) => text.includes("Restore a staff account")))).toEqual(new Set([true]));
    await page.getByLabel("Search by action or staff member").fill("nothing like it");
    await page.getByText("No activity matches the current filters.").waitFor();
    await page.getByRole("button", { name: "Clear filters" }).click();
    await activity.getByRole("row").filter({ hasText: "Created a staff account" }).waitFor();
    await expectNoSeriousA11yViolationsInBothModes(page, "staff activity");

    await page.getByRole("tab", { name: "Staff Roster" }).click();
    await page.getByRole("button", { name: "Edit Default Admin" }).click();
    await page.getByText("Default admin cannot be edited").waitFor();
    expect(errors).toEqual([]);

    // The recovered account stays shut out until it is reactivated.
    const login = await (await served.browser.newContext()).newPage();
    await login.goto(`${served.url}/404.html`);
    await writeKeyval(login, "kelvora_db", (await readKeyval(page, "kelvora_db")) as number[]);
    await login.goto(`${served.url}/login`);
    await login.getByLabel("Username or Email").fill("tayo");
    await login.getByLabel("PIN", { exact: true }).fill("4321");
    await login.getByRole("button", { name: "Authorize Entry" }).click();
    await login.getByText("Invalid credentials. Please try again.").waitFor();
    await login.context().close();
    await page.context().close();
  });

  it("offers a manager no Admin group and no way to set an admin's PIN", async () => {
    const { page, errors } = await openSignedIn(served, "/settings/staff", { user: MANAGER, database });
    await page.getByRole("button", { name: "Add", exact: true }).click();
    await page.getByRole("dialog").getByLabel("Group *").click();
    const offered = await page.getByRole("option").allTextContents();
    expect(offered).toEqual(["Auditor", "Manager", "Sales Staff", "Specialist"]);
    await page.keyboard.press("Escape");
    await page.getByRole("button", { name: "Cancel" }).click();

    await page.getByRole("button", { name: "Edit Boss Test" }).click();
    const dialog = page.getByRole("dialog", { name: "Edit Staff Member" });
    await expect.poll(() => dialog.getByLabel("New Login PIN").isDisabled()).toBe(true);
    expect(await dialog.getByLabel("Group *").isDisabled()).toBe(true);
    expect(await dialog.locator("[title^='This account has permissions']").count()).toBe(2);
    expect(errors).toEqual([]);
    await page.context().close();
  });

  it("lists the active store's staff, or every store's under All Stores", async () => {
    const annex = { ...deviceUser("sales_staff"), id: "u-annex", username: "annex", first_name: "Annex", store_id: "store-2" };
    // Only an account without a store of its own works across the device's stores.
    const chain = { ...BOSS, id: "u-chain", username: "chain", first_name: "Chain" };
    const twoStores = deviceImage({
      users: [chain, annex],
      seed: (db) => {
        db.exec("INSERT INTO stores (id, name, is_initialized) VALUES ('store-2', 'Ikeja', 1)");
        seedDefaultGroups(db);
        db.exec("UPDATE users SET store_id = NULL WHERE id = 'u-chain'");
      },
    });
    const { page, errors } = await openSignedIn(served, "/settings/staff", { user: chain, database: twoStores });
    await rosterRow(page, "Chain Test").waitFor();
    expect(await rosterRow(page, "Annex Test").count()).toBe(0);
    await page.getByLabel("Store", { exact: true }).click();
    await page.getByRole("option", { name: "All Stores" }).click();
    await rosterRow(page, "Annex Test").waitFor();
    await page.getByRole("button", { name: "Edit Annex Test" }).click();
    await expect.poll(() => page.getByRole("dialog").getByLabel("Assigned Store").textContent()).toBe("Ikeja");
    expect(errors).toEqual([]);
    await page.context().close();
  });
});
