/**
 * A report as rows for screens and files: dates written DD/MM/YYYY and names in the store's case;
 * the CSV text (note line first, LF line ends) and the PDF input; files named by today's UTC date.
 */
import { formatDateToDDMMYYYY } from "@/foundation/format/dates";
import { displayName } from "@/identity";
import { reportCsvRow } from "./report-csv";
import { getReportDefinition, getReportHeaders, getReportNote, type ReportId } from "./report-registry";
import type { ReportRow, SalesFilters } from "./report-queries";
import type { ReportPdfInput } from "./pdf";

const DATE_ONLY = /^(\d{4})-(\d{2})-(\d{2})$/;

/** DD/MM/YYYY of a date cell; a plain calendar day is rearranged without a date round trip, as a year's rows are many. */
function reportDate(value: string | Date): string {
  const day = typeof value === "string" ? DATE_ONLY.exec(value) : null;
  return day ? `${day[3]}/${day[2]}/${day[1]}` : formatDateToDDMMYYYY(value);
}

export async function getReportRows(id: ReportId, from: string | undefined, to: string | undefined, filters: SalesFilters, uppercase: boolean): Promise<ReportRow[]> {
  const report = getReportDefinition(id);
  const rows = report.takesSalesFilters ? await report.fetch(from, to, filters) : report.takesDateRange ? await report.fetch(from, to) : await report.fetch();
  if (!report.dateColumns.length && !report.nameColumns.length) return rows;
  return rows.map((source) => {
    const row = { ...source };
    for (const column of report.dateColumns) {
      const value = row[column];
      if (typeof value === "string" || value instanceof Date) row[column] = reportDate(value);
    }
    for (const column of report.nameColumns) {
      const value = row[column];
      if (typeof value === "string") row[column] = displayName(value, uppercase);
    }
    return row;
  });
}

export function buildReportCsv(id: ReportId, rows: readonly ReportRow[], filters: SalesFilters): string {
  const headers = getReportHeaders(id);
  const note = getReportNote(id, filters);
  const lines = [...(note ? [reportCsvRow([note]), ""] : []), reportCsvRow(headers), ...rows.map((row) => reportCsvRow(headers.map((header) => row[header])))];
  return lines.join("\n");
}

export const reportFileName = (id: ReportId, extension: "csv" | "pdf", now: Date = new Date()) =>
  `${getReportDefinition(id).filePrefix}_${now.toISOString().slice(0, 10)}.${extension}`;

export function buildReportPdfInput(id: ReportId, rows: ReportRow[], range: { from?: string; to?: string }, filters: SalesFilters, storeName?: string | null): ReportPdfInput {
  const report = getReportDefinition(id);
  const subtitle = report.takesDateRange && range.from && range.to ? `${formatDateToDDMMYYYY(range.from)} \u2013 ${formatDateToDDMMYYYY(range.to)}` : undefined;
  return {
    storeName: storeName || "Store",
    title: report.label,
    subtitle,
    note: getReportNote(id, filters),
    headers: [...report.headers],
    rows,
    columnFlex: report.columnFlex ? [...report.columnFlex] : undefined,
  };
}
