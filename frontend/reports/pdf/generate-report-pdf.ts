/**
 * Table reports as PDF files, each rendered in a worker of its own so a long report does not hold
 * the page; when the worker cannot start or fails, the same request is rendered on the page.
 */
import { format } from "date-fns";
import { renderReportPdf, type PdfWorkerAnswer, type PdfWorkerRequest, type ReportPdfInput } from "./report-pdf-document";

export class PdfGenerationCancelledError extends Error {
  constructor() {
    super("PDF generation cancelled");
    this.name = "PdfGenerationCancelledError";
  }
}

export const PDF_WORKER_FALLBACK_LOG = "PDF worker unavailable, falling back to main-thread render:";

function startWorker(): Worker {
  return new Worker(new URL("./report-pdf.worker.ts", import.meta.url), { name: "report-pdf" });
}

function renderInWorker(request: PdfWorkerRequest, signal?: AbortSignal): Promise<Blob> {
  return new Promise<Blob>((resolve, reject) => {
    if (signal?.aborted) {
      reject(new PdfGenerationCancelledError());
      return;
    }
    const worker = startWorker();
    const finish = () => {
      signal?.removeEventListener("abort", cancel);
      worker.terminate();
    };
    function cancel() {
      finish();
      reject(new PdfGenerationCancelledError());
    }
    signal?.addEventListener("abort", cancel, { once: true });
    worker.onmessage = (event: MessageEvent<PdfWorkerAnswer>) => {
      finish();
      if (event.data.ok) resolve(event.data.blob);
      else reject(new Error(event.data.error || "PDF generation failed"));
    };
    worker.onerror = (event: ErrorEvent) => {
      event.preventDefault?.();
      finish();
      reject(event.error instanceof Error ? event.error : new Error(event.message || "PDF worker error"));
    };
    worker.postMessage(request);
  });
}

/** The report as a PDF file; rejects with `PdfGenerationCancelledError` once `signal` aborts. */
export async function generateReportPdfBlob(input: ReportPdfInput, signal?: AbortSignal): Promise<Blob> {
  const request: PdfWorkerRequest = { ...input, generatedAt: format(new Date(), "d MMM yyyy, h:mm a") };
  try {
    return await renderInWorker(request, signal);
  } catch (error) {
    if (error instanceof PdfGenerationCancelledError) throw error;
    console.warn(PDF_WORKER_FALLBACK_LOG, error);
    return renderReportPdf(request);
  }
}
