/** Small drawing habits the three PDF layouts share: Helvetica text at a size, weight and colour, and page footers. */
import type { jsPDF } from "jspdf";

export const PDF_TEXT_COLOR = "#1a1a1a";

export function setPdfText(doc: jsPDF, size: number, bold = false, color = PDF_TEXT_COLOR): void {
  doc.setFont("helvetica", bold ? "bold" : "normal");
  doc.setFontSize(size);
  doc.setTextColor(color);
}

/** "Page <n> of <total>" centred 20 pt above the bottom of every page, once the document is complete. */
export function numberPages(doc: jsPDF): void {
  const total = doc.getNumberOfPages();
  const width = doc.internal.pageSize.getWidth();
  const height = doc.internal.pageSize.getHeight();
  for (let page = 1; page <= total; page += 1) {
    doc.setPage(page);
    setPdfText(doc, 8, false, "#999999");
    doc.text(`Page ${page} of ${total}`, width / 2, height - 20, { align: "center" });
  }
}
