/**
 * The PDF worker: renders the one table report it is sent and answers once, so a long report is
 * laid out off the page and the till stays responsive.
 */
import { renderReportPdf, type PdfWorkerAnswer, type PdfWorkerRequest } from "./report-pdf-document";

// The front end is typed against the page's globals; a worker needs only these two.
const scope = self as unknown as { onmessage: ((event: MessageEvent<PdfWorkerRequest>) => void) | null; postMessage(answer: PdfWorkerAnswer): void };

scope.onmessage = (event: MessageEvent<PdfWorkerRequest>) => {
  let answer: PdfWorkerAnswer;
  try {
    answer = { ok: true, blob: renderReportPdf(event.data) };
  } catch (error) {
    answer = { ok: false, error: error instanceof Error ? error.message : String(error) };
  }
  scope.postMessage(answer);
};
