// The device diagnostics report and the names of exported files.
export { buildExportFilename } from "./export-filename";
export { collectDeviceDiagnostics, type DeviceDiagnostics } from "./collect";
export { buildReport, formatAge, type ReportHeader } from "./report";
export { downloadDiagnosticsReport, sendDiagnosticsReport } from "./send";
