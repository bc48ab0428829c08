import type { CDPSession, Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { useServedBrowser } from "../lib/served-browser";
import { keys, typeTimed } from "../lib/timed-keys";
import { bundleTillPage, openTill, tapProduct, type SeedProduct } from "./till-page/till-session";

const PRODUCTS: SeedProduct[] = [
  { id: "p-code", name: "ors sachet", price: 150, barcode: "400123" },
  { id: "p-mixed", name: "zinc syrup", price: 800, barcode: "abc123x" },
];

const scans = (page: Page) => page.evaluate(() => window.tillPage.scans);
const pressed = (page: Page) => page.getByRole("button", { name: /^Pressed \d+$/ }).textContent();

describe("scanning and the till's keys in the browser", () => {
  const served = useServedBrowser(bundleTillPage);

  async function openWithFocusOnButton(): Promise<{ page: Page; cdp: CDPSession }> {
    const page = await openTill(served, { products: PRODUCTS });
    await page.locator("[data-product-id=p-code]").first().waitFor();
    await page.getByRole("button", { name: "Pressed 0" }).focus();
    return { page, cdp: await page.context().newCDPSession(page) };
  }

  it.each([
    { name: "a code 20 ms apart is looked up and its Enter swallowed", typed: [...keys(["4", "0", "0", "1", "2", "3"], 20), { key: "Enter", gap: 20 }], looked: ["400123"], presses: "Pressed 0" },
    { name: "three characters are no code: the button gets the Enter", typed: [...keys(["1", "2", "3"], 20), { key: "Enter", gap: 20 }], looked: [], presses: "Pressed 1" },
    { name: "60 ms before Enter is no scan", typed: [...keys(["4", "0", "0", "1", "2", "3"], 20), { key: "Enter", gap: 60 }], looked: [], presses: "Pressed 1" },
    {
      name: "an arrow key inside the code breaks it",
      typed: [...keys(["4", "0", "0"], 20), { key: "ArrowLeft", gap: 20 }, ...keys(["1", "2", "3"], 20), { key: "Enter", gap: 20 }],
      looked: [],
      presses: "Pressed 1",
    },
    {
      name: "a 120 ms pause starts a new code: only the tail is looked up",
      typed: [...keys(["9", "9"], 20), ...keys(["4"], 120), ...keys(["0", "0", "1", "2", "3"], 20), { key: "Enter", gap: 20 }],
      looked: ["400123"],
      presses: "Pressed 0",
    },
    {
      name: "Shift inside a code keeps it, and Tab ends it",
      typed: [...keys(["a", "b", "c", "1", "2", "3"], 15), { key: "Shift", gap: 15 }, ...keys(["X"], 15), { key: "Tab", gap: 15 }],
      looked: ["abc123X"],
      presses: "Pressed 0",
    },
  ])("$name", async ({ typed, looked, presses }) => {
    const { page, cdp } = await openWithFocusOnButton();
    await typeTimed(cdp, typed);
    // The last key has been handled once a plain key after it has been.
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(resolve)));
    await expect.poll(() => pressed(page)).toBe(presses);
    expect(await scans(page)).toEqual(looked);
    if (looked.length > 0) await page.getByText(/^Scanned: /).waitFor();
  });

  it("names the product scanned, and the code as received when none has it", async () => {
    const { page, cdp } = await openWithFocusOnButton();
    await typeTimed(cdp, [...keys(["4", "0", "0", "1", "2", "3"], 20), { key: "Enter", gap: 20 }]);
    await page.getByText("Scanned: ORS SACHET").waitFor();
    await page.getByTestId("cart-lines").getByText("ors sachet × 1").waitFor();
    await typeTimed(cdp, [...keys(["9", "9", "9", "Q"], 20), { key: "Enter", gap: 20 }]);
    await page.getByText("No product found for barcode: 999Q").waitFor();
  });

  it("ignores the scanner while a dialog is open", async () => {
    const page = await openTill(served, { products: PRODUCTS });
    await tapProduct(page, "p-mixed");
    await page.getByRole("button", { name: "Charge" }).click();
    await page.getByRole("dialog", { name: "Payment" }).waitFor();
    await page.getByRole("button", { name: "Process Payment" }).focus();
    const cdp = await page.context().newCDPSession(page);
    await typeTimed(cdp, [...keys(["4", "0", "0", "1", "2", "3"], 20)]);
    await page.keyboard.press("Escape");
    await page.getByRole("dialog", { name: "Payment" }).waitFor({ state: "detached" });
    expect(await scans(page)).toEqual([]);
  });

  it("F3 on an empty cart does nothing and leaves the key alone; F4 without a customer names the need", async () => {
    const page = await openTill(served, { products: PRODUCTS });
    await page.locator("[data-product-id=p-code]").first().waitFor();
    const f3Prevented = await page.evaluate(() => {
      const event = new KeyboardEvent("keydown", { key: "F3", bubbles: true, cancelable: true });
      window.dispatchEvent(event);
      return event.defaultPrevented;
    });
    expect(f3Prevented).toBe(false);
    expect(await page.getByRole("dialog").count()).toBe(0);

    await tapProduct(page, "p-code");
    await page.keyboard.press("F4");
    await page.getByText("Please select a customer for credit sales").waitFor();
    expect(await page.getByRole("dialog").count()).toBe(0);

    await page.keyboard.press("F3");
    const dialog = page.getByRole("dialog", { name: "Payment" });
    await expect.poll(() => dialog.getByRole("button", { name: "Card" }).getAttribute("aria-pressed")).toBe("true");
    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "detached" });

    await page.keyboard.press("F1");
    await expect.poll(() => page.evaluate(() => document.activeElement?.getAttribute("aria-label"))).toBe("Search products");
    await page.keyboard.type("ors");
    await page.getByRole("button", { name: "Pressed 0" }).focus();
    await page.keyboard.press("Escape");
    await expect.poll(() => page.getByLabel("Search products").inputValue()).toBe("");
    await page.keyboard.press("Escape");
    await page.getByRole("status").filter({ hasText: "Clear the cart?" }).waitFor();
  });
});
