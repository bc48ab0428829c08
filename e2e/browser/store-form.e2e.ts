// The store form from the header's store switcher, in chromium against the cloud stand-in: an admin
// registers a new store of the account in the cloud, and the sync after it brings it to the switcher.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startDevCloud, type DevCloud } from "../../devcloud/server";
import { expectNoSeriousA11yViolationsInBothModes } from "../lib/a11y";
import { drawnFamilies } from "../lib/fonts";
import { useServedBrowser } from "../lib/served-browser";
import { DEVICE_STORE_ID, deviceImage, deviceUser, openSignedIn } from "../lib/signed-in-device";

// The owner works across the account's stores, so no store is theirs alone.
const OWNER = { ...deviceUser("store_owner"), store_id: null as unknown as string };
const served = useServedBrowser();
const database = deviceImage({ users: [OWNER] });
let cloud: DevCloud;
beforeAll(async () => {
  cloud = await startDevCloud();
});
afterAll(async () => {
  await cloud?.close();
});

describe("store form", () => {
  it("refuses a blank name, then registers the store in the cloud as a pharmacy", async () => {
    const owner = cloud.test.seedAccount({ email: `owner-${Date.now()}@lagos.test`, password: "correct horse", first_name: "Ada", store_name: "Ikeja" });
    // The device's store is the account's too.
    cloud.test.seedStore(owner.accountId, { id: DEVICE_STORE_ID, name: "Lagos Main" });
    const { token } = cloud.test.issueToken(owner.user.id);
    const storage = [
      { name: "kelvo_api_url", value: cloud.apiUrl },
      { name: "auth_token", value: token },
      { name: "auth_token_issued_at", value: String(Date.now()) },
    ];
    const { page, errors } = await openSignedIn(served, "/dashboard", {
      user: OWNER,
      database,
      storageState: { cookies: [], origins: [{ origin: served.url, localStorage: storage }] },
    });
    // The frame's own text is drawn in the bundled families.
    expect(await drawnFamilies(page, "[data-slot=page-header] h1")).toEqual(["Montserrat"]);
    expect(await drawnFamilies(page, '[aria-label="Store: Lagos Main"] span')).toEqual(["Inter"]);
    await page.getByRole("button", { name: "Store: Lagos Main" }).click();
    await page.getByRole("menuitem", { name: "Create new store" }).click();
    const dialog = page.getByRole("dialog", { name: "Register New Store" });
    await dialog.getByText("Expand your fleet by adding a new store instance.").waitFor();
    await expect(dialog.getByRole("combobox", { name: "Store Type" }).textContent()).resolves.toBe("Pharmacy");
    await page.mouse.move(0, 0);
    await expectNoSeriousA11yViolationsInBothModes(page, "store form");

    cloud.test.clearRequests();
    await dialog.getByRole("button", { name: "Register Store" }).click();
    await page.locator("[data-sonner-toast]", { hasText: "Store name is required" }).waitFor();
    expect(cloud.test.requests({ method: "POST", path: "/stores" })).toEqual([]);

    await dialog.getByLabel("Store Name").fill("Lekki");
    await dialog.getByLabel("Location").fill("Lekki Phase 1");
    await dialog.getByRole("button", { name: "Register Store" }).click();
    await page.locator("[data-sonner-toast]", { hasText: "New store registered successfully" }).waitFor();
    await dialog.waitFor({ state: "detached" });
    const [request] = cloud.test.requests({ method: "POST", path: "/stores" });
    expect(request.body).toEqual({ name: "Lekki", location: "Lekki Phase 1", address: "", phone: "", store_type: "pharmacy" });
    expect(cloud.test.stores(owner.accountId).map((store) => [store.name, store.store_type, store.location])).toEqual([
      ["Ikeja", "pharmacy", null],
      ["Lagos Main", "pharmacy", null],
      ["Lekki", "pharmacy", "Lekki Phase 1"],
    ]);
    // The sync after it brings the account's stores to this device's list.
    await page.getByRole("button", { name: "Store: Lagos Main" }).click();
    await page.getByRole("menuitem", { name: "Lekki" }).waitFor();
    const items = (await page.getByRole("menuitem").allTextContents()).map((text) => text.trim());
    expect(items.at(-1)).toBe("Create new store");
    expect(items.slice(0, -1).sort()).toEqual(["Ikeja", "Lagos Main", "Lekki"]);
    expect(errors).toEqual([]);
    await page.context().close();
  });
});
