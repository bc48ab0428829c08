/**
 * Old audit rows that the cloud already holds are removed from the device once a day. The cut-off
 * is measured from the earlier of now and the newest pull stamp, so a clock running ahead cannot
 * prune more than the server has confirmed.
 */
import { execute, query } from "../data/db";
import { readRaw, writeRaw } from "../foundation/storage/browser-storage";
import { STORAGE_KEYS } from "../foundation/storage/keys";
import { isIntervalElapsed } from "./sync-outcome";

export const AUDIT_RETENTION_DAYS = 730;
const DAY_MS = 86_400_000;
const DELETE_CHUNK = 400;

/** Deletes synced audit rows older than the retention; answers how many went. */
export async function pruneAuditLog({ force = false, now = Date.now() }: { force?: boolean; now?: number } = {}): Promise<number> {
  const [newest] = await query<{ stamp: string | null }>("SELECT MAX(last_synced_at) AS stamp FROM _sync_state WHERE last_synced_at IS NOT NULL");
  const newestMs = newest?.stamp ? Date.parse(newest.stamp) : Number.NaN;
  const reference = Number.isNaN(newestMs) ? now : Math.min(now, newestMs);
  if (!force && !isIntervalElapsed(readRaw(STORAGE_KEYS.lastAuditLogPrune), DAY_MS, reference)) return 0;
  const cutoff = new Date(reference - AUDIT_RETENTION_DAYS * DAY_MS).toISOString();
  const rows = await query<{ id: string }>(
    `SELECT a.id FROM audit_logs a WHERE a._synced = 1 AND a.created_at < ?
       AND NOT EXISTS (SELECT 1 FROM _sync_queue q WHERE q.table_name = 'audit_logs' AND q.record_id = a.id)`,
    [cutoff],
  );
  writeRaw(STORAGE_KEYS.lastAuditLogPrune, new Date(reference).toISOString());
  for (let start = 0; start < rows.length; start += DELETE_CHUNK) {
    const part = rows.slice(start, start + DELETE_CHUNK).map((row) => row.id);
    await execute(`DELETE FROM audit_logs WHERE id IN (${part.map(() => "?").join(", ")})`, part);
  }
  return rows.length;
}
