import { execFile } from "node:child_process";
import { mkdtemp, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { promisify } from "node:util";
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { aggregateDailyClose } from "../daily-close/daily-close-figures";
import { DailyClosePdf } from "./daily-close-pdf";
import { generateReportPdfBlob, PDF_WORKER_FALLBACK_LOG, PdfGenerationCancelledError } from "./generate-report-pdf";
import { formatPdfMoney } from "./pdf-money";
import { PurchaseOrderPdf } from "./purchase-order-pdf";
import type { PdfWorkerAnswer, PdfWorkerRequest, ReportPdfInput } from "./report-pdf-document";

const run = promisify(execFile);
let dir: string;
beforeAll(async () => {
  dir = await mkdtemp(path.join(tmpdir(), "kelvora-pdf-"));
});
afterAll(() => rm(dir, { recursive: true, force: true }));

let fileCount = 0;
async function pdfFile(pdf: Blob | ArrayBuffer): Promise<string> {
  const file = path.join(dir, `${++fileCount}.pdf`);
  await writeFile(file, Buffer.from(pdf instanceof Blob ? await pdf.arrayBuffer() : pdf));
  return file;
}
/** The text of every page, as pdftotext reads it. */
async function pagesOf(pdf: Blob | ArrayBuffer): Promise<string[]> {
  const { stdout } = await run("pdftotext", ["-layout", await pdfFile(pdf), "-"]);
  return stdout.split("\f").slice(0, -1);
}

const sales: ReportPdfInput = {
  storeName: "Corner Pharmacy",
  title: "Sales Report",
  subtitle: "01/03/2024 \u2013 31/03/2024",
  headers: ["Transaction #", "Customer", "Total"],
  rows: [{ "Transaction #": "TXN-1", Customer: "Walk-in", Total: 1075 }],
};

describe("the table report PDF", () => {
  afterEach(() => vi.restoreAllMocks());

  it("heads the table with the range and the generation time and numbers its page", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const [page] = await pagesOf(await generateReportPdfBlob(sales));
    expect(page).toContain("Corner Pharmacy");
    expect(page).toMatch(/01\/03\/2024 – 31\/03\/2024, Generated \d{1,2} \w{3} \d{4}, \d{1,2}:\d{2} (AM|PM)/);
    expect(page).toMatch(/TRANSACTION #\s+CUSTOMER\s+TOTAL/);
    expect(page).toMatch(/TXN-1\s+Walk-in\s+1075/);
    expect(page).toContain("Page 1 of 1");
  });

  it("shows the headers and the empty text for a report without rows, and the time alone without a subtitle", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const input = { ...sales, subtitle: undefined, note: "Expenses are excluded.", rows: [] };
    const [page] = await pagesOf(await generateReportPdfBlob(input));
    expect(page).toMatch(/\n\s*Generated \d/);
    expect(page).toContain("Expenses are excluded.");
    expect(page).toMatch(/TRANSACTION #\s+CUSTOMER\s+TOTAL/);
    expect(page).toContain("No data for this period.");
  });

  it("spreads a long report over numbered pages without splitting a row", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    // Every fifth row wraps over several lines, so rows meet page ends at varying heights; a split
    // row would leave its remark's first and last words on different pages.
    const rows = Array.from({ length: 600 }, (_, index) => ({
      First: `R${index + 1}-start`,
      Middle: index % 5 === 0 ? `R${index + 1}-top a long remark that wraps onto several lines of its narrow column R${index + 1}-bottom` : "short",
      Last: `R${index + 1}-end`,
    }));
    const pages = await pagesOf(await generateReportPdfBlob({ ...sales, headers: ["First", "Middle", "Last"], columnFlex: [1, 0.6, 1], rows }));
    expect(pages.length).toBeGreaterThan(5);
    pages.forEach((page, index) => expect(page).toContain(`Page ${index + 1} of ${pages.length}`));
    for (const row of rows) {
      const holding = pages.filter((page) => page.includes(`${row.First} `) || page.endsWith(row.First));
      expect(holding.length, row.First).toBe(1);
      expect(holding[0], row.First).toContain(row.Last);
      if (row.Middle !== "short") expect(holding[0], row.First).toContain(row.Middle.split(" ").at(-1));
    }
  });
});

type Answer = (request: PdfWorkerRequest) => PdfWorkerAnswer | undefined;
/** Stands in for the browser's worker in Node: each one answers its one request as told, or never. */
function installWorker(answer: Answer) {
  const started: { request?: PdfWorkerRequest; terminated: boolean }[] = [];
  class FakeWorker {
    onmessage: ((event: { data: PdfWorkerAnswer }) => void) | null = null;
    onerror: ((event: unknown) => void) | null = null;
    private record = { terminated: false } as (typeof started)[number];
    constructor() {
      started.push(this.record);
    }
    postMessage(request: PdfWorkerRequest) {
      this.record.request = request;
      const reply = answer(request);
      if (reply) queueMicrotask(() => this.onmessage?.({ data: reply }));
    }
    terminate() {
      this.record.terminated = true;
    }
  }
  vi.stubGlobal("Worker", FakeWorker);
  return started;
}

describe("generateReportPdfBlob", () => {
  afterEach(() => {
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
  });

  it("answers the worker's file and stops the worker", async () => {
    const blob = new Blob(["%PDF-worker"]);
    const started = installWorker(() => ({ ok: true, blob }));
    expect(await generateReportPdfBlob(sales)).toBe(blob);
    expect(started).toHaveLength(1);
    expect(started[0].terminated).toBe(true);
  });

  it("renders on the page with the same generation time when the worker fails", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const started = installWorker(() => ({ ok: false, error: "out of memory" }));
    const [page] = await pagesOf(await generateReportPdfBlob(sales));
    expect(warn).toHaveBeenCalledWith(PDF_WORKER_FALLBACK_LOG, new Error("out of memory"));
    expect(page).toContain(`Generated ${started[0].request!.generatedAt}`);
    expect(started[0].terminated).toBe(true);
  });

  it("rejects a cancelled document and never renders it on the page", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const started = installWorker(() => undefined);
    const controller = new AbortController();
    const pending = generateReportPdfBlob(sales, controller.signal);
    controller.abort();
    await expect(pending).rejects.toBeInstanceOf(PdfGenerationCancelledError);
    await expect(generateReportPdfBlob(sales, controller.signal)).rejects.toMatchObject({ name: "PdfGenerationCancelledError", message: "PDF generation cancelled" });
    expect(started.map((worker) => worker.terminated)).toEqual([true]);
    expect(warn).not.toHaveBeenCalled();
  });
});

describe("PDF money and the two page layouts", () => {
  it("writes money with its code and en-US grouping, unrounded, and whole in the daily close", async () => {
    expect([formatPdfMoney(9876.5, ""), formatPdfMoney(1234567.125, "USD"), formatPdfMoney(-50, null)]).toEqual(["NGN 9,876.5", "USD 1,234,567.125", "NGN -50"]);
    const totals = aggregateDailyClose({ salesToday: [], itemsToday: [], returnsToday: [], returnItemsToday: [] }, new Map()).totals;
    const close = DailyClosePdf({
      storeName: "Corner Pharmacy",
      reportDate: "10/03/2024",
      currencyCode: null,
      aggregatedTotals: totals,
      cashExpenses: 9876.5,
      netCashExpected: 0,
      totalProfit: 0,
      profitAfterExpenses: 0,
      topSellingMeds: [],
      generatedAt: "10 Mar 2024, 6:00 PM",
      showProfit: false,
    });
    const [page] = await pagesOf(close.output("arraybuffer"));
    expect(page).toMatch(/Cash Expenses Paid Out\s+-NGN 9,877/);
  });

  it("lays out a purchase order with its lines and total", async () => {
    const order = PurchaseOrderPdf({
      storeName: "Corner Pharmacy",
      poNumber: "PO-1A2B3C4D",
      vendorName: "Lagos Medical Supplies",
      createdAt: "05/03/2024",
      status: "pending",
      notes: "Deliver before noon.",
      items: [{ product_name: "PARACETAMOL 500MG", bulk_quantity: 4, unit_cost: 2500.5, subtotal: 10002 }],
      totalAmount: 10002,
      generatedAt: "5 Mar 2024, 9:00 AM",
      currencyCode: "NGN",
    });
    const [page] = await pagesOf(order.output("arraybuffer"));
    expect(page).toContain("Purchase Order PO-1A2B3C4D");
    expect(page).toMatch(/VENDOR\s+DATE\s+STATUS/);
    expect(page).toContain("Deliver before noon.");
    expect(page).toMatch(/PARACETAMOL 500MG\s+4\s+NGN 2,500.5\s+NGN 10,002/);
    expect(page).toMatch(/Total\s+NGN 10,002/);
  });
});
