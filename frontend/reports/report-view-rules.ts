/**
 * The report view's rules: the filters as the queries take them, its texts, and how it sorts a
 * column: a DD/MM/YYYY cell as its date, a cell that reads as a number (after dropping currency
 * signs, grouping and the like) as that number, anything else as lower-case text; numbers come
 * before texts.
 */
import { getSaleByTransactionNumber, type SaleRecord } from "@/pos/sale-reads";
import { toQueryRange } from "./expense-spread";
import type { ReportFilters } from "./report-filters-bar";
import { getReportDrilldownColumn, reportSupportsSalesFilters, type ReportId } from "./report-registry";

/** The filters as the queries take them: instants, and no sales filters for a report without them. */
export function queryArgs(reportId: ReportId, filters: ReportFilters) {
  const range = filters.dateRange.from ? toQueryRange({ from: filters.dateRange.from, to: filters.dateRange.to }) : { from: undefined, to: undefined };
  const sales = reportSupportsSalesFilters(reportId) ? { staffId: filters.staffId, paymentMethod: filters.paymentMethod } : {};
  return { from: range.from, to: range.to, sales };
}

export const cellText = (value: unknown) => (value === null || value === undefined ? "" : String(value));

export function hintText(reportId: ReportId): string {
  return `Search filters the rows already loaded. Changing the date range${reportSupportsSalesFilters(reportId) ? ", staff or payment method" : ""} reloads the report.`;
}

export function countText(reportId: ReportId, count: number): string {
  const rows = `${count} ${count === 1 ? "row" : "rows"} for the selected filters. Click a column header to sort.`;
  return getReportDrilldownColumn(reportId) ? `${rows} Click a row to see its items.` : rows;
}

/** The sale behind a sales-report row, or the toast that says why it cannot be opened. */
export async function findReportSale(transactionNumber: string): Promise<{ sale: SaleRecord } | { title: string; description: string }> {
  try {
    const sale = await getSaleByTransactionNumber(transactionNumber);
    return sale ? { sale } : { title: "Sale not found", description: `No sale matches ${transactionNumber} on this device.` };
  } catch (error) {
    console.error("Report drill-down failed", error);
    return { title: "Couldn't open this sale", description: "Something went wrong reading its items." };
  }
}

const DAY_MONTH_YEAR = /^(\d{2})\/(\d{2})\/(\d{4})$/;
const NOT_NUMERIC = /[^0-9.-]/g;

export type ReportSortValue = number | string;

export function reportSortValue(value: unknown): ReportSortValue {
  const text = value === null || value === undefined ? "" : String(value);
  // Stripped to digits, "15/01/2024" would read 15012024 and sort by the day of the month.
  const date = DAY_MONTH_YEAR.exec(text.trim());
  if (date) return new Date(Number(date[3]), Number(date[2]) - 1, Number(date[1])).getTime();
  const digits = text.replace(NOT_NUMERIC, "");
  if (/\d/.test(text) && !/\p{L}/u.test(text) && digits !== "" && Number.isFinite(Number(digits))) return Number(digits);
  return text.toLowerCase();
}

export function compareReportCells(a: unknown, b: unknown): number {
  const left = reportSortValue(a);
  const right = reportSortValue(b);
  if (typeof left === "number" && typeof right === "number") return left - right;
  if (typeof left === "number") return -1;
  if (typeof right === "number") return 1;
  return left.localeCompare(right);
}
