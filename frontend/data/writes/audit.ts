/**
 * The audit writer. Every record write leaves an `audit_logs` row, queued for the cloud with plain
 * statements; screens add rows for events without a data change (sign-in, PIN change and the like).
 * Repeats of a dedupable action fold into the pending row and raise its occurrence count.
 */
import { isDedupableAuditAction } from "../../foundation/audit/audit-actions";
import { execute, generateId, getActiveStoreId, getCurrentUserId, getDatabase, isInTransaction, query, transaction } from "../db";
import { insertQueueRow, type QueueRow } from "../change-queue/queue-rows";
import { logDataError } from "../log";

type PendingAudit = {
  id: string;
  occurrence_count: number | null;
};

function detailsText(details: unknown): string | null {
  return details === undefined || details === null ? null : JSON.stringify(details);
}

async function foldIntoPending(audit: PendingAudit, details: string | null, now: string): Promise<void> {
  const count = Number(audit.occurrence_count ?? 1) + 1;
  await execute(
    "UPDATE audit_logs SET occurrence_count = ?, last_occurred_at = ?, details = ?, updated_at = ? WHERE id = ?",
    [count, now, details, now, audit.id],
  );
  const [queued] = await query<QueueRow>(
    "SELECT * FROM _sync_queue WHERE table_name = 'audit_logs' AND record_id = ? AND operation = 'INSERT' ORDER BY id DESC LIMIT 1",
    [audit.id],
  );
  if (!queued) return;
  let payload: Record<string, unknown>;
  try {
    payload = JSON.parse(queued.payload ?? "") as Record<string, unknown>;
    if (!payload || typeof payload !== "object") throw new Error("payload is not an object");
  } catch (error) {
    logDataError("Failed to update queued audit-log payload for dedup", error);
    return;
  }
  const folded = { ...payload, occurrence_count: count, last_occurred_at: now, details, updated_at: now };
  await execute("UPDATE _sync_queue SET payload = ? WHERE id = ?", [JSON.stringify(folded), queued.id]);
}

async function writeAudit(
  action: string,
  table: string,
  recordId: string | null,
  details: unknown,
  storeId: string | null,
  correlationId: string | null,
  userId: string | null,
): Promise<void> {
  const now = new Date().toISOString();
  const store = storeId ?? getActiveStoreId();
  const detailsJson = detailsText(details);

  if (isDedupableAuditAction(action)) {
    const [pending] = await query<PendingAudit>(
      `SELECT id, occurrence_count FROM audit_logs
       WHERE action = ? AND table_name IS ? AND record_id IS ? AND store_id IS ?
         AND _synced = 0 AND (_deleted = 0 OR _deleted IS NULL)
       ORDER BY created_at DESC LIMIT 1`,
      [action, table, recordId, store],
    );
    if (pending) {
      await foldIntoPending(pending, detailsJson, now);
      return;
    }
  }

  const row = {
    id: generateId(),
    user_id: userId ?? getCurrentUserId(),
    store_id: store,
    action,
    table_name: table,
    record_id: recordId,
    details: detailsJson,
    correlation_id: correlationId,
    occurrence_count: 1,
    last_occurred_at: now,
    created_at: now,
  };
  await execute(
    `INSERT INTO audit_logs (id, user_id, store_id, action, table_name, record_id, details, correlation_id, occurrence_count, last_occurred_at, created_at)
     VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
    [row.id, row.user_id, row.store_id, row.action, row.table_name, row.record_id, row.details, row.correlation_id, row.occurrence_count, row.last_occurred_at, row.created_at],
  );
  await insertQueueRow({
    table: "audit_logs",
    recordId: row.id,
    operation: "INSERT",
    payload: JSON.stringify({ ...row, updated_at: now }),
    createdAt: now,
  });
}

/**
 * Records one audited event. Does nothing before the database is open. Outside a transaction the
 * audit row and its queue row are written in one of their own, so neither is left without the other.
 */
export async function logAction(
  action: string,
  table: string,
  recordId: string | null,
  details?: unknown,
  storeId?: string | null,
  correlationId?: string | null,
  userId?: string | null,
): Promise<void> {
  if (!getDatabase()) return;
  const work = () => writeAudit(action, table, recordId, details, storeId ?? null, correlationId ?? null, userId ?? null);
  if (isInTransaction()) await work();
  else await transaction(work);
}
