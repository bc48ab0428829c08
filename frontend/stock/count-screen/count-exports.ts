/**
 * The count sheet handed out: printed, as a PDF, or as a CSV or Excel file, each named by
 * `auditExportFileName` and holding the visible rows that match the chosen status now.
 */
import { downloadBlob } from "@/catalog/downloads";
import { buildBlobFromRows, buildStockAuditRows } from "@/catalog/spreadsheets";
import { generateReportPdfBlob } from "@/reports/pdf";
import { auditExportFileName, effectiveCountedQty, isAuditItemCounted, matchesAuditStatus, type AuditCountRow, type AuditLens } from "../audit-rows";

export const AUDIT_SHEET_TITLE = "Stock Audit Sheet";
export const PRINT_FAILED = "Couldn't open the print dialog. Please try again.";
export const PDF_FAILED = "Couldn't generate the PDF. Please try again.";
const SHEET_NAME = "Stock Audit";

/** The name as the screen shows it: upper case, or every word capitalised when the store turns that off. */
function shownName(name: string, upperCase: boolean): string {
  return upperCase ? name.toUpperCase() : name.replace(/(^|\s)(\S)/g, (_, space: string, letter: string) => space + letter.toUpperCase());
}

export function auditExportRows(visible: readonly AuditCountRow[], lens: AuditLens): AuditCountRow[] {
  return visible.filter((row) => matchesAuditStatus(row, lens.status));
}

export function countSheetTable(rows: readonly AuditCountRow[], upperCaseNames: boolean) {
  return buildStockAuditRows(
    rows.map((row) => ({
      name: shownName(row.name, upperCaseNames),
      category: row.category,
      systemQty: row.systemQty,
      countedQty: isAuditItemCounted(row) ? effectiveCountedQty(row) : null,
    })),
  );
}

export async function downloadCountSheet(rows: readonly AuditCountRow[], lens: AuditLens, format: "csv" | "xlsx", upperCaseNames: boolean): Promise<void> {
  const { headers, rows: cells } = countSheetTable(rows, upperCaseNames);
  const body = await buildBlobFromRows(headers, cells, format, SHEET_NAME);
  downloadBlob(body, auditExportFileName(lens, format));
}

export async function downloadCountSheetPdf(
  rows: readonly AuditCountRow[],
  lens: AuditLens,
  { storeName, subtitle, upperCaseNames, signal }: { storeName: string; subtitle: string; upperCaseNames: boolean; signal?: AbortSignal },
): Promise<void> {
  const { headers, rows: cells, columnFlex } = countSheetTable(rows, upperCaseNames);
  const body = await generateReportPdfBlob({ storeName, title: AUDIT_SHEET_TITLE, subtitle, headers, rows: cells, columnFlex }, signal);
  downloadBlob(body, auditExportFileName(lens, "pdf"));
}
