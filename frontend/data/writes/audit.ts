/**
 * The audit writer. Every record write leaves an `audit_logs` row, queued for the cloud with plain
 * statements; screens add rows for events without a data change (sign-in, PIN change and the like).
 * Repeats of a dedupable action fold into the pending row and raise its occurrence count.
 */
import { isDedupableAuditAction } from "../../foundation/audit/audit-actions";
import { generateId, getActiveStoreId, getCurrentUserId, getDatabase, GuardedWrite, withTransaction, type Tx } from "../db";
import { insertQueueRow, type QueueRow } from "../change-queue/queue-rows";
import { logDataError } from "../log";

type PendingAudit = {
  id: string;
  occurrence_count: number | null;
};

function detailsText(details: unknown): string | null {
  return details === undefined || details === null ? null : JSON.stringify(details);
}

async function foldIntoPending(audit: PendingAudit, details: string | null, now: string, tx: Tx): Promise<void> {
  const count = Number(audit.occurrence_count ?? 1) + 1;
  tx.send(
    GuardedWrite.update(
      "audit_logs",
      ["occurrence_count", "last_occurred_at", "details", "updated_at"],
      [count, now, details, now],
      "id = ?",
      [audit.id],
    ),
  );
  const [queued] = await tx.query<QueueRow>(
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
  tx.send(GuardedWrite.update("_sync_queue", ["payload"], [JSON.stringify(folded)], "id = ?", [queued.id]));
}

async function writeAudit(
  action: string,
  table: string,
  recordId: string | null,
  details: unknown,
  storeId: string | null,
  correlationId: string | null,
  userId: string | null,
  tx: Tx,
): Promise<void> {
  const now = new Date().toISOString();
  const store = storeId ?? getActiveStoreId();
  const detailsJson = detailsText(details);

  if (isDedupableAuditAction(action)) {
    const [pending] = await tx.query<PendingAudit>(
      `SELECT id, occurrence_count FROM audit_logs
       WHERE action = ? AND table_name IS ? AND record_id IS ? AND store_id IS ?
         AND _synced = 0 AND (_deleted = 0 OR _deleted IS NULL)
       ORDER BY created_at DESC LIMIT 1`,
      [action, table, recordId, store],
    );
    if (pending) {
      await foldIntoPending(pending, detailsJson, now, tx);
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
  const columns = Object.keys(row) as (keyof typeof row)[];
  tx.send(GuardedWrite.insert("audit_logs", columns, columns.map((column) => row[column])));
  insertQueueRow(
    { table: "audit_logs", recordId: row.id, operation: "INSERT", payload: JSON.stringify({ ...row, updated_at: now }), createdAt: now },
    tx,
  );
}

/**
 * Records one audited event, in the caller's transaction `tx` when given, else in one of its own,
 * so the audit row and its queue row are never left without each other. Does nothing before the
 * database is open.
 */
export async function logAction(
  action: string,
  table: string,
  recordId: string | null,
  details?: unknown,
  storeId?: string | null,
  correlationId?: string | null,
  userId?: string | null,
  tx?: Tx,
): Promise<void> {
  if (!getDatabase()) return;
  await withTransaction(tx, (tx) =>
    writeAudit(action, table, recordId, details, storeId ?? null, correlationId ?? null, userId ?? null, tx),
  );
}
