/**
 * Queueing again what lost its queue row: unsynced, live rows that no queue row names. Run once per
 * device after the database opens, and on demand by support.
 */
import { STORAGE_KEYS } from "../../foundation/storage/keys";
import { readRaw, writeRaw } from "../../foundation/storage/browser-storage";
import { withTransaction, type Tx } from "../db";
import { assertSchemaTable, quoteIdentifier } from "../writes/columns";
import { insertQueueRow } from "./queue-rows";

/** Keeps a statement's parameter list well inside SQLite's limit. */
const IDS_PER_STATEMENT = 500;

/** The row as queue payload: JSON text without its null-valued columns. */
export function serializeRequeuePayload(row: Record<string, unknown>): string {
  const kept: Record<string, unknown> = {};
  for (const [key, value] of Object.entries(row)) if (value !== null && value !== undefined) kept[key] = value;
  return JSON.stringify(kept);
}

function chunks<T>(items: readonly T[]): T[][] {
  const out: T[][] = [];
  for (let i = 0; i < items.length; i += IDS_PER_STATEMENT) out.push(items.slice(i, i + IDS_PER_STATEMENT));
  return out;
}

async function orphansOf(table: string, ids: readonly string[] | undefined, tx: Tx): Promise<Record<string, unknown>[]> {
  assertSchemaTable(table);
  const sql = `SELECT t.* FROM ${quoteIdentifier(table)} t
    WHERE (t._synced = 0 OR t._synced IS NULL) AND (t._deleted = 0 OR t._deleted IS NULL)
      AND NOT EXISTS (SELECT 1 FROM _sync_queue q WHERE q.table_name = ? AND q.record_id = t.id)`;
  if (!ids) return tx.query(sql, [table]);
  const rows: Record<string, unknown>[] = [];
  for (const part of chunks(ids)) {
    rows.push(...(await tx.query(`${sql} AND t.id IN (${part.map(() => "?").join(", ")})`, [table, ...part])));
  }
  return rows;
}

/**
 * Queues each row as an INSERT of its whole content. The queue rows are dated `queuedAt` when
 * given, else with each row's own creation time (now for a row without one).
 */
export async function queueAsInserts(
  table: string,
  rows: readonly Record<string, unknown>[],
  tx: Tx,
  queuedAt?: string,
): Promise<void> {
  const now = new Date().toISOString();
  for (const row of rows) {
    const created = typeof row.created_at === "string" && row.created_at !== "" ? row.created_at : now;
    insertQueueRow(
      {
        table,
        recordId: String(row.id),
        operation: "INSERT",
        payload: serializeRequeuePayload(row),
        createdAt: queuedAt ?? created,
      },
      tx,
    );
  }
}

/**
 * Queues every orphaned row of the tables as an INSERT, in one transaction (the caller's `tx` when
 * given). With `idsByTable`, a table listed there is limited to those ids (an empty list skips it).
 */
export async function requeueOrphanedRows(
  tables: readonly string[],
  idsByTable?: Readonly<Record<string, readonly string[]>>,
  tx?: Tx,
): Promise<Record<string, number>> {
  return withTransaction(tx, async (tx) => {
    const queued: Record<string, number> = {};
    for (const table of tables) {
      const ids = idsByTable?.[table];
      if (ids && ids.length === 0) {
        queued[table] = 0;
        continue;
      }
      const rows = await orphansOf(table, ids, tx);
      await queueAsInserts(table, rows, tx);
      queued[table] = rows.length;
    }
    return queued;
  });
}

/**
 * Runs the requeue once per device; answers null when it already ran here. It runs in a
 * transaction of its own, and the marker is set only once that committed.
 */
export async function requeueOrphanedRowsOnce(tables: readonly string[]): Promise<Record<string, number> | null> {
  if (readRaw(STORAGE_KEYS.orphanRequeueMarker) !== null) return null;
  const queued = await requeueOrphanedRows(tables);
  writeRaw(STORAGE_KEYS.orphanRequeueMarker, new Date().toISOString());
  return queued;
}
