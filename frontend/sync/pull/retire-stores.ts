/**
 * An account owner's pull carries every store of the account, so a local store missing from a
 * full snapshot of it is gone on the server: it is retired unless anything still needs it here.
 */
import { STORE_SCOPED_TABLES, type Tx } from "../../data/db";
import { quoteIdentifier } from "../../data/writes";
import { getStoredUser } from "../../foundation/storage/named-keys";
import { columnExists } from "../conflicts/identity-remap";

/** True when the stored signed-in user has no store: an account owner sees every store. */
export function storesSnapshotIsAccountWide(): boolean {
  const user = getStoredUser<{ store_id?: unknown }>();
  if (!user || typeof user !== "object") return false;
  return user.store_id === undefined || user.store_id === null || user.store_id === "";
}

/** Soft-deletes live local stores absent from `pulledIds` that have no queued change and no rows. */
export async function retireAbsentStores(pulledIds: ReadonlySet<string>, tx: Tx): Promise<string[]> {
  const candidates = await tx.query<{ id: string }>(
    "SELECT id FROM stores s WHERE (s._deleted = 0 OR s._deleted IS NULL) AND NOT EXISTS (SELECT 1 FROM _sync_queue q WHERE q.table_name = 'stores' AND q.record_id = s.id)",
  );
  const absent = candidates.map((row) => String(row.id)).filter((id) => !pulledIds.has(id));
  if (absent.length === 0) return [];
  const named = new Set<string>();
  for (const table of STORE_SCOPED_TABLES) {
    if (!(await columnExists(table, "store_id", tx))) continue;
    const rows = await tx.query<{ store_id: string }>(
      `SELECT DISTINCT store_id FROM ${quoteIdentifier(table)} WHERE store_id IN (${absent.map(() => "?").join(", ")})`,
      absent,
    );
    for (const row of rows) named.add(String(row.store_id));
  }
  const retired = absent.filter((id) => !named.has(id));
  if (retired.length > 0) await tx.execute(`UPDATE stores SET _deleted = 1 WHERE id IN (${retired.map(() => "?").join(", ")})`, retired);
  return retired;
}
