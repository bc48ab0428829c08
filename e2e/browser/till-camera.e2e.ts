// The camera path of the till: chromium's fake camera plays a picture of a CODE128 barcode drawn
// from jsbarcode's bars, and the scanner dialog's decode adds the product to the cart.
import { mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import JsBarcode from "jsbarcode";
import { describe, expect, it } from "vitest";
import { useServedBrowser } from "../lib/served-browser";
import { bundleTillPage, openTill } from "./till-page/till-session";

const CODE = "KLV-40017";
const WIDTH = 640;
const HEIGHT = 480;
const MODULE_PX = 3;
const FRAMES = 5;

/** A still video (YUV 4:2:0) of the code's bars, black on white across the middle of the frame. */
function barcodeVideo(code: string): Buffer {
  const holder: { encodings?: { data: string }[] } = {};
  JsBarcode(holder, code, { format: "CODE128" });
  const bars = (holder.encodings ?? []).map((encoding) => encoding.data).join("");
  const luma = Buffer.alloc(WIDTH * HEIGHT, 255);
  const left = Math.floor((WIDTH - bars.length * MODULE_PX) / 2);
  for (let y = HEIGHT / 2 - 80; y < HEIGHT / 2 + 80; y++) {
    for (let i = 0; i < bars.length; i++) {
      if (bars[i] !== "1") continue;
      luma.fill(16, y * WIDTH + left + i * MODULE_PX, y * WIDTH + left + (i + 1) * MODULE_PX);
    }
  }
  const chroma = Buffer.alloc((WIDTH / 2) * (HEIGHT / 2) * 2, 128);
  const frame = Buffer.concat([Buffer.from("FRAME\n"), luma, chroma]);
  return Buffer.concat([Buffer.from(`YUV4MPEG2 W${WIDTH} H${HEIGHT} F10:1 Ip A1:1 C420jpeg\n`), ...Array.from({ length: FRAMES }, () => frame)]);
}

describe("the till's camera scanner in the browser", () => {
  let video = "";
  const served = useServedBrowser(
    async () => {
      video = path.join(mkdtempSync(path.join(tmpdir(), "kelvora-camera-")), "barcode.y4m");
      writeFileSync(video, barcodeVideo(CODE));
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
