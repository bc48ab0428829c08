// The first-run tour in chromium at 1280 px: it greets about a second after sign-in, Skip ends it
// for good, and closing it on the fourth step snoozes it for a day.
import { describe, expect, it } from "vitest";
import { expectNoSeriousA11yViolations } from "../lib/a11y";
import { useServedBrowser } from "../lib/served-browser";
import { deviceImage, deviceUser, openSignedIn } from "../lib/signed-in-device";

const served = useServedBrowser();
const WELCOME = "Welcome to Kelvora! Let's take a quick tour of your Store Management App.";
const admin = deviceUser("admin");
const open = () => openSignedIn(served, "/dashboard", { user: admin, database: deviceImage({ users: [admin] }), firstRunTour: true, storage: { sidebar_collapsed: "false" } });
const stored = (page: Awaited<ReturnType<typeof open>>["page"], key: string) => page.evaluate((name) => localStorage.getItem(name), key);

describe("the first-run tour", () => {
  it("greets after sign-in, and Skip ends it for good", async () => {
    const { page } = await open();
    const popover = page.locator(".driver-popover");
    await popover.getByText(WELCOME).waitFor();
    await expectNoSeriousA11yViolations(page, "tour welcome");
    await popover.getByRole("button", { name: "Skip" }).click();
    await popover.waitFor({ state: "detached" });
    expect(await stored(page, "kelvo_client_tour_completed")).toBe("true");
    await page.context().close();
  });

  it("closed on the fourth step, waits a day", async () => {
    const { page } = await open();
    const popover = page.locator(".driver-popover");
    await popover.getByText(WELCOME).waitFor();
    for (const text of ["This is your main dashboard", "Manage all your products", "Access the Point of Sale terminal"]) {
      await popover.getByRole("button", { name: /Next/ }).click();
      await popover.getByText(text, { exact: false }).waitFor();
    }
    const before = await page.evaluate(() => Date.now());
    await popover.getByRole("button", { name: "Close" }).click();
    await popover.waitFor({ state: "detached" });
    const until = Number(await stored(page, "kelvo_client_tour_snoozed_until"));
    expect(until - before).toBeGreaterThanOrEqual(86_400_000);
    expect(until - before).toBeLessThan(86_400_000 + 60_000);
    expect(await stored(page, "kelvo_client_tour_completed")).toBeNull();
    await page.context().close();
  });
});
