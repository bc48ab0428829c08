/** Spreadsheet files: reading a picked CSV or XLSX file, writing rows out, count sheet rows. */
export * from "./workbook";
export * from "./count-sheet";
export { encodeCsvCell } from "./csv";
