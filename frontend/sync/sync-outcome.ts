/** The record of the last sync run's outcome, its texts, and the interval test the schedules share. */
import { readRaw, writeRaw } from "../foundation/storage/browser-storage";
import { STORAGE_KEYS } from "../foundation/storage/keys";
import { canonicaliseReason } from "./push/refusal-reasons";
import { STORE_REFUSED_MESSAGE, type StoreRefusal } from "./store-refusal";

export interface SyncResult {
  success: boolean;
  pushed: number;
  pulled: number;
  error?: string;
  refusal?: StoreRefusal;
}

export interface SyncOutcome {
  at: string;
  success: boolean;
  pushed: number;
  pulled: number;
  reason: string | null;
}

export const SYNC_IN_PROGRESS_ERROR = "Sync already in progress";
export const IMPERSONATED_SYNC_ERROR = "Sync disabled: impersonated session (read-only support access).";
/** The sync run's own words for a tab that is not the writer (the database core has longer ones). */
export const SYNC_READ_ONLY_TAB_MESSAGE = "This tab is read-only. Switch to the tab where Kelvora is active to sync.";
export const UNAUTHENTICATED_SYNC_ERROR = "Unauthenticated. Please link your cloud account in settings.";
export const OFFLINE_SYNC_ERROR = "Offline. Will sync automatically when back online.";
const BATCHES_FAILED_TAIL = "batch(es) failed to push; will retry automatically";

export function pushBatchesFailedError(count: number): string {
  return `${count} ${BATCHES_FAILED_TAIL}`;
}

export function isPushBatchesFailedError(text: unknown): boolean {
  return typeof text === "string" && text.endsWith(BATCHES_FAILED_TAIL);
}

/** A lost connection in the words of the browsers and the web view ("Load failed"). */
const NETWORK_WORDS = ["network", "failed to fetch", "load failed"];

const UNRECORDED = new Set([SYNC_IN_PROGRESS_ERROR, IMPERSONATED_SYNC_ERROR, SYNC_READ_ONLY_TAB_MESSAGE]);

/** Why a run failed, in the outcome's words. */
export function outcomeReason(result: SyncResult): string | null {
  if (result.success) return null;
  const error = result.error ?? "";
  const lower = error.toLowerCase();
  if (error.startsWith("Offline") || NETWORK_WORDS.some((words) => lower.includes(words))) return "network";
  if (error.startsWith("Unauthenticated")) return "unauthenticated";
  if (error.includes("batch(es) failed to push")) return "batches_failed";
  if (error === STORE_REFUSED_MESSAGE) return "store_refused";
  return canonicaliseReason(error);
}

export function recordSyncOutcome(result: SyncResult, at: Date = new Date()): void {
  if (result.error !== undefined && UNRECORDED.has(result.error)) return;
  const outcome: SyncOutcome = { at: at.toISOString(), success: result.success, pushed: result.pushed, pulled: result.pulled, reason: outcomeReason(result) };
  try {
    writeRaw(STORAGE_KEYS.lastSyncOutcome, JSON.stringify(outcome));
  } catch {
    // a full or blocked storage only loses the record
  }
}

export function readSyncOutcome(): SyncOutcome | null {
  const text = readRaw(STORAGE_KEYS.lastSyncOutcome);
  if (text === null) return null;
  try {
    const value: unknown = JSON.parse(text);
    if (!value || typeof value !== "object" || !(value as { at?: unknown }).at) return null;
    return value as SyncOutcome;
  } catch {
    return null;
  }
}

function toEpochMs(value: unknown): number | null {
  if (value instanceof Date) return Number.isNaN(value.getTime()) ? null : value.getTime();
  if (typeof value === "number") return Number.isFinite(value) ? value : null;
  if (typeof value === "string" && value.trim() !== "") {
    const asNumber = Number(value);
    if (Number.isFinite(asNumber)) return asNumber;
    const parsed = Date.parse(value);
    return Number.isNaN(parsed) ? null : parsed;
  }
  return null;
}

/** True when `last` is unreadable, lies in the future, or lies at least `intervalMs` before `now`. */
export function isIntervalElapsed(last: unknown, intervalMs: number, now: number | Date = Date.now()): boolean {
  const lastMs = toEpochMs(last);
  const nowMs = now instanceof Date ? now.getTime() : now;
  if (lastMs === null || lastMs > nowMs) return true;
  return nowMs - lastMs >= intervalMs;
}

/** The result's promise, or a rejection carrying its error text; for screens with a progress toast. */
export async function failUnlessSucceeded(promise: Promise<SyncResult>): Promise<SyncResult> {
  const result = await promise;
  if (!result.success) throw new Error(typeof result.error === "string" ? result.error : "");
  return result;
}
