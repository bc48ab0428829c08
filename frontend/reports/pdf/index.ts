export { DailyClosePdf, dailyClosePdfName, type DailyClosePdfInput } from "./daily-close-pdf";
export { generateReportPdfBlob, PdfGenerationCancelledError } from "./generate-report-pdf";
export { formatPdfMoney } from "./pdf-money";
export { PurchaseOrderPdf, type PurchaseOrderPdfInput, type PurchaseOrderPdfItem } from "./purchase-order-pdf";
export { ReportPdfDocument, type PdfWorkerRequest, type ReportPdfInput } from "./report-pdf-document";
