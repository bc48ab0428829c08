// The stand-in's copies of the tills' records, one per account, store, table and record id. Every
// write (and every change of a person, whom the pull pages alike) is stamped with an `updated_at`
// strictly later than the one before, so a pull paged by (`updated_at`, id) never misses a write.
import type { Clock } from "./clock";
import type { CloudDatabase } from "./database";

export type Json = Record<string, unknown>;

/** Tables whose rows are one thing when their names match within a store. */
export const NAME_MERGED_TABLES = new Set(["categories", "suppliers"]);

export function nameKey(table: string, storeId: string, data: Json): string | null {
  if (!NAME_MERGED_TABLES.has(table) || typeof data.name !== "string") return null;
  return `${storeId}|${data.name.trim().toLowerCase()}`;
}

/** The least stamp the next write can get: later than every stamp given, and not before the clock. */
function leastNextStampMs(db: CloudDatabase, clock: Clock): number {
  const last = (db.prepare("SELECT last_ms FROM sync_stamp WHERE id = 1").pluck().get() as number | undefined) ?? 0;
  return Math.max(clock.now(), last + 1);
}

/**
 * The time a pull answers with. Stamps run ahead of the clock when writes share a millisecond, so
 * the clock alone could be earlier than rows the pull already carries, and the next pull (asking
 * for `updated_at` at or after it) would bring them again; from this stamp on come only later writes.
 */
export function pullStamp(db: CloudDatabase, clock: Clock): string {
  return new Date(leastNextStampMs(db, clock)).toISOString();
}

/** A new `updated_at` for a row the pull pages by it. */
export function nextRecordStamp(db: CloudDatabase, clock: Clock): string {
  const ms = leastNextStampMs(db, clock);
  db.prepare("INSERT INTO sync_stamp (id, last_ms) VALUES (1, ?) ON CONFLICT(id) DO UPDATE SET last_ms = excluded.last_ms").run(ms);
  return new Date(ms).toISOString();
}

export interface RecordWrite {
  accountId: string;
  storeId: string;
  table: string;
  recordId: string;
  data: Json;
  version: number;
  deleted: boolean;
  /** The till that wrote it; null for the server's own writes. */
  deviceId: string | null;
}

/** Stores one record version; answers the record as stored (its stamp as `updated_at`). */
export function writeSyncRecord(db: CloudDatabase, clock: Clock, write: RecordWrite): Json {
  const stamp = nextRecordStamp(db, clock);
  const stored = { ...write.data, id: write.recordId, updated_at: stamp };
  db.prepare(
    `INSERT INTO sync_records (account_id, store_id, table_name, record_id, data, version, deleted, updated_at, name_key)
     VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)
     ON CONFLICT(account_id, store_id, table_name, record_id) DO UPDATE SET
       data = excluded.data, version = excluded.version, deleted = excluded.deleted, updated_at = excluded.updated_at, name_key = excluded.name_key`,
  ).run(
    write.accountId,
    write.storeId,
    write.table,
    write.recordId,
    JSON.stringify(stored),
    write.version,
    write.deleted ? 1 : 0,
    stamp,
    write.deleted ? null : nameKey(write.table, write.storeId, stored),
  );
  db.prepare("INSERT OR REPLACE INTO sync_record_writers (account_id, store_id, table_name, record_id, version, device_id) VALUES (?, ?, ?, ?, ?, ?)").run(
    write.accountId,
    write.storeId,
    write.table,
    write.recordId,
    write.version,
    write.deviceId,
  );
  return stored;
}
