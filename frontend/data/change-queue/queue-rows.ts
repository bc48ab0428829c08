/**
 * Rows of `_sync_queue`: one per local change waiting for the cloud. The record writes add them
 * inside the transaction of the change; an UPDATE folds into the record's single pending UPDATE.
 */
import { GuardedWrite, type Tx } from "../db";
import { logDataError } from "../log";

export type SyncOperation = "INSERT" | "UPDATE" | "DELETE";

export type QueueRow = {
  id: number;
  table_name: string;
  record_id: string;
  operation: SyncOperation;
  payload: string | null;
  created_at: string;
  retry_count: number | null;
  last_error: string | null;
  next_retry_at: string | null;
};

export type QueuePayload = Record<string, unknown>;

export interface NewQueueRow {
  table: string;
  recordId: string;
  operation: SyncOperation;
  payload: string;
  createdAt: string;
  retryCount?: number;
  nextRetryAt?: string | null;
}

const QUEUE_COLUMNS = ["table_name", "record_id", "operation", "payload", "created_at", "retry_count", "next_retry_at"];

/** Writes one queue row as given, without folding; sent in `tx` without waiting for its answer. */
export function insertQueueRow(row: NewQueueRow, tx: Tx): void {
  tx.send(
    GuardedWrite.insert("_sync_queue", QUEUE_COLUMNS, [
      row.table,
      row.recordId,
      row.operation,
      row.payload,
      row.createdAt,
      row.retryCount ?? 0,
      row.nextRetryAt ?? null,
    ]),
  );
}

function parsePayload(text: string | null): QueuePayload | null {
  try {
    const value: unknown = JSON.parse(text ?? "");
    return value && typeof value === "object" && !Array.isArray(value) ? (value as QueuePayload) : null;
  } catch {
    return null;
  }
}

/** The queue rows of one record, oldest first, read in `tx`. */
export function queueRowsOf(table: string, recordId: string, tx: Tx): Promise<QueueRow[]> {
  return tx.query<QueueRow>("SELECT * FROM _sync_queue WHERE table_name = ? AND record_id = ? ORDER BY id", [table, recordId]);
}

/**
 * Queues a change of one record, in the record write's transaction `tx`. An UPDATE of a record
 * whose only queue row is an UPDATE replaces that row: the old payload with the new keys laid over
 * it, keeping its age and back-off. Anything else gets a fresh row; the push merges an INSERT with
 * the UPDATE rows behind it. An UPDATE may be given the record's queue rows read beforehand (in
 * the same transaction, with nothing queued for the record since), to save a round trip.
 */
export async function addToSyncQueue(
  table: string,
  recordId: string,
  operation: SyncOperation,
  payload: QueuePayload,
  tx: Tx,
  queued?: Promise<QueueRow[]>,
): Promise<void> {
  if (operation === "UPDATE") {
    const pending = await (queued ?? queueRowsOf(table, recordId, tx));
    if (pending.length === 1 && pending[0].operation === "UPDATE") {
      const [previous] = pending;
      const earlier = parsePayload(previous.payload);
      if (earlier) {
        tx.send(GuardedWrite.delete("_sync_queue", "id = ?", [previous.id]));
        insertQueueRow(
          {
            table,
            recordId,
            operation,
            payload: JSON.stringify({ ...earlier, ...payload }),
            createdAt: previous.created_at,
            retryCount: Number(previous.retry_count ?? 0),
            nextRetryAt: previous.next_retry_at,
          },
          tx,
        );
        return;
      }
      logDataError("[Sync] Failed to collapse queued payload; queueing a new row");
    }
  }
  insertQueueRow({ table, recordId, operation, payload: JSON.stringify(payload), createdAt: new Date().toISOString() }, tx);
}
