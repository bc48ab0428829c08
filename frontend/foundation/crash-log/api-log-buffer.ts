// The ring of recent cloud API calls kept on the window for the device diagnostics report.

const MAX_API_LOGS = 50;

declare global {
  interface Window {
    __KLV_API_LOGS__?: unknown[];
  }
}

export function addLogToBuffer(record: unknown): void {
  if (typeof window === "undefined") return;
  const logs = (window.__KLV_API_LOGS__ ??= []);
  logs.push(record);
  if (logs.length > MAX_API_LOGS) logs.splice(0, logs.length - MAX_API_LOGS);
}
