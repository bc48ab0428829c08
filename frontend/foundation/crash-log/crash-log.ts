/**
 * The crash log: every unexpected error of the front end goes to `logCrash`, which reports it to
 * the error-tracking service (once an hour per kind), sends client error telemetry (once per five
 * minutes per kind) and stores it as a `feedback` row of type "bug", folding repeats into one
 * unsynced row. When the database cannot be written the record waits in browser storage until
 * `flushPendingCrashes` runs after the next successful start. `logCrash` never throws.
 */
import { transaction, type Tx } from "../../data/db";
import { insert, update } from "../../data/writes";
import { getDeviceId, getDeviceLabel } from "../../sync/device-identity";
import { getBaseURL } from "../../sync/cloud-address";
import { getToken } from "../../sync/token-store";
import { BUILD_SHA, SYSTEM_EMAIL, isDevelopment } from "../build/constants";
import { isDesktopHost } from "../host/bridge";
import { readJson, removeKey, writeJson } from "../storage/browser-storage";
import { STORAGE_KEYS } from "../storage/keys";
import { getStoredUser } from "../storage/named-keys";
import { trackBreadcrumb, trackError } from "./error-tracking";
import { crashFingerprint } from "./fingerprint";
import {
  MAX_CRASH_CONTENT_LENGTH,
  MAX_CRASH_CONTEXT_LENGTH,
  MAX_CRASH_MESSAGE_LENGTH,
  MAX_CRASH_STACK_LENGTH,
  truncateForLog,
  truncateToLimit,
} from "./limits";
import { sanitizePayload } from "./sanitize";
import { reportClientError } from "./telemetry";

export interface CrashContext {
  /** Where it happened, such as "sync-pull". */
  area?: string;
  /** A report that is not a failure: a breadcrumb for the tracker, still stored and sent. */
  informational?: boolean;
  [detail: string]: unknown;
}

export interface CrashRecord {
  message: string;
  stack: string;
  url: string;
  userAgent: string;
  platform: "host" | "web";
  timestamp: string;
  isFatal: boolean;
}

const ERROR_TRACKING_INTERVAL_MS = 3_600_000;
const TELEMETRY_INTERVAL_MS = 300_000;

const EXPECTED_SYNC_NOISE = ["This tab is read-only because", "Failed to fetch", "Load failed", "Unauthenticated"];

// When each kind of error was last sent; both start empty with every document load.
const sentToTracker = new Map<string, number>();
const sentAsTelemetry = new Map<string, number>();

/** Forgets the rate-limit memories; for tests, which start each case with a fresh document. */
export function resetCrashLogMemory(): void {
  sentToTracker.clear();
  sentAsTelemetry.clear();
}

function messageOf(error: unknown): string {
  if (error instanceof Error) return error.message;
  if (typeof error === "string") return error;
  if (error !== null && typeof error === "object") {
    const message = (error as { message?: unknown }).message;
    if (typeof message === "string" && message !== "") return message;
    try {
      return JSON.stringify(error);
    } catch {
      return String(error);
    }
  }
  return error === undefined || error === null || error === "" ? "" : String(error);
}

/** Conditions of normal offline or read-only life, never reported. */
export function isExpectedSyncNoise(error: unknown): boolean {
  const message = messageOf(error);
  return EXPECTED_SYNC_NOISE.some((text) => message.includes(text));
}

/** Debug lines: written in development builds only. */
export function devLog(...args: unknown[]): void {
  if (isDevelopment) console.debug(...args);
}

function readMessageAndStack(error: unknown): { message: string; stack: string } {
  const stackOf = (value: unknown) => {
    const stack = (value as { stack?: unknown } | null)?.stack;
    return typeof stack === "string" ? stack : "";
  };
  if (error instanceof Error) return { message: error.message, stack: error.stack ?? "" };
  if (typeof error === "string") return { message: error, stack: "" };
  const message = messageOf(error);
  return { message: message || "Unknown Error", stack: error && typeof error === "object" ? stackOf(error) : "" };
}

function storedUserId(): string {
  const user = getStoredUser<{ id?: unknown }>();
  return typeof user?.id === "string" && user.id !== "" ? user.id : "anonymous";
}

function buildRecord(error: unknown, isFatal: boolean, now: Date): CrashRecord {
  const { message, stack } = readMessageAndStack(error);
  return {
    message: truncateForLog(message, MAX_CRASH_MESSAGE_LENGTH),
    stack,
    url: typeof location === "undefined" ? "" : location.href,
    userAgent: typeof navigator === "undefined" ? "" : navigator.userAgent,
    platform: isDesktopHost() ? "host" : "web",
    timestamp: now.toISOString(),
    isFatal,
  };
}

function detailsOf(context: CrashContext): Record<string, unknown> {
  const details: Record<string, unknown> = { ...context };
  delete details.area;
  delete details.informational;
  return details;
}

function crashContent(record: CrashRecord, device: { id: string; label: string }, context: CrashContext): string {
  const fatal = record.isFatal ? "FATAL: " : "";
  const lines = [`[CRASH] [${record.platform.toUpperCase()}] ${fatal}${record.message}`];
  lines.push(`Device: ${device.label} (${device.id})`);
  // What we store and sync goes through the same masking as what we send.
  const safeContext = sanitizePayload(context) as Record<string, unknown>;
  if (Object.keys(safeContext).length > 0) {
    lines.push(`Context: ${truncateToLimit(JSON.stringify(safeContext), MAX_CRASH_CONTEXT_LENGTH)}`);
  }
  lines.push("Stack:", truncateToLimit(record.stack, MAX_CRASH_STACK_LENGTH), `UA: ${record.userAgent}`, `URL: ${record.url}`);
  return truncateToLimit(lines.join("\n"), MAX_CRASH_CONTENT_LENGTH);
}

function sendToTracker(error: unknown, record: CrashRecord, fingerprint: string, context: CrashContext, device: { id: string; label: string }, nowMs: number): void {
  try {
    const area = context.area;
    if (context.informational) {
      trackBreadcrumb(area ?? "report", record.message, sanitizePayload(context) as Record<string, unknown>);
      return;
    }
    const last = sentToTracker.get(fingerprint);
    if (last !== undefined && nowMs - last < ERROR_TRACKING_INTERVAL_MS) return;
    sentToTracker.set(fingerprint, nowMs);
    const tags: Record<string, string> = {
      platform: record.platform,
      fatal: String(record.isFatal),
      device_id: device.id,
      device_name: device.label,
      build_sha: BUILD_SHA,
    };
    if (area) tags.area = area;
    const extra = sanitizePayload({ url: record.url, userAgent: record.userAgent, ...detailsOf(context) }) as Record<string, unknown>;
    trackError(error instanceof Error ? error : new Error(record.message), tags, extra);
  } catch {
    // The tracker failing must not stop the other two outputs.
  }
}

function sendTelemetry(record: CrashRecord, fingerprint: string, context: CrashContext, device: { id: string; label: string }, nowMs: number): void {
  try {
    const last = sentAsTelemetry.get(fingerprint);
    if (last !== undefined && nowMs - last < TELEMETRY_INTERVAL_MS) return;
    sentAsTelemetry.set(fingerprint, nowMs);
    reportClientError(
      "CRASH",
      context.area ? `client-crash/${context.area}` : "client-crash",
      record.isFatal ? 500 : 200,
      record.message,
      { stack: record.stack, deviceId: device.id, deviceLabel: device.label, buildSha: BUILD_SHA, isFatal: record.isFatal, ...detailsOf(context) },
      getBaseURL(),
      getToken(),
      nowMs,
    );
  } catch {
    // Telemetry failing must not stop the other two outputs.
  }
}

interface OpenCrashRow {
  id: string;
  occurrence_count: number | null;
}

async function storeCrash(record: CrashRecord, fingerprint: string, content: string): Promise<void> {
  await transaction(async (tx) => {
    const [open] = await tx.query<OpenCrashRow & Record<string, unknown>>(
      `SELECT id, occurrence_count FROM feedback
        WHERE type = 'bug' AND fingerprint = ? AND _synced = 0 AND _deleted = 0
        ORDER BY COALESCE(last_occurred_at, created_at) DESC LIMIT 1`,
      [fingerprint],
    );
    if (open) {
      const count = (Number(open.occurrence_count) || 1) + 1;
      const suffix = `(Repeated ${count} times, most recently ${record.timestamp})`;
      const body = truncateToLimit(content, MAX_CRASH_CONTENT_LENGTH - suffix.length - 2);
      await update(
        "feedback",
        open.id,
        { occurrence_count: count, last_occurred_at: record.timestamp, content: `${body}\n${suffix}` },
        { tx },
      );
      console.log(`[Logger] Crash log coalesced into existing feedback row (×${count})`);
      return;
    }
    await insertCrashRow(record, fingerprint, content, storedUserId(), tx);
    console.log("[Logger] Crash log written to local database");
  });
}

function insertCrashRow(record: CrashRecord, fingerprint: string, content: string, userId: string, tx: Tx): Promise<string> {
  return insert(
    "feedback",
    {
      id: crypto.randomUUID(),
      user_id: userId,
      type: "bug",
      content,
      contact_email: SYSTEM_EMAIL,
      status: "pending",
      fingerprint,
      occurrence_count: 1,
      last_occurred_at: record.timestamp,
      created_at: record.timestamp,
      _synced: 0,
    },
    { tx },
  );
}

function queueCrash(record: CrashRecord): void {
  try {
    const queued = readJson<unknown>(STORAGE_KEYS.pendingCrashes, []);
    writeJson(STORAGE_KEYS.pendingCrashes, [...(Array.isArray(queued) ? queued : []), record]);
  } catch {
    console.error("[Logger] Failed to write error to localStorage");
  }
}

/** Reports one error on all three outputs; each fails alone and none is waited on the network. */
export async function logCrash(error: unknown, isFatal = false, context: CrashContext = {}): Promise<void> {
  try {
    const now = new Date();
    const device = { id: getDeviceId(), label: getDeviceLabel() };
    const record = buildRecord(error, isFatal, now);
    if (isExpectedSyncNoise(error)) {
      console.warn(`[CRASH LOGGER] Skipping report for expected sync noise: ${record.message}`);
      return;
    }
    console.error(`[CRASH LOGGER] Capturing error: ${record.message}`, record, sanitizePayload(context));
    const fingerprint = crashFingerprint(context.area, record.message, record.stack);
    sendToTracker(error, record, fingerprint, context, device, now.getTime());
    sendTelemetry(record, fingerprint, context, device, now.getTime());
    const store = () =>
      storeCrash(record, fingerprint, crashContent(record, device, context)).catch(() => {
        console.warn("[Logger] SQLite not available, queueing crash to localStorage:", record.message);
        queueCrash(record);
      });
    // Not awaited: the crash row waits on the write chain for its own transaction, and an error
    // raised inside another transaction's work would otherwise wait for that transaction forever.
    // It never joins one, so a rollback there cannot take the crash row with it.
    void store();
  } catch {
    // logCrash is the last line of defence: it never throws.
  }
}

function queuedContent(record: CrashRecord): string {
  const fatal = record.isFatal ? "FATAL: " : "";
  return truncateToLimit(
    [
      `[QUEUED CRASH] [${String(record.platform).toUpperCase()}] ${fatal}${record.message}`,
      "Stack:",
      truncateToLimit(record.stack ?? "", MAX_CRASH_STACK_LENGTH),
      `UA: ${record.userAgent}`,
      `URL: ${record.url}`,
    ].join("\n"),
    MAX_CRASH_CONTENT_LENGTH,
  );
}

/**
 * Moves crash records queued while the database was down into it. All of them go in one
 * transaction, so a failure leaves the list whole for the next start and writes no duplicates.
 */
export async function flushPendingCrashes(): Promise<void> {
  const queued = readJson<unknown>(STORAGE_KEYS.pendingCrashes, null);
  if (!Array.isArray(queued) || queued.length === 0) return;
  console.log(`[Logger] Flushing ${queued.length} pending crashes from localStorage to SQLite...`);
  try {
    const userId = storedUserId();
    await transaction(async (tx) => {
      for (const record of queued as CrashRecord[]) {
        const fingerprint = crashFingerprint(undefined, record.message, record.stack ?? "");
        await insertCrashRow(record, fingerprint, queuedContent(record), userId, tx);
      }
    });
    removeKey(STORAGE_KEYS.pendingCrashes);
    console.log("[Logger] Successfully flushed pending crashes");
  } catch (error) {
    console.error("[Logger] Failed to flush pending crashes:", error);
  }
}
