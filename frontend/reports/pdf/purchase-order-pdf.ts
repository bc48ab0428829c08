/**
 * A purchase order as an A4 page for the supplier: the order's number, vendor, date and status,
 * its notes, the lines with quantities and costs, and the total. Rendered on the page.
 */
import { jsPDF } from "jspdf";
import { autoTable } from "jspdf-autotable";
import { formatPdfMoney } from "./pdf-money";
import { PDF_TEXT_COLOR, setPdfText } from "./pdf-page";

export interface PurchaseOrderPdfItem {
  product_name: string;
  bulk_quantity: number;
  unit_cost: number;
  subtotal: number;
}

export interface PurchaseOrderPdfInput {
  storeName: string;
  poNumber: string;
  vendorName: string;
  createdAt: string;
  status: string;
  notes?: string | null;
  items: readonly PurchaseOrderPdfItem[];
  totalAmount: number;
  generatedAt: string;
  currencyCode?: string | null;
}

const MARGIN = 40;

export function PurchaseOrderPdf(input: PurchaseOrderPdfInput): jsPDF {
  const doc = new jsPDF({ unit: "pt", format: "a4", orientation: "portrait" });
  const width = doc.internal.pageSize.getWidth();
  const contentWidth = width - 2 * MARGIN;
  const money = (amount: number) => formatPdfMoney(amount, input.currencyCode);
  let y = MARGIN + 12;

  setPdfText(doc, 16, true);
  doc.text(input.storeName || "Store", MARGIN, y);
  y += 20;
  setPdfText(doc, 13, true);
  doc.text(`Purchase Order ${input.poNumber}`, MARGIN, y);
  y += 16;
  setPdfText(doc, 10, false, "#666666");
  doc.text(`Generated ${input.generatedAt}`, MARGIN, y);
  y += 26;

  const fields: [string, string][] = [
    ["Vendor", input.vendorName],
    ["Date", input.createdAt],
    ["Status", input.status],
  ];
  fields.forEach(([label, value], index) => {
    const x = MARGIN + (index * contentWidth) / fields.length;
    setPdfText(doc, 7, true, "#888888");
    doc.text(label.toUpperCase(), x, y);
    setPdfText(doc, 10, false);
    doc.text(value || "", x, y + 14, { maxWidth: contentWidth / fields.length - 8 });
  });
  y += 32;

  if (input.notes) {
    setPdfText(doc, 10, false);
    const lines: string[] = doc.splitTextToSize(input.notes, contentWidth);
    doc.text(lines, MARGIN, y);
    y += lines.length * 12 + 8;
  }

  const part = contentWidth / 6;
  const right = { halign: "right" as const, cellWidth: part };
  autoTable(doc, {
    startY: y,
    margin: { left: MARGIN, right: MARGIN, top: MARGIN, bottom: MARGIN },
    head: [["Product", "Qty", "Unit Cost", "Subtotal"]],
    body: input.items.map((item) => [item.product_name, String(item.bulk_quantity), money(item.unit_cost), money(item.subtotal)]),
    theme: "plain",
    rowPageBreak: "avoid",
    styles: { font: "helvetica", fontSize: 10, textColor: PDF_TEXT_COLOR, cellPadding: 6, lineColor: "#e5e5e5", lineWidth: 0.5 },
    headStyles: { fillColor: "#f3f4f6", textColor: "#444444", fontStyle: "bold" },
    columnStyles: { 0: { cellWidth: part * 3 }, 1: right, 2: right, 3: right },
    didParseCell: (cell) => {
      if (cell.section === "head" && cell.column.index > 0) cell.cell.styles.halign = "right";
    },
  });

  const finalY = (doc as jsPDF & { lastAutoTable?: { finalY: number } }).lastAutoTable?.finalY ?? y;
  y = finalY + 24;
  if (y > doc.internal.pageSize.getHeight() - MARGIN) {
    doc.addPage();
    y = MARGIN + 12;
  }
  setPdfText(doc, 12, true);
  doc.text(`Total  ${money(input.totalAmount)}`, width - MARGIN, y, { align: "right" });
  return doc;
}
