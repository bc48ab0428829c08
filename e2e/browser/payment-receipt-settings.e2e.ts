// The Payment Methods and Receipt Settings tabs on the real settings pages, signed in by PIN.
import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startDevCloud, type DevCloud } from "../../devcloud/server";
import { STORAGE_KEYS } from "../../frontend/foundation/storage/keys";
import { expectNoSeriousA11yViolationsInBothModes } from "../lib/a11y";
import { useServedBrowser } from "../lib/served-browser";
import { DEVICE_STORE_ID, deviceImage, deviceUser, openSignedIn, storedRows } from "../lib/signed-in-device";

const OWNER = deviceUser("store_owner");

const served = useServedBrowser();
const image = deviceImage({ users: [OWNER] });
let cloud: DevCloud;
beforeAll(async () => {
  cloud = await startDevCloud();
});
afterAll(async () => {
  await cloud?.close();
});

async function open(path: string, storage: Record<string, string> = {}): Promise<{ page: Page; errors: string[] }> {
  return openSignedIn(served, path, { user: OWNER, database: image, storage: { [STORAGE_KEYS.apiUrl]: cloud.apiUrl, ...storage } });
}

/** A cloud business that holds this device's store, its owner's token for the device. */
function linkedBusiness(): Record<string, string> {
  const seeded = cloud.test.seedAccount({ email: "owner@lagos.test", password: "correct horse", first_name: "Ada", last_name: "Obi", store_name: "Head Office" });
  cloud.test.seedStore(seeded.accountId, { id: DEVICE_STORE_ID, name: "Lagos Main" });
  const { token } = cloud.test.issueToken(seeded.user.id);
  return { auth_token: token, auth_token_issued_at: String(Date.now()) };
}

const storeColumn = async (page: Page, column: string) =>
  (await storedRows<Record<string, unknown>>(page, `SELECT ${column} AS value FROM stores WHERE id = ?`, [DEVICE_STORE_ID]))[0]?.value;

describe("payment and receipt settings", () => {
  it("moves a method turned off and on to the end of the stored list, and adds a device's default card terminal", async () => {
    const { page, errors } = await open("/settings/payment-methods");
    const methods = page.getByRole("region", { name: "Payment Methods" });
    const card = methods.getByRole("switch", { name: "Card / POS" });
    await card.click();
    await expect.poll(() => storeColumn(page, "enabled_payment_methods")).toBe(JSON.stringify(["cash", "transfer", "credit", "mixed"]));
    await card.click();
    await expect.poll(() => storeColumn(page, "enabled_payment_methods")).toBe(JSON.stringify(["cash", "transfer", "credit", "mixed", "card"]));

    const accounts = page.getByRole("region", { name: "Payment Accounts" });
    await accounts.getByText("No payment accounts configured").waitFor();
    await accounts.getByRole("button", { name: "Add Account" }).click();
    const dialog = page.getByRole("dialog", { name: "Add Payment Account" });
    await dialog.getByRole("button", { name: "Save Account" }).click();
    await page.getByText("Account name is required").waitFor();

    await dialog.getByLabel("Account Name *").fill("Front Till POS");
    await dialog.getByRole("combobox", { name: "Account Type" }).click();
    await page.getByRole("option", { name: "POS Terminal" }).click();
    await dialog.getByRole("checkbox", { name: "Set as default for Card on this device" }).click();
    await expectNoSeriousA11yViolationsInBothModes(page, "payment account dialog");
    await dialog.getByRole("button", { name: "Save Account" }).click();
    await page.getByText("Account added successfully").waitFor();
    await accounts.getByText("Front Till POS").waitFor();
    expect(await accounts.locator("[data-slot=payment-account]").textContent()).toContain("POS Terminal");

    const [account] = await storedRows<{ id: string; account_type: string; store_id: string; user_id: string }>(
      page,
      "SELECT id, account_type, store_id, user_id FROM payment_accounts",
    );
    expect(account).toMatchObject({ account_type: "pos_terminal", store_id: DEVICE_STORE_ID, user_id: OWNER.id });
    expect(account.id).toMatch(/^pa_\d+$/);
    const defaults = JSON.parse((await page.evaluate(() => localStorage.getItem("kelvo-default-payment-accounts"))) ?? "{}");
    expect(defaults.state.defaults).toEqual({ [`${DEVICE_STORE_ID}_card`]: account.id });
    await expectNoSeriousA11yViolationsInBothModes(page, "payment methods tab");

    // Deleting takes the account off the list but keeps its row for the takings that name it.
    await accounts.getByRole("button", { name: "Delete Front Till POS" }).click();
    await page.getByRole("dialog", { name: "Delete Account?" }).getByRole("button", { name: "Delete" }).click();
    await page.getByText("Account deleted").waitFor();
    await accounts.getByText("No payment accounts configured").waitFor();
    expect(await storedRows(page, "SELECT name, _deleted FROM payment_accounts")).toEqual([{ name: "Front Till POS", _deleted: 1 }]);
    expect(errors).toEqual([]);
    await page.context().close();
  });

  it("connects the storefront's bank account through the cloud and shows it connected after the sync", async () => {
    const { page, errors } = await open("/settings/payment-methods", linkedBusiness());
    const online = page.getByRole("region", { name: "Online Payments" });
    await online.getByRole("combobox", { name: "Country" }).click();
    await page.getByRole("option", { name: "Ghana" }).click();
    await online.getByRole("combobox", { name: "Bank" }).waitFor();
    expect(cloud.test.requests({ path: `/stores/${DEVICE_STORE_ID}/payment-banks` }).map((entry) => entry.query)).toEqual(["?country=ghana"]);

    await online.getByRole("combobox", { name: "Country" }).click();
    await page.getByRole("option", { name: "Nigeria" }).click();
    await online.getByRole("combobox", { name: "Bank" }).click();
    await page.getByRole("option", { name: "Guaranty Trust Bank" }).click();
    await online.getByLabel("Account number").fill("0123456789");
    expect(await online.getByRole("button", { name: "Connect" }).isDisabled()).toBe(true);
    await online.getByRole("button", { name: "Verify account" }).click();
    await online.getByText("Pay to: ADA OBI STORES LTD").waitFor();
    await expectNoSeriousA11yViolationsInBothModes(page, "online payments card");
    await online.getByRole("button", { name: "Connect" }).click();
    await page.getByText("Payment account connected.").waitFor();
    await online.getByText("Connected", { exact: true }).waitFor();
    await online.getByText("Bank 058 - account ending ****6789").waitFor();
    await expect.poll(() => storeColumn(page, "paystack_account_number_last4")).toBe("6789");
    expect(errors).toEqual([]);
    await page.context().close();
  });

  it("saves a cleared footer as empty text and previews the receipt without it", async () => {
    const { page, errors } = await open("/settings/receipt-settings");
    const preview = page.locator("[data-slot=receipt-settings-preview]");
    await preview.getByText("Thank you for your patronage!").waitFor();
    expect(await preview.textContent()).toContain("RCT-5A3F1C20");
    await page.getByRole("button", { name: "Edit receipt settings" }).click();
    await page.getByLabel("Footer Message 2").fill("");
    await page.getByRole("button", { name: "Save Receipt Settings" }).click();
    await page.getByText("Receipt settings updated").waitFor();
    await expect.poll(() => storeColumn(page, "receipt_footer")).toBe("");
    expect(await preview.locator("footer").textContent()).toBe("");
    await page.getByText("Not printed").waitFor();

    await page.getByRole("combobox", { name: "Printer Paper Size" }).click();
    await page.getByRole("option", { name: "A4 / Standard paper" }).click();
    await page.getByRole("heading", { name: "Live Preview — A4" }).waitFor();
    expect(await page.evaluate(() => localStorage.getItem("receipt_paper_size"))).toBe("a4");
    await expectNoSeriousA11yViolationsInBothModes(page, "receipt settings tab");
    expect(errors).toEqual([]);
    await page.context().close();
  });
});
