/**
 * One identity for categories and suppliers that two devices created under the same name: the
 * server's id wins (from a push's `id_map`, or by name after a pulled page), every reference is
 * re-pointed and queued again, and the local duplicate goes.
 */
import { requeueOrphanedRows } from "../../data/change-queue";
import { sqlFor, type Tx } from "../../data/db";
import { deviceHoldsSeveralStores } from "../../data/writes";
import { isSchemaTable, quoteIdentifier } from "../../data/writes/columns";

export interface ForeignReference {
  table: string;
  column: string;
}

export const DUPLICATE_NAME_TABLES: Readonly<Record<string, readonly ForeignReference[]>> = {
  categories: [{ table: "products", column: "category_id" }],
  suppliers: [
    { table: "stock_batches", column: "supplier_id" },
    { table: "purchase_orders", column: "supplier_id" },
    { table: "supplier_payments", column: "supplier_id" },
  ],
};

export function isDuplicateNameTable(table: string): boolean {
  return Object.hasOwn(DUPLICATE_NAME_TABLES, table);
}

/** The store id (or "" for a store-less row), a bar, and the name trimmed and lower-cased. */
export function nameKey(storeId: unknown, name: unknown): string {
  return `${typeof storeId === "string" ? storeId : ""}|${String(name ?? "").trim().toLowerCase()}`;
}

export async function tableExists(table: string, tx?: Tx): Promise<boolean> {
  const rows = await sqlFor(tx).query("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?", [table]);
  return rows.length > 0;
}

export async function columnExists(table: string, column: string, tx?: Tx): Promise<boolean> {
  if (!isSchemaTable(table)) return false;
  const columns = await sqlFor(tx).query<{ name: string }>(`PRAGMA table_info(${quoteIdentifier(table)})`);
  return columns.some((entry) => entry.name === column);
}

/** The value with every text equal to `from`, at any depth, replaced by `to`. */
function replaceText(value: unknown, from: string, to: string): unknown {
  if (value === from) return to;
  if (Array.isArray(value)) return value.map((entry) => replaceText(entry, from, to));
  if (value !== null && typeof value === "object") {
    return Object.fromEntries(Object.entries(value).map(([key, entry]) => [key, replaceText(entry, from, to)]));
  }
  return value;
}

/** Re-points every queued payload that holds `oldId` as a whole text value; the JSON is parsed, never edited as text. */
async function repointQueuedPayloads(oldId: string, newId: string, tx: Tx): Promise<void> {
  const needle = JSON.stringify(oldId).slice(1, -1);
  const rows = await tx.query<{ id: number; payload: string | null }>("SELECT id, payload FROM _sync_queue WHERE instr(payload, ?) > 0", [needle]);
  for (const row of rows) {
    let parsed: unknown;
    try {
      parsed = JSON.parse(row.payload ?? "");
    } catch {
      continue;
    }
    const next = JSON.stringify(replaceText(parsed, oldId, newId));
    if (next !== row.payload) await tx.execute("UPDATE _sync_queue SET payload = ? WHERE id = ?", [next, row.id]);
  }
}

/** Points the references from `oldId` to `newId` (within the store, or store-less rows), and queues the touched rows again. */
export async function remapForeignKey(oldId: string, newId: string, references: readonly ForeignReference[], storeId: string | null, tx: Tx): Promise<void> {
  const touched: Record<string, string[]> = {};
  for (const { table, column } of references) {
    if (!(await columnExists(table, column, tx))) continue;
    const quotedTable = quoteIdentifier(table);
    const quotedColumn = quoteIdentifier(column);
    const storeLimited = storeId !== null && (await columnExists(table, "store_id", tx));
    const where = `${quotedColumn} = ?${storeLimited ? " AND (store_id = ? OR store_id IS NULL)" : ""}`;
    const params = storeLimited ? [oldId, storeId] : [oldId];
    const rows = await tx.query<{ id: string }>(`SELECT id FROM ${quotedTable} WHERE ${where}`, params);
    if (rows.length === 0) continue;
    await tx.execute(`UPDATE ${quotedTable} SET ${quotedColumn} = ?, _synced = 0 WHERE ${where}`, [newId, ...params]);
    (touched[table] ??= []).push(...rows.map((row) => String(row.id)));
  }
  await repointQueuedPayloads(oldId, newId, tx);
  const tables = Object.keys(touched);
  if (tables.length > 0) await requeueOrphanedRows(tables, touched, tx);
}

async function storeOf(table: string, id: string, tx: Tx): Promise<string | null> {
  if (!(await columnExists(table, "store_id", tx))) return null;
  const [row] = await tx.query<{ store_id: string | null }>(`SELECT store_id FROM ${quoteIdentifier(table)} WHERE id = ?`, [id]);
  return row?.store_id ?? null;
}

/** Replaces the local row `localId` by the surviving `survivorId`: references, the row, and its queue rows. */
async function mergeInto(table: string, localId: string, survivorId: string, storeId: string | null, tx: Tx, dropQueuedInserts: boolean): Promise<void> {
  await remapForeignKey(localId, survivorId, DUPLICATE_NAME_TABLES[table], storeId, tx);
  await tx.execute(`DELETE FROM ${quoteIdentifier(table)} WHERE id = ?`, [localId]);
  if (dropQueuedInserts) await tx.execute("DELETE FROM _sync_queue WHERE table_name = ? AND record_id = ? AND operation = 'INSERT'", [table, localId]);
  await tx.execute("UPDATE _sync_queue SET record_id = ? WHERE table_name = ? AND record_id = ?", [survivorId, table, localId]);
}

/** Applies a push's `id_map` {table: {local id: server id}}; tables other than the name-merged ones are ignored. */
export async function applyIdMap(idMap: unknown, tx: Tx): Promise<void> {
  if (idMap === null || typeof idMap !== "object") return;
  for (const [table, pairs] of Object.entries(idMap as Record<string, unknown>)) {
    if (!isDuplicateNameTable(table) || pairs === null || typeof pairs !== "object") continue;
    for (const [localId, serverId] of Object.entries(pairs as Record<string, unknown>)) {
      if (typeof serverId !== "string" || serverId === "" || serverId === localId) continue;
      const storeId = await storeOf(table, localId, tx);
      await mergeInto(table, localId, serverId, storeId, tx, false);
    }
  }
}

/** After a pulled page of categories or suppliers: local rows named like a pulled row of their store give way to it. */
export async function mergeLocalDuplicates(table: string, pulledRows: readonly Record<string, unknown>[], tx: Tx): Promise<void> {
  if (!isDuplicateNameTable(table) || pulledRows.length === 0) return;
  const pulledByKey = new Map<string, string>();
  const pulledIds = new Set<string>();
  const pulledStores = new Set<string | null>();
  for (const row of pulledRows) {
    const id = String(row.id);
    pulledIds.add(id);
    pulledByKey.set(nameKey(row.store_id, row.name), id);
    pulledStores.add(typeof row.store_id === "string" ? row.store_id : null);
  }
  const hasStore = await columnExists(table, "store_id", tx);
  const severalStores = await deviceHoldsSeveralStores(tx);
  const locals = await tx.query<{ id: string; name: unknown; store_id?: string | null }>(
    `SELECT * FROM ${quoteIdentifier(table)} WHERE _deleted = 0 OR _deleted IS NULL`,
  );
  for (const local of locals) {
    if (pulledIds.has(local.id)) continue;
    const store = hasStore ? (local.store_id ?? null) : null;
    if (hasStore && !pulledStores.has(store)) continue;
    if (store === null && severalStores) continue;
    const survivor = pulledByKey.get(nameKey(store, local.name));
    if (survivor === undefined || survivor === local.id) continue;
    await mergeInto(table, local.id, survivor, store, tx, true);
  }
}
