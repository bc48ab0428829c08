import Database from "better-sqlite3";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { useDevCloud } from "../../devcloud/testing";
import { SCHEMA_SQL } from "../../frontend/data/schema";
import { expectNoSeriousA11yViolationsInBothModes } from "../lib/a11y";
import { writeKeyval } from "../lib/keyval-store";
import { useServedBrowser } from "../lib/served-browser";

const ADA = { id: "u-ada", first_name: "Ada", last_name: "Obi", username: "ada", role: "admin", last_login: "2026-01-01T00:00:00Z" };

/** A device database with one store and Ada (PIN 1234, ada@main.test), active or not. */
function deviceImage(adaActive: boolean, storeId = "store-1"): number[] {
  const db = new Database(":memory:");
  db.exec(SCHEMA_SQL);
  db.prepare("INSERT INTO stores (id, name) VALUES (?, 'Main')").run(storeId);
  db.prepare(
    "INSERT INTO users (id, first_name, last_name, username, email, pin, role, store_id, is_active) VALUES (?, ?, ?, ?, 'ada@main.test', '1234', 'admin', ?, ?)",
  ).run(ADA.id, ADA.first_name, ADA.last_name, ADA.username, storeId, adaActive ? 1 : 0);
  const bytes = Array.from(db.serialize());
  db.close();
  return bytes;
}

describe("sign-in page", () => {
  const served = useServedBrowser();
  const standIn = useDevCloud();

  async function openLogin({ image, recent = false }: { image?: number[]; recent?: boolean }): Promise<Page> {
    const page = await (await served.browser.newContext()).newPage();
    await page.goto(`${served.url}/404.html`);
    await page.evaluate((apiUrl) => localStorage.setItem("kelvo_api_url", apiUrl), standIn.cloud.apiUrl);
    if (image) await writeKeyval(page, "kelvora_db", image);
    if (recent) await page.evaluate((tile) => localStorage.setItem("kelvo_recent_users", tile), JSON.stringify([ADA]));
    await page.goto(`${served.url}/login`);
    return page;
  }

  it.each([
    ["an empty device", undefined],
    ["a device whose only account is inactive", deviceImage(false)],
  ])("offers %s the ways to set up, and no form", async (_label, image) => {
    const page = await openLogin({ image });
    await page.getByRole("heading", { name: "No Local Accounts Found" }).waitFor();
    await expect(page.getByRole("button", { name: "Authorize Entry" }).count()).resolves.toBe(0);
    const links = {
      "Restore from Cloud": "/login?tab=setup&step=cloud",
      "Setup New Store": "/login?tab=setup",
      "Restore Now": "/login?tab=setup&step=backup",
    };
    for (const [name, href] of Object.entries(links)) {
      await expect(page.getByRole("link", { name, exact: true }).getAttribute("href")).resolves.toBe(href);
    }
    await page.getByRole("link", { name: "Restore from Cloud" }).click();
    await page.waitForURL(/\/login\/?\?tab=setup&step=cloud$/);
    await page.context().close();
  });

  it("refuses a wrong PIN with empty boxes, then signs in with the right one", async () => {
    const page = await openLogin({ image: deviceImage(true) });
    await page.getByRole("heading", { name: "Sign In" }).waitFor();
    await expectNoSeriousA11yViolationsInBothModes(page, "sign-in form");
    const submit = page.getByRole("button", { name: "Authorize Entry" });
    await page.getByLabel("Username or Email").fill("ADA");
    await expect(page.getByLabel("Username or Email").inputValue()).resolves.toBe("ada");
    const pin = page.getByLabel("PIN", { exact: true });
    await pin.fill("999");
    await expect(submit.isDisabled()).resolves.toBe(true);
    await pin.fill("9999");
    await submit.click();
    await page.getByText("Invalid credentials. Please try again.").waitFor();
    await expect(pin.inputValue()).resolves.toBe("");
    await expect(submit.isDisabled()).resolves.toBe(true);

    await pin.fill("1234");
    await submit.click();
    await page.waitForURL(/\/dashboard\/?$/);
    await page.context().close();
  });

  it("shows the recent users' tiles, and the form for someone else", async () => {
    const page = await openLogin({ image: deviceImage(true), recent: true });
    await page.getByRole("button", { name: /Ada/ }).waitFor();
    await page.getByText("Someone else").click();
    await page.getByRole("heading", { name: "Sign In" }).waitFor();
    await page.context().close();
  });

  it("takes an access code for an e-mail no account here has, and opens the inspection with a minted one", async () => {
    const { store } = standIn.cloud.test.seedAccount({ email: "owner@main.test", password: "correct horse", first_name: "Ada", store_name: "Main" });
    const page = await openLogin({ image: deviceImage(true, store.id) });
    const identifier = page.getByLabel("Username or Email");
    const { code, email } = standIn.cloud.test.mintTillCode(store.id);
    await identifier.fill(email);
    const secret = page.getByLabel("PIN or Access code");
    await secret.waitFor();
    await expect(secret.getAttribute("placeholder")).resolves.toBe("PIN, password, or 12-digit code");
    await expectNoSeriousA11yViolationsInBothModes(page, "sign-in form, code mode");
    // An e-mail of an account here goes back to the PIN boxes.
    await identifier.fill("ada@main.test");
    await page.getByLabel("PIN", { exact: true }).waitFor();
    await identifier.fill(email);

    await secret.fill("123456789012");
    await page.getByRole("button", { name: "Authorize Entry" }).click();
    await page.locator("[data-sonner-toast]", { hasText: "Wrong password." }).waitFor();
    await expect(page.evaluate((key) => JSON.parse(localStorage.getItem("kelvo_login_lockout") ?? "{}")[key]?.failedAttempts, email)).resolves.toBe(1);

    await secret.fill(code);
    await page.getByRole("button", { name: "Authorize Entry" }).click();
    await page.waitForURL(/\/inspect\/?$/);
    await page.getByText(`Read-only admin inspection · ${email} · Main`).waitFor();
    await page.context().close();
  });
});
