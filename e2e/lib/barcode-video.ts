// A still video for chromium's fake camera (`--use-file-for-fake-video-capture`): a CODE128 barcode
// drawn from jsbarcode's bars, black on white across the middle of a 640 x 480 YUV 4:2:0 frame.
import { mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import JsBarcode from "jsbarcode";

const WIDTH = 640;
const HEIGHT = 480;
const FRAMES = 5;

export function barcodeVideo(code: string, modulePx = 3): Buffer {
  const holder: { encodings?: { data: string }[] } = {};
  JsBarcode(holder, code, { format: "CODE128" });
  const bars = (holder.encodings ?? []).map((encoding) => encoding.data).join("");
  const luma = Buffer.alloc(WIDTH * HEIGHT, 255);
  const left = Math.floor((WIDTH - bars.length * modulePx) / 2);
  for (let y = HEIGHT / 2 - 80; y < HEIGHT / 2 + 80; y++) {
    for (let i = 0; i < bars.length; i++) {
      if (bars[i] !== "1") continue;
      luma.fill(16, y * WIDTH + left + i * modulePx, y * WIDTH + left + (i + 1) * modulePx);
    }
  }
  const chroma = Buffer.alloc((WIDTH / 2) * (HEIGHT / 2) * 2, 128);
  const frame = Buffer.concat([Buffer.from("FRAME\n"), luma, chroma]);
  return Buffer.concat([Buffer.from(`YUV4MPEG2 W${WIDTH} H${HEIGHT} F10:1 Ip A1:1 C420jpeg\n`), ...Array.from({ length: FRAMES }, () => frame)]);
}

/** Writes the video of `code` to a new temporary file and answers its path. */
export function writeBarcodeVideo(code: string, modulePx?: number): string {
  const file = path.join(mkdtempSync(path.join(tmpdir(), "kelvora-camera-")), "barcode.y4m");
  writeFileSync(file, barcodeVideo(code, modulePx));
  return file;
}
