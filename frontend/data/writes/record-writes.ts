/**
 * The four record writes every business change goes through. Each one stamps the bookkeeping
 * columns, refuses rows of another store, writes the row, queues the change for the cloud and
 * audits it, all inside one transaction (the caller's when it passes its `tx`, else one of its
 * own), then announces the table. Inside the transaction the writes are sent without waiting for
 * their answers (see transaction.ts); only the reads a write depends on wait.
 *
 * Table and column names come only from the schema: an unknown table or key is refused before
 * anything is written, names are quoted, values always travel as parameters, and keys whose value
 * is `undefined` are left out.
 */
import {
  generateId,
  getActiveStoreId,
  GuardedWrite,
  isStoreScopedTable,
  queueTableInvalidation,
  withTransaction,
  type SqlParam,
  type TableName,
  type Tx,
} from "../db";
import { addToSyncQueue, queueRowsOf, type QueueRow } from "../change-queue/queue-rows";
import { logAction } from "./audit";
import { checkedNames } from "./columns";
import { deviceHoldsSeveralStores } from "./stores";
import { resolveBatchAfterMovement, type BatchMovement } from "./movement-hook";
import { assertWritable } from "./write-guard";

export const STORE_MISMATCH_MESSAGE = "Cannot modify a record owned by a different store";

export type RecordValues = Record<string, SqlParam | undefined>;
type Stamped = Record<string, SqlParam>;

export interface WriteOptions {
  /** The store to stamp and check against instead of the active store. */
  storeId?: string | null;
  /** Audit action name in place of the write's own. */
  action?: string;
  /** Copied to the audit rows so that the rows of one business operation can be grouped. */
  correlationId?: string | null;
  /** The caller's transaction: the write becomes part of it. Without it the write runs in its own. */
  tx?: Tx;
}

export interface UpdateOptions extends WriteOptions {
  /** Extra fields merged into the audit details. */
  auditDetails?: Record<string, unknown>;
}

export type SoftDeleteOptions = Omit<WriteOptions, "action">;

const NAMED_TABLES: ReadonlySet<string> = new Set(["products", "categories"]);

function withoutUndefined(values: RecordValues): Stamped {
  const defined: Stamped = {};
  for (const [key, value] of Object.entries(values)) if (value !== undefined) defined[key] = value;
  return defined;
}

/** Product and category names are stored trimmed and lower-case. */
function applyNameRule(table: string, values: Stamped): Stamped {
  if (NAMED_TABLES.has(table) && typeof values.name === "string") values.name = values.name.trim().toLowerCase();
  return values;
}

function storeFor(options: { storeId?: string | null }): string | null {
  return options.storeId ?? getActiveStoreId();
}

/** Runs the work in the caller's transaction or a new one, then announces the table unless the work answers false (nothing written). */
async function runWork<T>(table: string, options: WriteOptions, work: (tx: Tx) => Promise<T>): Promise<T> {
  const result = await withTransaction(options.tx, work);
  if (result !== false) queueTableInvalidation(table, options.tx);
  return result;
}

async function readRow(table: string, id: string, columns: readonly string[], tx: Tx): Promise<Record<string, unknown> | null> {
  const { table: quoted, columns: quotedColumns } = await checkedNames(table, columns, tx);
  const [row] = await tx.query(`SELECT ${quotedColumns.join(", ")} FROM ${quoted} WHERE id = ?`, [id]);
  return row ?? null;
}

/**
 * The store claim check: answers the store a store-less row is claimed for, or null when nothing is
 * claimed; throws when the row belongs to another store.
 */
async function claimStore(
  table: string,
  row: Record<string, unknown> | null,
  options: { storeId?: string | null },
  mayClaim: boolean,
  tx: Tx,
): Promise<string | null> {
  if (!row || !isStoreScopedTable(table)) return null;
  const store = storeFor(options);
  if (!store) return null;
  const owner = row.store_id;
  if (owner === null || owner === undefined) {
    if (!mayClaim || (await deviceHoldsSeveralStores(tx))) return null;
    return store;
  }
  if (owner !== store) throw new Error(STORE_MISMATCH_MESSAGE);
  return null;
}

async function recomputeBatch(batchId: unknown, movement: BatchMovement, options: WriteOptions, tx: Tx): Promise<void> {
  if (typeof batchId !== "string" || batchId === "") return;
  // What an update of the batch reads goes out with the resolver's read: one round trip in all.
  const reads = startUpdateReads("stock_batches", batchId, tx);
  const resolved = await resolveBatchAfterMovement(batchId, movement, tx);
  if (!resolved || resolved.quantity === resolved.stored) return;
  const batchOptions = { storeId: options.storeId, correlationId: options.correlationId, tx };
  if (await updateIn(tx, "stock_batches", batchId, { quantity: resolved.quantity }, batchOptions, reads)) {
    queueTableInvalidation("stock_batches", tx);
  }
}

const quantityOf = (value: SqlParam | unknown): number => Number(value ?? 0) || 0;

/** Inserts a stamped row and answers its id. */
export async function insert(table: TableName, row: RecordValues, options: WriteOptions = {}): Promise<string> {
  assertWritable();
  const now = new Date().toISOString();
  const given = withoutUndefined(row);
  const id = typeof given.id === "string" && given.id !== "" ? given.id : generateId();
  const stamped: Stamped = {
    ...given,
    id,
    created_at: given.created_at ?? now,
    updated_at: now,
    _version: 1,
    _synced: 0,
  };
  const store = storeFor(options);
  if (store && isStoreScopedTable(table) && (stamped.store_id === undefined || stamped.store_id === null)) {
    stamped.store_id = store;
  }
  applyNameRule(table, stamped);
  const keys = Object.keys(stamped);
  const names = await checkedNames(table, keys, options.tx);

  return runWork(table, options, async (tx) => {
    tx.send(GuardedWrite.insert(names.table, names.columns, keys.map((key) => stamped[key])));
    await addToSyncQueue(table, id, "INSERT", stamped, tx);
    if (table !== "feedback") {
      await logAction(options.action ?? "INSERT", table, id, stamped, options.storeId, options.correlationId, null, tx);
    }
    if (table === "stock_movements" && Number(stamped._deleted ?? 0) !== 1) {
      await recomputeBatch(stamped.stock_batch_id, { quantity: quantityOf(stamped.quantity), added: true }, options, tx);
    }
    return id;
  });
}

/**
 * Updates the given columns of one row. Answers false, and writes, queues and audits nothing, when
 * no row has that id.
 */
export async function update(
  table: TableName,
  id: string,
  changes: RecordValues,
  options: UpdateOptions = {},
): Promise<boolean> {
  assertWritable();
  const given = withoutUndefined(changes);
  await checkedNames(table, Object.keys(given), options.tx);
  return runWork(table, options, (tx) => updateIn(tx, table, id, given, options, startUpdateReads(table, id, tx)));
}

/** What an update reads before it writes: the row's version and store, and the record's queue rows. */
interface UpdateReads {
  current: Promise<Record<string, unknown> | null>;
  queued: Promise<QueueRow[]>;
}

/**
 * Sends both reads of an update at once; nothing queues for the record before the update uses
 * them. A failure reaches whoever awaits them, else the transaction.
 */
function startUpdateReads(table: TableName, id: string, tx: Tx): UpdateReads {
  const queued = queueRowsOf(table, id, tx);
  const current = readRow(table, id, isStoreScopedTable(table) ? ["_version", "store_id"] : ["_version"], tx);
  queued.catch(() => undefined);
  current.catch(() => undefined);
  return { current, queued };
}

async function updateIn(
  tx: Tx,
  table: TableName,
  id: string,
  given: Stamped,
  options: UpdateOptions,
  reads: UpdateReads,
): Promise<boolean> {
  const current = await reads.current;
  if (!current) return false;
  const claimed = await claimStore(table, current, options, true, tx);
  const stamped: Stamped = {
    ...given,
    updated_at: new Date().toISOString(),
    _version: Number(current._version ?? 0) || 0,
    _synced: 0,
  };
  if (claimed) stamped.store_id = claimed;
  applyNameRule(table, stamped);
  const keys = Object.keys(stamped);
  const names = await checkedNames(table, keys, tx);
  tx.send(GuardedWrite.update(names.table, names.columns, keys.map((key) => stamped[key]), "id = ?", [id]));
  await addToSyncQueue(table, id, "UPDATE", stamped, tx, reads.queued);
  if (table !== "feedback") {
    const details = { ...stamped, ...options.auditDetails };
    await logAction(options.action ?? "UPDATE", table, id, details, options.storeId, options.correlationId, null, tx);
  }
  return true;
}

/** Marks a row deleted; a deleted user's e-mail and username are freed for a new account. */
export async function softDelete(table: TableName, id: string, options: SoftDeleteOptions = {}): Promise<void> {
  assertWritable();
  const columns = ["id"];
  if (isStoreScopedTable(table)) columns.push("store_id");
  if (table === "stock_movements") columns.push("stock_batch_id", "quantity", "_deleted");
  if (table === "users") columns.push("email", "username");

  await runWork(table, options, async (tx) => {
    const current = await readRow(table, id, columns, tx);
    const claimed = await claimStore(table, current, options, true, tx);
    const now = new Date();
    const changes: Stamped = { _deleted: 1, updated_at: now.toISOString(), _synced: 0 };
    if (claimed) changes.store_id = claimed;
    if (table === "users" && current) {
      const suffix = `_del_${now.getTime()}`;
      if (typeof current.email === "string") changes.email = current.email + suffix;
      if (typeof current.username === "string") changes.username = current.username + suffix;
    }
    const keys = Object.keys(changes);
    const names = await checkedNames(table, keys, tx);
    tx.send(GuardedWrite.update(names.table, names.columns, keys.map((key) => changes[key]), "id = ?", [id]));
    await addToSyncQueue(table, id, "DELETE", claimed ? { id, store_id: claimed } : { id }, tx);
    await logAction("DELETE", table, id, { id }, options.storeId, options.correlationId, null, tx);
    if (table === "stock_movements" && current && Number(current._deleted ?? 0) === 0) {
      await recomputeBatch(current.stock_batch_id, { quantity: quantityOf(current.quantity), added: false }, options, tx);
    }
  });
}

/** Deletes a row outright; only the queued DELETE and the audit row remain of it. */
export async function remove(table: TableName, id: string, options: WriteOptions = {}): Promise<void> {
  assertWritable();
  const names = await checkedNames(table, ["id"], options.tx);

  await runWork(table, options, async (tx) => {
    const [old] = await tx.query(`SELECT * FROM ${names.table} WHERE id = ?`, [id]);
    await claimStore(table, old ?? null, options, false, tx);
    tx.send(GuardedWrite.delete(names.table, "id = ?", [id]));
    tx.send(GuardedWrite.delete("_sync_queue", "table_name = ? AND record_id = ?", [table, id]));
    await addToSyncQueue(table, id, "DELETE", { id }, tx);
    await logAction(options.action ?? "HARD_DELETE", table, id, old ?? { id }, options.storeId, options.correlationId, null, tx);
  });
}

