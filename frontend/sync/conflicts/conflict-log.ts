/**
 * The log of changes the server refused for good, so screens can warn about a dropped change and
 * diagnostics can show it. Bounded: resolved rows leave first, then the oldest open ones.
 */
import { sqlFor, type Tx } from "../../data/db";

export const MAX_CONFLICTS = 500;

export type SyncConflict = {
  id: number;
  table_name: string;
  record_id: string;
  reason: string;
  fields: string | null;
  detected_at: string;
  resolved_at: string | null;
};

export interface ConflictRecord {
  table_name: string;
  record_id: string;
}

const placeholders = (count: number) => Array.from({ length: count }, () => "?").join(", ");

/** The payload's keys not beginning with "_", sorted and joined by commas; null when none. */
export function conflictFieldList(payload: Record<string, unknown> | null | undefined): string | null {
  const fields = Object.keys(payload ?? {})
    .filter((key) => !key.startsWith("_"))
    .sort();
  return fields.length > 0 ? fields.join(",") : null;
}

/** True when the conflict names no fields (unknown) or names this one. */
export function conflictTouchedField(conflict: Pick<SyncConflict, "fields">, field: string): boolean {
  return conflict.fields === null || conflict.fields.split(",").includes(field);
}

export async function recordTerminalConflict(
  conflict: { table_name: string; record_id: string; reason: string; fields: string | null },
  tx?: Tx,
): Promise<void> {
  const sql = sqlFor(tx);
  await sql.execute("INSERT INTO _sync_conflicts (table_name, record_id, reason, fields, detected_at) VALUES (?, ?, ?, ?, ?)", [
    conflict.table_name,
    conflict.record_id,
    conflict.reason,
    conflict.fields,
    new Date().toISOString(),
  ]);
  await sql.execute(
    `DELETE FROM _sync_conflicts WHERE id IN (
       SELECT id FROM _sync_conflicts ORDER BY (resolved_at IS NULL), id
       LIMIT MAX(0, (SELECT COUNT(*) FROM _sync_conflicts) - ?))`,
    [MAX_CONFLICTS],
  );
}

/** Closes the open conflicts of the records, set-based per table. */
export async function resolveConflictsForRecords(records: readonly ConflictRecord[], tx?: Tx): Promise<void> {
  const byTable = new Map<string, Set<string>>();
  for (const record of records) {
    let ids = byTable.get(record.table_name);
    if (!ids) byTable.set(record.table_name, (ids = new Set()));
    ids.add(record.record_id);
  }
  const now = new Date().toISOString();
  for (const [table, ids] of byTable) {
    const list = [...ids];
    for (let start = 0; start < list.length; start += 500) {
      const part = list.slice(start, start + 500);
      await sqlFor(tx).execute(
        `UPDATE _sync_conflicts SET resolved_at = ? WHERE resolved_at IS NULL AND table_name = ? AND record_id IN (${placeholders(part.length)})`,
        [now, table, ...part],
      );
    }
  }
}

export async function resolveConflictsById(ids: readonly number[], tx?: Tx): Promise<void> {
  if (ids.length === 0) return;
  await sqlFor(tx).execute(`UPDATE _sync_conflicts SET resolved_at = ? WHERE id IN (${placeholders(ids.length)})`, [new Date().toISOString(), ...ids]);
}

/** Open conflicts of those records of the table, oldest first. */
export async function getUnresolvedConflicts(table: string, recordIds: readonly string[], tx?: Tx): Promise<SyncConflict[]> {
  if (recordIds.length === 0) return [];
  return sqlFor(tx).query<SyncConflict>(
    `SELECT * FROM _sync_conflicts WHERE resolved_at IS NULL AND table_name = ? AND record_id IN (${placeholders(recordIds.length)}) ORDER BY id`,
    [table, ...recordIds],
  );
}
