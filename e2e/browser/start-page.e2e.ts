import { describe, expect, it } from "vitest";
import { useServedBrowser } from "../lib/served-browser";

describe("browser build", () => {
  const served = useServedBrowser();

  it("serves the start page and its scripts from the export", async () => {
    const page = await served.browser.newPage();
    const failures: string[] = [];
    page.on("pageerror", (error) => failures.push(error.message));
    page.on("requestfailed", (req) => failures.push(req.url()));
    await page.goto(`${served.url}/`);
    await expect(page.title()).resolves.toBe("Kelvora - NextGen Retail & Store OS");
    await page.waitForLoadState("networkidle");
    expect(failures).toEqual([]);
    await page.close();
  });

  it("shows an empty device the landing card, whose button leads to the sign-in page", async () => {
    const page = await served.browser.newPage();
    await page.goto(`${served.url}/`);
    await page.getByRole("heading", { name: "Ready to Begin?" }).waitFor();
    await page.getByRole("link", { name: "Launch System" }).click();
    await page.waitForURL(/\/login\/?$/);
    await page.close();
  });

  it("sends a device with recent users on to the workspace", async () => {
    const context = await served.browser.newContext();
    await context.addInitScript(() => {
      const tile = { id: "u1", first_name: "Ada", last_name: "Obi", username: "ada", role: "admin", last_login: "2024-01-01T00:00:00Z" };
      localStorage.setItem("kelvo_recent_users", JSON.stringify([tile]));
    });
    const page = await context.newPage();
    await page.goto(`${served.url}/`);
    await page.waitForURL(/\/dashboard\/?$/);
    await context.close();
  });
});
