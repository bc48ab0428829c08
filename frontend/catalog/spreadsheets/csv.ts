/**
 * CSV text in both directions. Reading is a small scanner rather than a general parser: carriage
 * returns outside quotes are dropped, a line feed ends a record, and the last record is kept
 * whether or not the file ends with a line feed. Writing quotes cells that need it and guards text
 * that a spreadsheet would run as a formula with a leading apostrophe, which reading takes off again.
 */

const FORMULA_START = /^[=+\-@\t\r]/;
const GUARDED_FORMULA = /^'[=+\-@\t\r]/;
const NEEDS_QUOTES = /[",\r\n]/;

/** Splits CSV text into records of raw cell texts. */
export function scanCsvRecords(text: string): string[][] {
  const records: string[][] = [];
  let record: string[] = [];
  let field = "";
  let quoted = false;
  for (let i = 0; i < text.length; i++) {
    const ch = text[i];
    if (quoted) {
      if (ch === '"') {
        if (text[i + 1] === '"') {
          field += '"';
          i++;
        } else {
          quoted = false;
        }
      } else {
        field += ch;
      }
    } else if (ch === '"') {
      quoted = true;
    } else if (ch === ",") {
      record.push(field);
      field = "";
    } else if (ch === "\n") {
      record.push(field);
      records.push(record);
      record = [];
      field = "";
    } else if (ch !== "\r") {
      field += ch;
    }
  }
  if (field !== "" || record.length > 0) {
    record.push(field);
    records.push(record);
  }
  return records;
}

/** A cell as read back: the export's formula guard taken off. */
export function unguardCsvCell(cell: string): string {
  return GUARDED_FORMULA.test(cell) ? cell.slice(1) : cell;
}

/** One cell as written: text that starts like a formula gets an apostrophe, then quoting. */
export function encodeCsvCell(value: unknown): string {
  if (value === null || value === undefined) return "";
  const text = typeof value === "string" && FORMULA_START.test(value) ? `'${value}` : String(value);
  return NEEDS_QUOTES.test(text) ? `"${text.replace(/"/g, '""')}"` : text;
}

/** Header line and one line per row, joined by CR LF, no byte-order mark. */
export function buildCsvText(headers: readonly string[], rows: readonly Record<string, unknown>[]): string {
  const lines = [headers.map(encodeCsvCell).join(",")];
  for (const row of rows) lines.push(headers.map((header) => encodeCsvCell(row[header])).join(","));
  return lines.join("\r\n");
}
