// The device diagnostics report and the names of exported files.
export { buildExportFilename } from "./export-filename";
