/**
 * Handing the device report over: saved as a text file, or sent to support. Sending goes without
 * the bearer token (the report may leave from a till that is not linked, or whose link is the
 * problem) and gives up after 20 s.
 */
import { downloadBlob } from "@/catalog/downloads";
import { SUPPORT_EMAIL } from "@/foundation/build/constants";
import { getTillInspectionSession } from "@/identity/inspection-session";
import { getBaseURL } from "../cloud-address";
import { buildExportFilename } from "./export-filename";

export const SEND_TIMEOUT_MS = 20_000;
export const TOO_MANY_REPORTS_MESSAGE = "Too many reports sent just now. Download it instead, or wait a minute.";
export const SUPPORT_UNREACHABLE_MESSAGE = "Could not reach support. Download the report and send it another way.";
const FIELD_MAX = 255;

/** Saves the report as a text file named for the store and the time; answers the file name. */
export function downloadDiagnosticsReport(report: string, storeName: string): string {
  const fileName = buildExportFilename({ kind: "DeviceReport", extension: "txt", storeName });
  downloadBlob(new Blob([report], { type: "text/plain;charset=utf-8" }), fileName);
  return fileName;
}

/** Sends the report to support; throws with a text for the user when it was not taken. */
export async function sendDiagnosticsReport({ report, storeName, deviceLabel }: { report: string; storeName: string | null; deviceLabel: string }): Promise<void> {
  const body = {
    name: `${deviceLabel} (device report)`.slice(0, FIELD_MAX),
    email: getTillInspectionSession()?.admin.email || SUPPORT_EMAIL,
    subject: `Device report - ${storeName || "unknown store"}`.slice(0, FIELD_MAX),
    message: report,
  };
  const abort = new AbortController();
  const timer = setTimeout(() => abort.abort(), SEND_TIMEOUT_MS);
  let response: Response;
  try {
    response = await fetch(`${getBaseURL()}/support`, {
      method: "POST",
      headers: { "Content-Type": "application/json", Accept: "application/json" },
      body: JSON.stringify(body),
      signal: abort.signal,
    });
  } catch {
    throw new Error(SUPPORT_UNREACHABLE_MESSAGE);
  } finally {
    clearTimeout(timer);
  }
  if (!response.ok) throw new Error(response.status === 429 ? TOO_MANY_REPORTS_MESSAGE : SUPPORT_UNREACHABLE_MESSAGE);
}
