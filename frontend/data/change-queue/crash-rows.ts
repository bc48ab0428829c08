/** Queue rows that carry crash records: `feedback` rows of type "bug" with a fingerprint. */
import { query } from "../db";

export const CRASH_REPORT_TABLE = "feedback";

/** True for a queue row named `q` that carries a crash record; for use inside other statements. */
export const CRASH_REPORT_QUEUE_ROW_SQL = `(q.table_name = '${CRASH_REPORT_TABLE}' AND EXISTS (SELECT 1 FROM feedback f WHERE f.id = q.record_id AND f.type = 'bug' AND f.fingerprint IS NOT NULL))`;

/** True when a queued `feedback` row waits that is not a crash record (a user's message). */
export async function hasPendingNonCrashFeedback(): Promise<boolean> {
  const rows = await query(
    `SELECT 1 FROM _sync_queue q WHERE q.table_name = '${CRASH_REPORT_TABLE}' AND NOT ${CRASH_REPORT_QUEUE_ROW_SQL} LIMIT 1`,
  );
  return rows.length > 0;
}
