// What the page hands to print: the document of the hidden print frame, kept instead of printed,
// and rendered to a PDF the way a printer driver would lay it out (the page size its rules ask for).
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import type { Browser, Page } from "playwright-core";

/** From now on, a print frame's `print()` keeps the frame's whole document on `window.__printed`. */
export async function capturePrintFrames(page: Page): Promise<void> {
  await page.evaluate(() => {
    const kept: string[] = [];
    (window as unknown as { __printed: string[] }).__printed = kept;
    new MutationObserver((records) => {
      for (const record of records) {
        for (const node of Array.from(record.addedNodes)) {
          if (!(node instanceof HTMLIFrameElement) || !node.contentWindow) continue;
          const frame = node;
          frame.contentWindow!.print = () => kept.push(frame.contentDocument!.documentElement.outerHTML);
        }
      }
    }).observe(document.body, { childList: true });
  });
}

/** Waits for the next printed document. */
export async function nextPrinted(page: Page, count: number): Promise<string> {
  await page.waitForFunction((n) => (window as unknown as { __printed: string[] }).__printed.length >= n, count);
  return page.evaluate((n) => (window as unknown as { __printed: string[] }).__printed[n - 1], count);
}

export interface RenderedPdf {
  pages: number;
  /** Page sizes in whole millimetres (PDF page boxes are whole points). */
  sizes: { width: number; height: number }[];
  text: (page: number) => string;
}

const PT_TO_MM = 25.4 / 72;

/** Renders the printed document at `origin` (for its style sheets) and reads the PDF with poppler. */
export async function renderPrinted(browser: Browser, html: string, origin: string): Promise<RenderedPdf> {
  const context = await browser.newContext();
  try {
    const page = await context.newPage();
    await page.setContent(html.replace("<head>", `<head><base href="${origin}/">`), { waitUntil: "load" });
    const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), "kelvora-print-")), "printed.pdf");
    fs.writeFileSync(file, await page.pdf({ preferCSSPageSize: true, printBackground: true }));
    const info = execFileSync("pdfinfo", ["-f", "1", "-l", "999", file], { encoding: "utf8" });
    const pages = Number(/^Pages:\s+(\d+)/m.exec(info)?.[1]);
    const sizes = [...info.matchAll(/^Page\s+\d+ size:\s+([\d.]+) x ([\d.]+) pts/gm)].map((match) => ({
      width: Math.round(Number(match[1]) * PT_TO_MM),
      height: Math.round(Number(match[2]) * PT_TO_MM),
    }));
    return { pages, sizes, text: (n) => execFileSync("pdftotext", ["-f", String(n), "-l", String(n), "-layout", file, "-"], { encoding: "utf8" }) };
  } finally {
    await context.close();
  }
}
