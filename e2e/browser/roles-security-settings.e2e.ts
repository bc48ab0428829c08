import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startDevCloud, type DevCloud } from "../../devcloud/server";
import { DEFAULT_GROUP_PERMISSIONS } from "../../frontend/identity/permissions/catalog";
import { expectNoSeriousA11yViolationsInBothModes } from "../lib/a11y";
import { useServedBrowser } from "../lib/served-browser";
import { DEVICE_STORE_ID, deviceImage, deviceUser, openSignedIn, storedRows } from "../lib/signed-in-device";
import { seedDefaultGroups } from "../lib/store-groups";

const MANAGER = deviceUser("manager");
// A manager who may edit groups but may not delete products.
const LEAD = { ...deviceUser("manager"), id: "u-lead", username: "lead", first_name: "Lead" };
const LEAD_KEYS = [...DEFAULT_GROUP_PERMISSIONS.manager.filter((key) => key !== "delete_products"), "manage_roles_permissions"];

const served = useServedBrowser();
// The sessions list under the security card asks the cloud.
let cloud: DevCloud;
beforeAll(async () => {
  cloud = await startDevCloud();
});
afterAll(() => cloud?.close());
const database = deviceImage({
  users: [deviceUser("admin"), MANAGER, LEAD],
  seed: (db) => {
    seedDefaultGroups(db);
    db.prepare("INSERT INTO permission_groups (id, store_id, name, based_on_role, is_default, permissions) VALUES ('g-lead', ?, 'Leads', 'manager', 0, ?)").run(
      DEVICE_STORE_ID,
      JSON.stringify(LEAD_KEYS),
    );
    db.prepare("UPDATE users SET permission_group_id = 'g-lead' WHERE id = ?").run(LEAD.id);
  },
});

const cell = (page: Page, name: string) => page.getByRole("checkbox", { name, exact: true });
const groupKeys = async (page: Page, id: string) =>
  JSON.parse((await storedRows<{ permissions: string }>(page, "SELECT permissions FROM permission_groups WHERE id = ?", [id]))[0].permissions) as string[];

describe("the roles and security settings tabs", () => {
  it("tells a manager without the right that they may not manage roles", async () => {
    const { page } = await openSignedIn(served, "/settings/roles", { user: MANAGER, database });
    await page.getByText("You don't have permission to manage roles & permissions.").waitFor();
    await page.context().close();
  });

  it("holds an editor to the keys they hold and keeps their own access to the editor", async () => {
    const { page, errors } = await openSignedIn(served, "/settings/roles", { user: LEAD, database });
    await cell(page, "Delete Products for Leads").waitFor();
    await expectNoSeriousA11yViolationsInBothModes(page, "roles matrix");
    const grant = "You can't grant a permission you don't hold yourself - ask the store owner to change this.";
    for (const group of ["Leads", "Sales Staff", "Auditor"]) {
      await expect(cell(page, `Delete Products for ${group}`).isDisabled()).resolves.toBe(true);
      await expect(cell(page, `Delete Products for ${group}`).getAttribute("title")).resolves.toBe(grant);
    }
    // The Admin and Manager groups hold delete_products: no cell of theirs may change.
    await expect(cell(page, "Process Sales for Manager").isDisabled()).resolves.toBe(true);
    await expect(cell(page, "Process Sales for Manager").getAttribute("title")).resolves.toMatch(/^This group already has permissions you don't hold yourself/);
    await expect(cell(page, "Manage Roles & Permission Groups for Leads").isDisabled()).resolves.toBe(true);
    await expect(cell(page, "Manage Roles & Permission Groups for Leads").getAttribute("title")).resolves.toBe(
      "You can't remove your own access to Roles & Permissions - ask the store owner or another admin to change this.",
    );
    await expect(page.getByText("Coming soon").count()).resolves.toBe(1);

    await cell(page, "Apply Discounts for Sales Staff").click();
    await expect.poll(() => groupKeys(page, "g-sales_staff")).toContain("apply_discounts");
    // The category cell of a partly held category ticks every key the editor may give.
    await cell(page, "Inventory & Stock for Sales Staff").click();
    await expect.poll(() => groupKeys(page, "g-sales_staff")).toContain("manage_products");
    const held = await groupKeys(page, "g-sales_staff");
    expect(held).not.toContain("delete_products");

    await page.getByRole("button", { name: "Revert Sales Staff to default" }).click();
    await page.getByRole("dialog", { name: "Revert to default?" }).getByRole("button", { name: "Revert" }).click();
    await expect.poll(() => groupKeys(page, "g-sales_staff")).toEqual([...DEFAULT_GROUP_PERMISSIONS.sales_staff]);

    await page.getByRole("button", { name: "New Group" }).click();
    const created = page.getByRole("dialog", { name: "New Group" });
    await created.getByLabel("Group name").fill("  Night Shift ");
    await created.getByRole("button", { name: "Create" }).click();
    await page.getByRole("button", { name: "Rename Night Shift" }).click();
    const rename = page.getByRole("dialog", { name: "Rename group" });
    await rename.getByLabel("Group name").fill("Nights");
    await rename.getByRole("button", { name: "Save" }).click();
    await page.getByRole("button", { name: "Delete Nights" }).click();
    await page.getByRole("dialog", { name: "Delete group?" }).getByRole("button", { name: "Delete" }).click();
    await page.getByRole("button", { name: "Delete Nights" }).waitFor({ state: "detached" });
    // Staff still point at their own group.
    await page.getByRole("button", { name: "Delete Leads" }).click();
    await page.getByRole("dialog", { name: "Delete group?" }).getByRole("button", { name: "Delete" }).click();
    await page.getByText("Cannot delete a group with staff assigned - reassign them first.").waitFor();
    expect(errors).toEqual([]);
    await page.context().close();
  });

  it("changes the signed-in user's PIN and auto-lock time", async () => {
    const { page, errors } = await openSignedIn(served, "/settings/security", { user: MANAGER, database, storage: { kelvo_api_url: cloud.apiUrl } });
    const [{ pin: before }] = await storedRows<{ pin: string }>(page, "SELECT pin FROM users WHERE id = ?", [MANAGER.id]);
    const open = async () => {
      await page.getByRole("button", { name: "Change PIN" }).click();
      return page.getByRole("dialog", { name: "Update Login PIN" });
    };
    let dialog = await open();
    await expectNoSeriousA11yViolationsInBothModes(page, "PIN dialog");
    await dialog.getByLabel("Current PIN").fill("1234");
    await dialog.getByLabel("New PIN", { exact: true }).fill("12");
    await dialog.getByRole("button", { name: "Save New PIN" }).click();
    await page.getByText("PIN must be at least 4 digits").waitFor();
    await dialog.getByLabel("New PIN", { exact: true }).fill("5678");
    await dialog.getByLabel("Confirm New PIN").fill("5679");
    await dialog.getByRole("button", { name: "Save New PIN" }).click();
    await page.getByText("New PINs do not match").waitFor();
    await dialog.getByLabel("Current PIN").fill("9999");
    await dialog.getByLabel("Confirm New PIN").fill("5678");
    await dialog.getByRole("button", { name: "Save New PIN" }).click();
    await page.getByText("Current PIN is incorrect").waitFor();
    await dialog.getByLabel("Current PIN").fill("1234");
    await dialog.getByRole("button", { name: "Save New PIN" }).click();
    await page.getByText("PIN updated successfully").waitFor();
    await dialog.waitFor({ state: "detached" });
    await expect
      .poll(async () => (await storedRows<{ pin: string }>(page, "SELECT pin FROM users WHERE id = ?", [MANAGER.id]))[0].pin)
      .toMatch(/^\$2b\$10\$/);
    expect((await storedRows<{ pin: string }>(page, "SELECT pin FROM users WHERE id = ?", [MANAGER.id]))[0].pin).not.toBe(before);
    dialog = await open();
    await expect(dialog.getByLabel("Current PIN").inputValue()).resolves.toBe("");
    await dialog.getByRole("button", { name: "Cancel" }).click();

    await page.getByLabel("Auto-Lock Screen").click();
    await page.getByRole("option", { name: "15 Minutes" }).click();
    await expect.poll(() => storedRows(page, "SELECT auto_lock_duration FROM users WHERE id = ?", [MANAGER.id])).toEqual([{ auto_lock_duration: 15 }]);
    expect(errors).toEqual([]);
    await page.context().close();
  });
});
