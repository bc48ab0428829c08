// Client error telemetry: short records of failures sent to the cloud's `/logs/client-error`.
import { sanitizePayload } from "./sanitize";
import { getDeviceId } from "../../sync/device-identity";

const TELEMETRY_PATH = "/logs/client-error";
const WINDOW_MS = 60_000;
const MAX_RECORDS_PER_WINDOW = 5;

// Records sent within the last minute, by key; forgotten with every document load.
let recentlySent: { key: string; at: number }[] = [];

/** Forgets what was sent; for tests, which start each case with a fresh document. */
export function resetTelemetryMemory(): void {
  recentlySent = [];
}

/**
 * Sends one telemetry record without waiting for the answer, unless it would repeat a record of
 * the last minute or exceed five a minute. Never reports a failure of telemetry itself.
 */
export function reportClientError(
  method: string,
  url: string,
  status: number | null | undefined,
  message: string,
  details: unknown,
  baseUrl: string,
  token: string | null,
  now: number = Date.now(),
): void {
  if (url.includes(TELEMETRY_PATH)) return;
  recentlySent = recentlySent.filter((record) => now - record.at < WINDOW_MS);
  if (recentlySent.length >= MAX_RECORDS_PER_WINDOW) return;
  const key = [method, url, status ?? 0, message].join(":");
  if (recentlySent.some((record) => record.key === key)) return;
  recentlySent.push({ key, at: now });

  const headers: Record<string, string> = { "Content-Type": "application/json", Accept: "application/json" };
  if (token) headers.Authorization = `Bearer ${token}`;
  const body = JSON.stringify({
    method,
    url,
    status: status ?? null,
    message,
    details: sanitizePayload(details),
    deviceId: getDeviceId(),
  });
  try {
    fetch(`${baseUrl}${TELEMETRY_PATH}`, { method: "POST", headers, body, keepalive: true }).catch((error: unknown) => {
      console.warn("Failed to transmit error telemetry:", error);
    });
  } catch (error) {
    console.warn("Failed to transmit error telemetry:", error);
  }
}
