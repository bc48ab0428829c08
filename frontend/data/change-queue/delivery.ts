/** Reading the queue for a push and settling what the cloud accepted. */
import { awaitSettledTransactions, query, sqlFor, type Tx } from "../db";
import { isSchemaTable, quoteIdentifier } from "../writes/columns";
import { recordAcceptedQueueAges } from "./delivered-ages";
import type { QueueRow } from "./queue-rows";

export interface SyncedRecord {
  table_name: string;
  record_id: string;
}

/** Queue rows oldest first, once every write in flight has settled; only the due ones unless `all`. */
export async function getPendingSyncItems(all = false): Promise<QueueRow[]> {
  await awaitSettledTransactions();
  if (all) return query<QueueRow>("SELECT * FROM _sync_queue ORDER BY created_at, id");
  return query<QueueRow>(
    "SELECT * FROM _sync_queue WHERE next_retry_at IS NULL OR next_retry_at <= ? ORDER BY created_at, id",
    [new Date().toISOString()],
  );
}

async function flagSynced(record: SyncedRecord, tx: Tx | undefined): Promise<void> {
  if (!isSchemaTable(record.table_name)) throw new Error(`Unknown table "${record.table_name}"`);
  await sqlFor(tx).execute(`UPDATE ${quoteIdentifier(record.table_name)} SET _synced = 1 WHERE id = ?`, [record.record_id]);
}

/** Removes delivered rows from the queue and flags their records as synced (in `tx` when given). */
export async function markSynced(queueIds: readonly number[], records: readonly SyncedRecord[], tx?: Tx): Promise<void> {
  if (queueIds.length > 0) {
    await recordAcceptedQueueAges(queueIds, tx);
    await sqlFor(tx).execute(`DELETE FROM _sync_queue WHERE id IN (${queueIds.map(() => "?").join(", ")})`, [...queueIds]);
  }
  for (const record of records) {
    try {
      await flagSynced(record, tx);
    } catch (error) {
      console.warn(`[Sync] Failed to flag ${record.table_name}/${record.record_id} as synced:`, error);
    }
  }
}

/** Stops counting a record whose conflict was settled as unsynced. */
export async function markConflictSettled(table: string, recordId: string, tx?: Tx): Promise<void> {
  try {
    await flagSynced({ table_name: table, record_id: recordId }, tx);
  } catch (error) {
    console.warn(`[Sync] Failed to settle conflicted ${table}/${recordId}:`, error);
  }
}
