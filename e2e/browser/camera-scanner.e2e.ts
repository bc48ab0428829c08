// The camera scanner dialog of the product form in chromium, its camera a fake device that plays a
// picture of a CODE128 barcode drawn here with the barcode library the product uses for labels.
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { expectNoSeriousA11yViolationsInBothModes } from "../lib/a11y";
import { writeBarcodeVideo } from "../lib/barcode-video";
import { useServedBrowser } from "../lib/served-browser";
import { deviceImage, deviceUser, openSignedIn } from "../lib/signed-in-device";

const CODE = "5012345678900";
// No fake permission prompt: the tests grant the camera, or leave headless chromium to refuse it.
// Modules of 2 px keep the whole code inside the dialog's scan box.
const served = useServedBrowser(undefined, () => ["--use-fake-device-for-media-stream", `--use-file-for-fake-video-capture=${writeBarcodeVideo(CODE, 2)}`]);
const MANAGER = deviceUser("manager");

/** The product form on the catalog, with every camera stream the page opens kept on `window.__streams`. */
async function productForm(prepare?: (page: Page) => Promise<void>): Promise<Page> {
  const { page } = await openSignedIn(served, "/inventory/catalog?action=add", { user: MANAGER, database: deviceImage({ users: [MANAGER] }) });
  await prepare?.(page);
  await page.evaluate(() => {
    const streams: MediaStream[] = [];
    (window as unknown as { __streams: MediaStream[] }).__streams = streams;
    const open = navigator.mediaDevices.getUserMedia.bind(navigator.mediaDevices);
    navigator.mediaDevices.getUserMedia = async (constraints) => {
      const stream = await open(constraints);
      streams.push(stream);
      return stream;
    };
  });
  await page.getByRole("dialog", { name: "Add New Product" }).waitFor();
  return page;
}

const grantCamera = (page: Page) => page.context().grantPermissions(["camera"], { origin: served.url });

const liveTracks = (page: Page) =>
  page.evaluate(() => (window as unknown as { __streams: MediaStream[] }).__streams.flatMap((s) => s.getTracks()).filter((t) => t.readyState === "live").length);
const streamsOpened = (page: Page) => page.evaluate(() => (window as unknown as { __streams: MediaStream[] }).__streams.length);

describe("camera scanner dialog in chromium", () => {
  it("asks first, then reads the barcode into the form, remembers the camera and leaves no camera running", async () => {
    const page = await productForm();
    await page.getByRole("button", { name: "Scan Barcode" }).click();
    const scanner = page.getByRole("dialog", { name: "Scan Barcode" });
    await scanner.getByText("Camera access needed").waitFor();
    await expectNoSeriousA11yViolationsInBothModes(page, "camera prompt");
    await grantCamera(page);
    await scanner.getByRole("button", { name: "Enable Camera" }).click();

    await page.getByText("Barcode scanned successfully").waitFor();
    await scanner.waitFor({ state: "detached" });
    expect(await page.getByLabel("Barcode (Optional)").inputValue()).toBe(CODE);
    expect(await page.evaluate(() => localStorage.getItem("camera_scanner_allowed"))).toBe("1");
    expect(await streamsOpened(page)).toBe(1);
    expect(await liveTracks(page)).toBe(0);
    await page.context().close();
  });

  it("starts without asking when the camera is allowed, and closing stops it", async () => {
    const page = await productForm(grantCamera);
    // A picture that never holds a code keeps the dialog scanning until it is closed.
    await page.evaluate(() => {
      const proto = HTMLCanvasElement.prototype as unknown as { getContext: (...args: unknown[]) => unknown };
      const real = proto.getContext;
      proto.getContext = function (this: HTMLCanvasElement, ...args: unknown[]) {
        const context = real.apply(this, args) as CanvasRenderingContext2D | null;
        if (context && args[0] === "2d") context.drawImage = () => undefined;
        return context;
      };
    });
    await page.getByRole("button", { name: "Scan Barcode" }).click();
    const scanner = page.getByRole("dialog", { name: "Scan Barcode" });
    await scanner.getByText("Align the barcode within the frame.").waitFor();
    expect(await scanner.getByText("Camera access needed").count()).toBe(0);
    expect(await liveTracks(page)).toBe(1);
    await expectNoSeriousA11yViolationsInBothModes(page, "camera scanning");

    await page.keyboard.press("Escape");
    await scanner.waitFor({ state: "detached" });
    await expect.poll(() => liveTracks(page)).toBe(0);
    expect(await page.getByLabel("Barcode (Optional)").inputValue()).toBe("");
    await page.context().close();
  });

  it("shows a refused camera as denied and forgets that it was allowed", async () => {
    const page = await productForm(async (opened) => {
      await opened.evaluate(() => localStorage.setItem("camera_scanner_allowed", "1"));
    });
    await page.getByRole("button", { name: "Scan Barcode" }).click();
    const scanner = page.getByRole("dialog", { name: "Scan Barcode" });
    // The browser can tell it has not been asked yet: the stored "1" does not skip the prompt.
    await scanner.getByRole("button", { name: "Enable Camera" }).click();
    await scanner.getByText("Camera access denied").waitFor();
    await scanner.getByText("Enable camera access for this app in your device Settings, then try again.").waitFor();
    // The pointer left on the button would check its hover colour.
    await page.mouse.move(0, 0);
    await expectNoSeriousA11yViolationsInBothModes(page, "camera denied");

    expect(await page.evaluate(() => localStorage.getItem("camera_scanner_allowed"))).toBeNull();
    await scanner.getByRole("button", { name: "Try Again" }).click();
    await scanner.getByText("Camera access denied").waitFor();
    expect(await liveTracks(page)).toBe(0);
    await page.context().close();
  });
});
