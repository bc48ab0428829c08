import { describe, expect, it } from "vitest";
import { readKeyval, writeKeyval } from "../lib/keyval-store";
import { useLoopbackCloud } from "../lib/loopback-cloud";
import { useServedBrowser } from "../lib/served-browser";

// A database that cannot open replaces every page with the database error screen.
describe("database error screen", () => {
  const served = useServedBrowser();

  it("shows when the SQLite engine cannot load, and Retry Connection opens the database once it can", async () => {
    const context = await served.browser.newContext();
    await useLoopbackCloud(context, served.url);
    const page = await context.newPage();
    await page.route("**/*.wasm", (route) => route.abort("failed"));

    await page.goto(`${served.url}/`);
    const heading = page.getByRole("heading", { name: "Database Error" });
    await heading.waitFor();
    expect(await page.getByText("Kelvora encountered a critical error while setting up your local database:").isVisible()).toBe(true);
    expect((await page.locator("pre").innerText()).trim()).not.toBe("");

    await page.unroute("**/*.wasm");
    await page.getByRole("button", { name: "Retry Connection" }).click();
    await page.waitForLoadState("load");
    await page.waitForFunction(() => typeof (window as { diagnoseLegacySchema?: unknown }).diagnoseLegacySchema === "function");
    const diagnosis = await page.evaluate(() =>
      (window as unknown as { diagnoseLegacySchema(): Promise<{ clean: boolean }> }).diagnoseLegacySchema(),
    );
    expect(diagnosis.clean).toBe(true);
    expect(await heading.count()).toBe(0);
    await context.close();
  });

  it("Reset App Data keeps a copy of the unreadable image, then clears local storage and reloads", async () => {
    const context = await served.browser.newContext();
    await useLoopbackCloud(context, served.url);
    const page = await context.newPage();
    await page.route("**/*.wasm", (route) => route.abort("failed"));
    await page.goto(`${served.url}/`);
    await page.getByRole("heading", { name: "Database Error" }).waitFor();
    await page.evaluate(() => localStorage.setItem("kelvo_user", JSON.stringify({ id: "u-1" })));
    await writeKeyval(page, "kelvora_db", [1, 2, 3]);

    await page.getByRole("button", { name: "Reset App Data" }).click();
    const reloaded = page.waitForEvent("load");
    await page.getByRole("dialog").getByRole("button", { name: "Reset App Data" }).click();
    await reloaded;

    const stored = {
      image: await readKeyval(page, "kelvora_db"),
      copy: await readKeyval(page, "kelvora_db_pre_reset_backup"),
      user: await page.evaluate(() => localStorage.getItem("kelvo_user")),
    };
    expect(stored).toEqual({ image: null, copy: [1, 2, 3], user: null });
    await context.close();
  });
});
