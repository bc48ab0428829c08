import { describe, expect, it } from "vitest";
import { useServedBrowser } from "../lib/served-browser";

// A database that cannot open replaces every page with the database error screen.
describe("database error screen", () => {
  const served = useServedBrowser();

  it("shows when the SQLite engine cannot load, and Retry Connection opens the database once it can", async () => {
    const context = await served.browser.newContext();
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
    const page = await context.newPage();
    await page.route("**/*.wasm", (route) => route.abort("failed"));
    await page.goto(`${served.url}/`);
    await page.getByRole("heading", { name: "Database Error" }).waitFor();
    await page.evaluate(async () => {
      localStorage.setItem("kelvo_user", JSON.stringify({ id: "u-1" }));
      const db = await new Promise<IDBDatabase>((resolve, reject) => {
        const request = indexedDB.open("keyval-store");
        request.onupgradeneeded = () => request.result.createObjectStore("keyval");
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => reject(request.error);
      });
      await new Promise<void>((resolve, reject) => {
        const tx = db.transaction("keyval", "readwrite");
        tx.objectStore("keyval").put(new Uint8Array([1, 2, 3]), "kelvora_db");
        tx.oncomplete = () => resolve();
        tx.onerror = () => reject(tx.error);
      });
      db.close();
    });

    await page.getByRole("button", { name: "Reset App Data" }).click();
    const reloaded = page.waitForEvent("load");
    await page.getByRole("dialog").getByRole("button", { name: "Reset App Data" }).click();
    await reloaded;

    const stored = await page.evaluate(
      () =>
        new Promise<{ image: number; copy: number[] | null; user: string | null }>((resolve, reject) => {
          const request = indexedDB.open("keyval-store");
          request.onerror = () => reject(request.error);
          request.onsuccess = () => {
            const store = request.result.transaction("keyval").objectStore("keyval");
            const image = store.count("kelvora_db");
            const copy = store.get("kelvora_db_pre_reset_backup");
            copy.onsuccess = () =>
              resolve({
                image: image.result,
                copy: copy.result ? Array.from(copy.result as Uint8Array) : null,
                user: localStorage.getItem("kelvo_user"),
              });
          };
        }),
    );
    expect(stored).toEqual({ image: 0, copy: [1, 2, 3], user: null });
    await context.close();
  });
});
