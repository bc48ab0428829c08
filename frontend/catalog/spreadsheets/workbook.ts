/**
 * Spreadsheet files a user picked, read into rows keyed by header, and rows written back out as a
 * CSV or XLSX file. The workbook library is loaded only when an XLSX file is first read or written.
 */
import type { CellValue, Workbook, Worksheet } from "exceljs";
import { buildCsvText, scanCsvRecords, unguardCsvCell } from "./csv";

export const LEGACY_XLS_MESSAGE =
  "Legacy .xls files aren't supported. Please open this file in Excel or Google Sheets, save it as .xlsx, and try importing again.";

export const CSV_CONTENT_TYPE = "text/csv;charset=utf-8;";
export const XLSX_CONTENT_TYPE = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
const CSV_SHEET_NAME = "Sheet1";

export type SheetCell = string | number | boolean | Date;
export type SheetRow = Record<string, SheetCell>;
export interface SheetContents {
  headers: string[];
  rows: SheetRow[];
}
export interface WorkbookHandle {
  sheetNames: string[];
  readSheet(name: string): SheetContents;
}
export type SpreadsheetFormat = "csv" | "xlsx";

/** A refusal of the file itself, whose message is meant for the user. */
export class SpreadsheetFormatError extends Error {}

const loadWorkbookLibrary = async () => (await import("exceljs")).default;

function fileExtension(name: string): string {
  return name.slice(name.lastIndexOf(".") + 1).toLowerCase();
}

const isEmptyCell = (value: SheetCell) => value === "";

/** Keys a record by the headers; the first of two equal headers keeps its column. */
function keyedRow(headers: readonly string[], cells: readonly SheetCell[]): SheetRow {
  const row: SheetRow = {};
  headers.forEach((header, index) => {
    if (header !== "" && !(header in row)) row[header] = cells[index] ?? "";
  });
  return row;
}

function csvContents(text: string): SheetContents {
  const [headerRecord = [], ...records] = scanCsvRecords(text).map((record) => record.map(unguardCsvCell));
  const rows = records
    .filter((record) => record.some((cell) => cell !== ""))
    .map((record) => keyedRow(headerRecord, record));
  return { headers: headerRecord, rows };
}

/** One cell's value as the import sees it. */
export function convertWorkbookCell(value: CellValue): SheetCell {
  if (value === null || value === undefined) return "";
  if (value instanceof Date) return value;
  if (typeof value !== "object") return value;
  if ("error" in value) return "";
  if ("formula" in value || "sharedFormula" in value) {
    return value.result === undefined ? "" : convertWorkbookCell(value.result);
  }
  if ("richText" in value) return value.richText.map((run) => run.text).join("");
  if ("hyperlink" in value) return String(convertWorkbookCell(value.text as CellValue));
  return String(value);
}

function worksheetContents(sheet: Worksheet): SheetContents {
  const headerRow = sheet.getRow(1);
  const headers: string[] = [];
  for (let column = 1; column <= headerRow.cellCount; column++) {
    const value = convertWorkbookCell(headerRow.getCell(column).value);
    headers.push(value instanceof Date ? value.toISOString() : String(value));
  }
  const rows: SheetRow[] = [];
  sheet.eachRow((row, rowNumber) => {
    if (rowNumber === 1) return;
    const cells = headers.map((_, index) => convertWorkbookCell(row.getCell(index + 1).value));
    const keyed = keyedRow(headers, cells);
    if (Object.values(keyed).some((value) => !isEmptyCell(value))) rows.push(keyed);
  });
  return { headers, rows };
}

function workbookHandle(workbook: Workbook): WorkbookHandle {
  const sheets = workbook.worksheets;
  return {
    sheetNames: sheets.map((sheet) => sheet.name),
    readSheet(name) {
      const sheet = sheets.find((candidate) => candidate.name === name);
      return sheet ? worksheetContents(sheet) : { headers: [], rows: [] };
    },
  };
}

/** Reads a picked CSV or XLSX file; a legacy .xls file is refused. */
export async function readWorkbookFile(file: File): Promise<WorkbookHandle> {
  const extension = fileExtension(file.name);
  if (extension === "xls") throw new SpreadsheetFormatError(LEGACY_XLS_MESSAGE);
  if (extension === "csv") {
    const contents = csvContents(await file.text());
    return { sheetNames: [CSV_SHEET_NAME], readSheet: (name) => (name === CSV_SHEET_NAME ? contents : { headers: [], rows: [] }) };
  }
  const ExcelJS = await loadWorkbookLibrary();
  const workbook = new ExcelJS.Workbook();
  await workbook.xlsx.load(await file.arrayBuffer());
  return workbookHandle(workbook);
}

/** The headers and rows of one sheet; an unknown sheet gives empty lists. */
export function parseWorkbookSheet(handle: WorkbookHandle, sheetName: string): SheetContents {
  return handle.readSheet(sheetName);
}

/** Text or number values only, so nothing written can run as a formula when the file is opened. */
function workbookCellValue(value: unknown): string | number | Date {
  if (value === null || value === undefined) return "";
  if (typeof value === "number" && Number.isFinite(value)) return value;
  if (value instanceof Date) return value;
  return String(value);
}

/** Writes the headers and rows as a CSV or single-sheet XLSX file body. */
export async function buildBlobFromRows(
  headers: readonly string[],
  rows: readonly Record<string, unknown>[],
  format: SpreadsheetFormat,
  sheetName = "Sheet1",
): Promise<Blob> {
  if (format === "csv") return new Blob([buildCsvText(headers, rows)], { type: CSV_CONTENT_TYPE });
  const ExcelJS = await loadWorkbookLibrary();
  const workbook = new ExcelJS.Workbook();
  const sheet = workbook.addWorksheet(sheetName);
  sheet.addRow([...headers]);
  for (const row of rows) sheet.addRow(headers.map((header) => workbookCellValue(row[header])));
  const bytes = await workbook.xlsx.writeBuffer();
  return new Blob([bytes as BlobPart], { type: XLSX_CONTENT_TYPE });
}
