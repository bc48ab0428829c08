/** Reading the queue for a push and settling what the cloud accepted. */
import { awaitSettledTransactions, query, sqlFor, type Tx } from "../db";
import { isSchemaTable, quoteIdentifier } from "../writes/columns";
import { recordAcceptedQueueAges } from "./delivered-ages";
import type { QueueRow } from "./queue-rows";

/** Keeps a statement's parameter list well inside SQLite's limit. */
const IDS_PER_STATEMENT = 500;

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

async function flagSynced(table: string, recordIds: readonly string[], tx: Tx | undefined): Promise<void> {
  if (!isSchemaTable(table)) throw new Error(`Unknown table "${table}"`);
  for (let start = 0; start < recordIds.length; start += IDS_PER_STATEMENT) {
    const part = recordIds.slice(start, start + IDS_PER_STATEMENT);
    await sqlFor(tx).execute(`UPDATE ${quoteIdentifier(table)} SET _synced = 1 WHERE id IN (${part.map(() => "?").join(", ")})`, part);
  }
}

/**
 * Removes delivered rows from the queue and flags their records as synced (in `tx` when given):
 * one statement per table, since each costs a round trip through the desktop bridge.
 */
export async function markSynced(queueIds: readonly number[], records: readonly SyncedRecord[], tx?: Tx): Promise<void> {
  if (queueIds.length > 0) {
    await recordAcceptedQueueAges(queueIds, tx);
    for (let start = 0; start < queueIds.length; start += IDS_PER_STATEMENT) {
      const part = queueIds.slice(start, start + IDS_PER_STATEMENT);
      await sqlFor(tx).execute(`DELETE FROM _sync_queue WHERE id IN (${part.map(() => "?").join(", ")})`, part);
    }
  }
  const byTable = new Map<string, string[]>();
  for (const record of records) {
    const ids = byTable.get(record.table_name);
    if (ids) ids.push(record.record_id);
    else byTable.set(record.table_name, [record.record_id]);
  }
  for (const [table, ids] of byTable) {
    try {
      await flagSynced(table, ids, tx);
    } catch (error) {
      for (const id of ids) console.warn(`[Sync] Failed to flag ${table}/${id} as synced:`, error);
    }
  }
}

/** Stops counting a record whose conflict was settled as unsynced. */
export async function markConflictSettled(table: string, recordId: string, tx?: Tx): Promise<void> {
  try {
    await flagSynced(table, [recordId], tx);
  } catch (error) {
    console.warn(`[Sync] Failed to settle conflicted ${table}/${recordId}:`, error);
  }
}
