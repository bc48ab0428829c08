/**
 * CSV cells of the report exports. A text that a spreadsheet would run as a formula gets a leading
 * apostrophe (numbers such as "-5" are left as they are); a cell with a comma, a double quote or a
 * line break is quoted with its inner quotes doubled.
 */
const FORMULA_START = /^[=+\-@\t\r]/;
const NEEDS_QUOTES = /[",\r\n]/;

export function reportCsvCell(value: unknown): string {
  if (value === null || value === undefined) return "";
  const text = String(value);
  const guarded = FORMULA_START.test(text) && !Number.isFinite(Number(text)) ? `'${text}` : text;
  return NEEDS_QUOTES.test(guarded) ? `"${guarded.replace(/"/g, '""')}"` : guarded;
}

export const reportCsvRow = (cells: readonly unknown[]) => cells.map(reportCsvCell).join(",");
