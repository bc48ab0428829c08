/**
 * The generic table report as an A4 landscape document: store and title, the range and the
 * generation time, an optional highlighted note, and the rows in a ruled table that never splits a
 * row across pages. Runs without a DOM, so the PDF worker and the page render it alike.
 */
import { jsPDF } from "jspdf";
import { autoTable } from "jspdf-autotable";
import { numberPages, PDF_TEXT_COLOR, setPdfText } from "./pdf-page";

export interface ReportPdfInput {
  storeName: string;
  title: string;
  subtitle?: string;
  note?: string;
  headers: string[];
  rows: Record<string, unknown>[];
  /** Relative column widths; a missing entry is 1. */
  columnFlex?: number[];
}

export interface PdfWorkerRequest extends ReportPdfInput {
  /** "d MMM yyyy, h:mm a" of the moment the document was asked for. */
  generatedAt: string;
}

export type PdfWorkerAnswer = { ok: true; blob: Blob } | { ok: false; error: string };

export const EMPTY_REPORT_TEXT = "No data for this period.";
const MARGIN = 32;
const NOTE_PADDING = 6;

const cellText = (value: unknown) => (value === null || value === undefined ? "" : String(value));

export function ReportPdfDocument(request: PdfWorkerRequest): jsPDF {
  const doc = new jsPDF({ unit: "pt", format: "a4", orientation: "landscape" });
  const tableWidth = doc.internal.pageSize.getWidth() - 2 * MARGIN;
  let y = MARGIN + 14;

  setPdfText(doc, 14, true);
  doc.text(request.storeName, MARGIN, y);
  y += 12 + 12;
  setPdfText(doc, 12, true);
  doc.text(request.title, MARGIN, y);
  y += 16;
  setPdfText(doc, 9, false, "#666666");
  doc.text(`${request.subtitle ? `${request.subtitle}, ` : ""}Generated ${request.generatedAt}`, MARGIN, y);
  y += 14;

  if (request.note) {
    setPdfText(doc, 8.5, false, "#7a5b00");
    const lines: string[] = doc.splitTextToSize(request.note, tableWidth - 2 * NOTE_PADDING - 2);
    const lineHeight = 8.5 * 1.15;
    const height = lines.length * lineHeight + 2 * NOTE_PADDING;
    doc.setFillColor("#fdf6e3");
    doc.rect(MARGIN, y, tableWidth, height, "F");
    doc.setFillColor("#e0b400");
    doc.rect(MARGIN, y, 2, height, "F");
    doc.text(lines, MARGIN + 2 + NOTE_PADDING, y + NOTE_PADDING + 8.5 * 0.8, { lineHeightFactor: 1.15 });
    y += height + 10;
  }

  const headers = request.headers;
  const flex = headers.map((_, index) => request.columnFlex?.[index] ?? 1);
  const flexSum = flex.reduce((sum, part) => sum + part, 0) || 1;
  const body = request.rows.length
    ? request.rows.map((row) => headers.map((header) => cellText(row[header])))
    : [[{ content: EMPTY_REPORT_TEXT, colSpan: Math.max(headers.length, 1) }]];

  autoTable(doc, {
    startY: y,
    margin: { top: MARGIN, right: MARGIN, bottom: MARGIN + 16, left: MARGIN },
    head: [headers.map((header) => header.toUpperCase())],
    body,
    theme: "plain",
    rowPageBreak: "avoid",
    tableLineColor: "#d0d0d0",
    tableLineWidth: 1,
    styles: { font: "helvetica", fontSize: 9, textColor: PDF_TEXT_COLOR, cellPadding: 6, lineColor: "#e5e5e5", lineWidth: 0.5, overflow: "linebreak" },
    headStyles: { fillColor: "#f3f4f6", textColor: "#444444", fontStyle: "bold", fontSize: 8 },
    columnStyles: Object.fromEntries(flex.map((part, index) => [index, { cellWidth: (tableWidth * part) / flexSum }])),
  });
  numberPages(doc);
  return doc;
}

/** The document as a PDF file. */
export function renderReportPdf(request: PdfWorkerRequest): Blob {
  return ReportPdfDocument(request).output("blob");
}
