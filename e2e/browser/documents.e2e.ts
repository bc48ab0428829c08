// Printed documents: a stored sale's receipt and tax invoice and a cart's quote, printed through the
// print frame on the 80 mm roll and on A4. The frame's document is turned into a PDF by chromium's
// own printing, and read back with pdftotext, pdfinfo and zbarimg (the barcode from a 300 dpi image).
import { execFileSync } from "node:child_process";
import { mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { expectNoSeriousA11yViolationsInBothModes } from "../lib/a11y";
import { useServedBrowser } from "../lib/served-browser";
import { bundleRecordsPage, nextPrintedDocument, openRecordsPage } from "./documents-page/records-session";

const served = useServedBrowser(bundleRecordsPage);

const SALE_ID = "9f1c2a7e-5b6d-4c3a-9e8f-0123456789ab";
const MM_IN_POINTS = 72 / 25.4;
const scratch = mkdtempSync(path.join(tmpdir(), "kelvora-documents-"));

let page: Page;
beforeAll(async () => {
  page = await openRecordsPage(served, [
    ["INSERT INTO products (id, name, selling_price, store_id) VALUES ('p-zinc', 'zinc tablets', 450, 'store-1')"],
    [
      `INSERT INTO sales (id, transaction_number, user_id, subtotal, tax_amount, total_amount, amount_paid, change_given, payment_method, transaction_date, created_at, store_id)
       VALUES (?, 'TXN-0001', 'u-1', 900, 67.5, 967.5, 1000, 32.5, 'cash', '2026-06-15T10:05:00.000Z', '2026-06-15T10:05:00.000Z', 'store-1')`,
      [SALE_ID],
    ],
    [
      "INSERT INTO sale_items (id, sale_id, product_id, quantity, unit_price, total_price, created_at) VALUES ('l-1', ?, 'p-zinc', 2, 450, 900, '2026-06-15T10:05:00.000Z')",
      [SALE_ID],
    ],
  ]);
});
afterAll(async () => {
  await page?.context().close();
});

async function choosePaper(size: "thermal" | "a4") {
  await page.evaluate((value) => {
    localStorage.setItem("receipt_paper_size", value);
    window.dispatchEvent(new StorageEvent("storage", { key: "receipt_paper_size" }));
  }, size);
}

interface Printed {
  text: string;
  widthMm: number;
  heightMm: number;
  pages: number;
  barcode: string;
}

/** Prints the frame's document to PDF and reads it back. */
async function readBack(html: string, name: string): Promise<Printed> {
  const printer = await page.context().newPage();
  try {
    await printer.setContent(html.replace("<head>", `<head><base href="${served.url}/">`), { waitUntil: "load" });
    const file = path.join(scratch, `${name}.pdf`);
    writeFileSync(file, await printer.pdf({ preferCSSPageSize: true, printBackground: true }));
    const info = execFileSync("pdfinfo", [file], { encoding: "utf8" });
    const [, width, height] = /Page size:\s+([\d.]+) x ([\d.]+) pts/.exec(info) ?? [];
    const [, pages] = /Pages:\s+(\d+)/.exec(info) ?? [];
    execFileSync("pdftoppm", ["-r", "300", "-f", "1", "-l", "1", "-png", file, path.join(scratch, name)]);
    let barcode = "";
    try {
      barcode = execFileSync("zbarimg", ["--raw", "-q", "-Sdisable", "-Scode128.enable", path.join(scratch, `${name}-1.png`)], { encoding: "utf8" }).trim();
    } catch {
      // zbarimg ends with status 4 when it finds no code.
    }
    return {
      text: execFileSync("pdftotext", ["-layout", file, "-"], { encoding: "utf8" }),
      widthMm: Number(width) / MM_IN_POINTS,
      heightMm: Number(height) / MM_IN_POINTS,
      pages: Number(pages),
      barcode,
    };
  } finally {
    await printer.close();
  }
}

async function reprint(documentType: "receipt" | "tax"): Promise<string> {
  const printed = nextPrintedDocument(page);
  await page.evaluate(([saleId, type]) => window.documentsPage.reprint!(saleId, type as "receipt" | "tax"), [SALE_ID, documentType]);
  return printed;
}

const squeeze = (text: string) => text.replace(/\s+/g, " ");

describe("printed documents", () => {
  it.each([
    ["thermal", 80],
    ["a4", 210],
  ] as const)("prints a stored sale's receipt and tax invoice on %s paper, the barcode carrying the whole id", async (size, widthMm) => {
    await choosePaper(size);
    const receipt = await readBack(await reprint("receipt"), `receipt-${size}`);
    expect(receipt.widthMm).toBeCloseTo(widthMm, 0);
    // The roll's page is as long as the document: one page, the last line on it.
    expect(receipt.pages).toBe(1);
    if (size === "a4") expect(receipt.heightMm).toBeCloseTo(297, 0);
    const text = squeeze(receipt.text);
    for (const part of ["CORNER PHARMACY", "12 Allen Avenue, Ikeja", "Receipt no: RCT-9F1C2A7E", "Total paid: ₦1,000", "Change: ₦32.5", "Tax (7.5%): ₦67.5", "Total: ₦967.5"]) {
      expect(text).toContain(part);
    }
    expect(text).not.toContain("Tax No:");
    expect(text).toContain("Powered by ");
    expect(receipt.barcode).toBe(SALE_ID);

    const invoice = await readBack(await reprint("tax"), `invoice-${size}`);
    const invoiceText = squeeze(invoice.text);
    expect(invoiceText).toContain("Tax invoice no: INV-9F1C2A7E");
    expect(invoiceText).toContain("Tax No: TIN-0042");
    expect(invoice.barcode).toBe(SALE_ID);
  });

  it("prints a quote without payment or barcode and writes no sale", async () => {
    await choosePaper("thermal");
    const salesBefore = await page.evaluate(() => window.documentsPage.query("SELECT COUNT(*) AS n FROM sales"));
    await page.getByRole("button", { name: "Preview" }).click();
    const dialog = page.getByRole("dialog", { name: "Proforma Invoice" });
    await dialog.getByText("Quote no:").waitFor();
    await expectNoSeriousA11yViolationsInBothModes(page, "quote preview");
    const printed = nextPrintedDocument(page);
    await dialog.getByRole("button", { name: "Print Quote" }).click();
    const quote = await readBack(await printed, "quote");
    const text = squeeze(quote.text);
    expect(text).toMatch(/Quote no: QTE-[0-9A-F]{8}/);
    expect(text).toContain("Indicative pricing only - not a tax invoice. Prices may change before purchase.");
    expect(text).toContain("Customer: Ada Obi");
    expect(text).not.toContain("Payment type:");
    expect(quote.barcode).toBe("");
    expect(await page.evaluate(() => window.documentsPage.query("SELECT COUNT(*) AS n FROM sales"))).toEqual(salesBefore);
  });
});
