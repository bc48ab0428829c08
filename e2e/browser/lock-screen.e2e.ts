import path from "node:path";
import type { BrowserContextOptions, Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { expectNoSeriousA11yViolationsInBothModes } from "../lib/a11y";
import { useServedBrowser } from "../lib/served-browser";
import { bundleTestPage } from "../lib/test-page";

const TIP = "Tip: press Ctrl+L anytime to lock the app instantly.";

const served = useServedBrowser(() =>
  bundleTestPage({
    name: "lock",
    entry: path.join(import.meta.dirname, "lock-page/lock-page.tsx"),
    withSqlEngine: true,
    styles: path.join(import.meta.dirname, "lock-page/lock-page.css"),
  }),
);

async function openLockPage(query: string, options: BrowserContextOptions = {}, before?: (page: Page) => Promise<void>): Promise<Page> {
  const page = await (await served.browser.newContext(options)).newPage();
  const errors: string[] = [];
  page.on("pageerror", (error) => errors.push(error.message));
  await before?.(page);
  await page.goto(`${served.url}/?${query}`);
  await page.getByText("Someone else").waitFor();
  expect(errors).toEqual([]);
  return page;
}

const lockout = (page: Page) => page.evaluate(() => JSON.parse(localStorage.getItem("kelvo_login_lockout") ?? "{}"));

describe("lock screen in chromium", () => {
  it("greets one user or several, asks before removing a tile and passes the accessibility check", async () => {
    const single = await openLockPage("users=1");
    await single.getByRole("heading", { name: "Welcome Back" }).waitFor();
    await single.getByText("Select your profile to continue").waitFor();
    await single.context().close();

    const page = await openLockPage("users=2");
    await page.getByRole("heading", { name: "Who's clocking in?" }).waitFor();
    await page.getByText(TIP).waitFor();
    await expect(page.getByText("sales staff").count()).resolves.toBe(1);
    await expectNoSeriousA11yViolationsInBothModes(page, "lock screen tiles");

    await page.getByRole("button", { name: "Remove from this device" }).first().click();
    await page.getByText("Remove Ada's quick-login tile from this device?", { exact: false }).waitFor();
    await expectNoSeriousA11yViolationsInBothModes(page, "lock screen remove dialog");
    await page.getByRole("button", { name: "Remove" }).click();
    await page.getByRole("heading", { name: "Welcome Back" }).waitFor();

    await page.getByRole("button", { name: /Bayo/ }).click();
    await page.getByText("Enter your PIN to unlock").waitFor();
    await expectNoSeriousA11yViolationsInBothModes(page, "lock screen PIN entry");
    await page.context().close();
  });

  it("makes one attempt of four fast digits, ignores a 5th pad key and lets the right PIN in", async () => {
    const page = await openLockPage("users=2", { hasTouch: true, isMobile: true, viewport: { width: 400, height: 860 } }, (opened) =>
      opened.clock.install(),
    );
    await page.getByRole("button", { name: /Ada/ }).click();
    await page.getByRole("button", { name: "Delete last digit" }).waitFor();

    // Time stands still, so the attempt the 4th tap starts is still busy when the 5th comes.
    await page.clock.pauseAt((await page.evaluate(() => Date.now())) + 1_000);
    const nine = page.getByRole("button", { name: "9", exact: true });
    for (let tap = 0; tap < 4; tap++) await nine.tap();
    await page.getByText("Verifying...").waitFor();
    await nine.tap();
    await page.clock.resume();
    await page.getByText("Invalid PIN. Please try again.").waitFor();
    await expect(page.getByLabel("PIN").inputValue()).resolves.toBe("");
    expect(await lockout(page)).toEqual({ ada: { failedAttempts: 1, lockedUntil: null } });

    await page.getByLabel("PIN").pressSequentially("1234");
    await page.getByText("Welcome back, Ada!").waitFor();
    await expect(page.getByTestId("signed-in").textContent()).resolves.toBe("ada");
    await expect(page.getByTestId("unlocks").textContent()).resolves.toBe("1");
    expect(await lockout(page)).toEqual({});
    await page.context().close();
  });

  it("counts a 30 s lockout down and enables the field again by itself", async () => {
    const page = await openLockPage("users=2", {}, async (opened) => {
      await opened.clock.install();
      await opened.addInitScript(() =>
        localStorage.setItem("kelvo_login_lockout", JSON.stringify({ bayo: { failedAttempts: 4, lockedUntil: null } })),
      );
    });
    await page.getByRole("button", { name: /Bayo/ }).click();
    const field = page.getByLabel("PIN");
    await field.pressSequentially("0000");
    await page.getByText("Too many attempts. Try again in 30s.").waitFor();
    await expect(field.isDisabled()).resolves.toBe(true);

    await page.clock.fastForward(10_000);
    await page.getByText("Too many attempts. Try again in 20s.").waitFor();
    await page.clock.fastForward(20_500);
    await page.waitForFunction(() => !document.querySelector<HTMLInputElement>("[aria-label=PIN]")?.disabled);
    await expect(page.getByText(/Too many attempts/).count()).resolves.toBe(0);
    await page.context().close();
  });
});
