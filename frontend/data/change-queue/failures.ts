/**
 * A refused delivery: the queue row backs off (30 s doubling to at most an hour) and, once it has
 * failed five times or was refused before sending, is reported once. Crash records that cannot be
 * delivered are dropped at that point; a user's own feedback stays queued.
 *
 * Reporting goes through the crash log; tests may put their own reporter in its place.
 */
import { isExpectedSyncNoise, logCrash } from "../../foundation/crash-log";
import { trackError } from "../../foundation/crash-log/error-tracking";
import { sqlFor, type Tx } from "../db";
import { CRASH_REPORT_TABLE } from "./crash-rows";
import type { QueueRow } from "./queue-rows";

export const REPORTED_PREFIX = "[REPORTED] ";
export const STUCK_RETRY_COUNT = 5;
const BASE_DELAY_MS = 30_000;
const MAX_DELAY_MS = 3_600_000;
const MAX_ERROR_LENGTH = 300;

export interface SyncFailureReporter {
  /** Offline, read-only and signed-out conditions that are part of normal life and never reported. */
  isExpectedSyncNoise(error: unknown): boolean;
  /** The crash log: a crash row, telemetry and the error-tracking service. */
  logCrash(message: string, options: { fatal: boolean; context: Record<string, unknown> }): unknown;
  /** Straight to the error-tracking service, for stuck crash rows that must not queue another crash row. */
  captureMessage(message: string, scope: { tags: Record<string, string>; extra: Record<string, unknown> }): unknown;
}

const crashLogReporter: SyncFailureReporter = {
  isExpectedSyncNoise,
  logCrash: (message, options) => logCrash(message, options.fatal, options.context),
  captureMessage: (message, scope) => trackError(new Error(message), scope.tags, scope.extra),
};

let reporter: SyncFailureReporter = crashLogReporter;

/** Replaces the reporting of stuck rows (one slot; null restores the crash log). */
export function registerSyncFailureReporter(next: SyncFailureReporter | null): void {
  reporter = next ?? crashLogReporter;
}

/** Delay before the next attempt after `attempts` failures. */
export function retryDelayMs(attempts: number): number {
  return Math.min(BASE_DELAY_MS * 2 ** (attempts - 1), MAX_DELAY_MS);
}

export function cutErrorText(text: string): string {
  return text.length > MAX_ERROR_LENGTH ? `${text.slice(0, MAX_ERROR_LENGTH)}…[truncated]` : text;
}

async function isCrashRecordOrGone(recordId: string, tx: Tx | undefined): Promise<boolean> {
  const [row] = await sqlFor(tx).query<{ type: string | null; fingerprint: string | null }>(
    "SELECT type, fingerprint FROM feedback WHERE id = ?",
    [recordId],
  );
  return !row || (row.type === "bug" && row.fingerprint !== null);
}

async function report(
  row: QueueRow,
  attempts: number,
  cutText: string,
  errorText: string,
  reportNow: boolean,
  tx: Tx | undefined,
) {
  const message = `Sync item stuck after ${attempts} attempts on ${row.table_name}/${row.record_id}: ${cutText}`;
  if (reporter.isExpectedSyncNoise(errorText)) return;
  if (row.table_name === CRASH_REPORT_TABLE) {
    if (reportNow) {
      console.error(message);
      reporter.captureMessage(message, { tags: { area: "sync", table: CRASH_REPORT_TABLE }, extra: { recordId: row.record_id } });
    }
    if (await isCrashRecordOrGone(row.record_id, tx)) {
      await sqlFor(tx).execute("DELETE FROM _sync_queue WHERE id = ?", [row.id]);
      await sqlFor(tx).execute("UPDATE feedback SET _synced = 1 WHERE id = ?", [row.record_id]);
    }
    return;
  }
  // Not awaited: the crash row is written in a transaction of its own, which would wait forever for
  // a push transaction this failure may be recorded in.
  void Promise.resolve(
    reporter.logCrash(message, { fatal: false, context: { area: "sync", table: row.table_name, recordId: row.record_id } }),
  ).catch((error) => console.error("Failed to report stuck sync item", error));
}

/** Records one failed delivery of a queue row, in the caller's transaction `tx` when given. */
export async function recordSyncFailure(queueId: number, errorText: string, forceReport = false, tx?: Tx): Promise<void> {
  const [row] = await sqlFor(tx).query<QueueRow>("SELECT * FROM _sync_queue WHERE id = ?", [queueId]);
  if (!row) return;
  const attempts = Number(row.retry_count ?? 0) + 1;
  const nextRetryAt = new Date(Date.now() + retryDelayMs(attempts)).toISOString();
  const alreadyReported = (row.last_error ?? "").startsWith("[REPORTED]");
  const reportable = forceReport || attempts >= STUCK_RETRY_COUNT;
  const reportNow = reportable && !alreadyReported;
  const crashRow = reportable && row.table_name === CRASH_REPORT_TABLE;
  const cutText = cutErrorText(errorText);
  const lastError = alreadyReported || reportNow ? REPORTED_PREFIX + cutText : cutText;
  await sqlFor(tx).execute("UPDATE _sync_queue SET retry_count = ?, next_retry_at = ?, last_error = ? WHERE id = ?", [
    attempts,
    nextRetryAt,
    lastError,
    queueId,
  ]);
  if (!reportNow && !crashRow) return;
  try {
    await report(row, attempts, cutText, errorText, reportNow, tx);
  } catch (error) {
    console.error("Failed to report stuck sync item", error);
  }
}
