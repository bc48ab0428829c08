// The camera path of the till: chromium's fake camera plays a picture of a CODE128 barcode drawn
// from jsbarcode's bars, and the scanner dialog's decode adds the product to the cart.
import { describe, expect, it } from "vitest";
import { writeBarcodeVideo } from "../lib/barcode-video";
import { useServedBrowser } from "../lib/served-browser";
import { bundleTillPage, openTill } from "./till-page/till-session";

const CODE = "KLV-40017";

describe("the till's camera scanner in the browser", () => {
  let video = "";
  const served = useServedBrowser(
    async () => {
      video = writeBarcodeVideo(CODE);
      return bundleTillPage();
    },
    () => ["--use-fake-device-for-media-stream", "--use-fake-ui-for-media-stream", `--use-file-for-fake-video-capture=${video}`],
  );

  it("decodes the camera's barcode, closes and adds the product", async () => {
    const page = await openTill(served, { products: [{ id: "p-cam", name: "glucose strips", price: 4500, barcode: CODE.toLowerCase() }] });
    await page.context().grantPermissions(["camera"]);
    await page.locator("[data-product-id=p-cam]").first().waitFor();
    await page.getByRole("button", { name: "Scan" }).click();
    await page.getByText("Scanned: GLUCOSE STRIPS").waitFor();
    await page.getByTestId("cart-lines").getByText("glucose strips × 1").waitFor();
    expect(await page.getByRole("dialog").count()).toBe(0);
    expect(await page.evaluate(() => window.tillPage.scans)).toEqual([CODE]);
  });
});
