/**
 * Writing pulled rows into the local tables. A table's rows of one page are applied as sets: one
 * read of which ids exist, one of which have queued local changes, and multi-row writes; only a
 * statement that meets a uniqueness clash is repeated row by row to find the rows at fault.
 *
 * A row with a queued local change is never overwritten (the push delivers the change first), and
 * a batch's quantity never comes from the row: it is recomputed from the movement log.
 */
import type { SqlParam, Tx } from "../../data/db";
import { localTableColumns, quoteIdentifier } from "../../data/writes";
import { readJson, writeJson } from "../../foundation/storage/browser-storage";
import { STORAGE_KEYS } from "../../foundation/storage/keys";
import type { BatchChange } from "../../stock";
import { recordDeferredStockDelta } from "../conflicts/deferred-stock-deltas";
import { parsePayload } from "../push/push-plan";

export const TABLES_NEVER_PULLED: ReadonlySet<string> = new Set(["feedback"]);
export const QUANTITY_ONLY_BATCH_KEYS: ReadonlySet<string> = new Set(["id", "quantity", "updated_at", "_version", "_synced"]);
/** From the sixth clash on, a row that cannot be stored is given up and its window may advance. */
export const MAX_UNIQUE_SKIPS = 5;

const BOOKKEEPING_KEYS = new Set(["id", "_deleted", "_version", "_synced"]);
const MAX_PARAMS = 30_000;
const MAX_ROWS_PER_STATEMENT = 500;

export type PulledRow = Record<string, unknown>;

export interface PullSkip {
  table: string;
  id: string;
  reason: string;
}

/** What one pull shares between the tables and pages it applies. */
export interface ApplyContext {
  tx: Tx;
  /** Batches to recompute after the page: summed delta and inbound units of the new movements. */
  touched: Map<string, BatchChange>;
  /** Rows skipped for a uniqueness clash in this pull. */
  skips: PullSkip[];
  /** Movements of this pull whose batch was not there yet. */
  deferred: number;
}

export interface ApplyOutcome {
  counted: boolean;
  skipped: boolean;
}

/**
 * The columns a pulled table may write: the local table's columns; empty for a table the device
 * does not have, a device-local bookkeeping table (its name begins with "_") or `feedback`.
 */
export function getValidColumns(table: string, tx?: Tx): Promise<ReadonlySet<string>> {
  if (table.startsWith("_") || TABLES_NEVER_PULLED.has(table)) return Promise.resolve(new Set<string>());
  return localTableColumns(table, tx);
}

function toParam(value: unknown): SqlParam {
  if (value === undefined || value === null) return null;
  if (typeof value === "boolean") return value ? 1 : 0;
  if (typeof value === "object") return JSON.stringify(value);
  if (typeof value === "number" || typeof value === "string") return value;
  return String(value);
}

interface PreparedRow {
  id: string;
  deleted: boolean;
  version: number;
  columns: string[];
  values: SqlParam[];
  row: PulledRow;
}

function prepare(table: string, row: PulledRow, validColumns: ReadonlySet<string>): PreparedRow | null {
  if (row === null || typeof row !== "object" || (typeof row.id !== "string" && typeof row.id !== "number")) return null;
  const columns: string[] = [];
  const values: SqlParam[] = [];
  for (const [key, value] of Object.entries(row)) {
    if (BOOKKEEPING_KEYS.has(key) || !validColumns.has(key)) continue;
    if (table === "stock_batches" && key === "quantity") continue;
    columns.push(key);
    values.push(toParam(value));
  }
  const version = Number(row._version);
  const deleted = row._deleted === true || row._deleted === 1 || row._deleted === "1";
  return { id: String(row.id), deleted, version: Number.isFinite(version) && row._version !== null && row._version !== "" ? version : 1, columns, values, row };
}

const placeholders = (count: number) => Array.from({ length: count }, () => "?").join(", ");

function chunked<T>(items: readonly T[], size: number): T[][] {
  const out: T[][] = [];
  for (let start = 0; start < items.length; start += size) out.push(items.slice(start, start + size));
  return out;
}

async function idsIn(tx: Tx, sql: (marks: string) => string, leading: SqlParam[], ids: readonly string[]) {
  const found: Record<string, unknown>[] = [];
  for (const part of chunked(ids, 500)) found.push(...(await tx.query(sql(placeholders(part.length)), [...leading, ...part])));
  return found;
}

/** Ids of the table whose queued rows count as a local change (a batch's quantity-only UPDATE does not). */
async function idsWithLocalChanges(table: string, ids: readonly string[], tx: Tx): Promise<Set<string>> {
  const rows = await idsIn(tx, (marks) => `SELECT record_id, operation, payload FROM _sync_queue WHERE table_name = ? AND record_id IN (${marks})`, [table], ids);
  const changed = new Set<string>();
  for (const row of rows) {
    if (table === "stock_batches" && row.operation === "UPDATE" && Object.keys(parsePayload(row.payload as string | null)).every((key) => QUANTITY_ONLY_BATCH_KEYS.has(key))) continue;
    changed.add(String(row.record_id));
  }
  return changed;
}

function readSkipCounts(): Record<string, number> {
  const counts = readJson<unknown>(STORAGE_KEYS.syncUniqueSkipCounts, {});
  return counts && typeof counts === "object" && !Array.isArray(counts) ? (counts as Record<string, number>) : {};
}

/** Counts one more clash of the row; answers whether the row still holds its window back. */
function countUniqueSkip(table: string, id: string): boolean {
  const counts = readSkipCounts();
  const key = `${table}:${id}`;
  const next = (Number(counts[key]) || 0) + 1;
  counts[key] = next;
  writeJson(STORAGE_KEYS.syncUniqueSkipCounts, counts);
  return next <= MAX_UNIQUE_SKIPS;
}

const isUniqueClash = (error: unknown) => String(error instanceof Error ? error.message : error).includes("UNIQUE constraint failed");

/** Rows of one statement: same columns, so one multi-row write serves them all. */
function groupByColumns(rows: readonly PreparedRow[]): PreparedRow[][] {
  const groups = new Map<string, PreparedRow[]>();
  for (const row of rows) {
    const key = row.columns.join("\u0000");
    const group = groups.get(key);
    if (group) group.push(row);
    else groups.set(key, [row]);
  }
  const statements: PreparedRow[][] = [];
  for (const group of groups.values()) {
    const perRow = group[0].columns.length + 4;
    statements.push(...chunked(group, Math.max(1, Math.min(MAX_ROWS_PER_STATEMENT, Math.floor(MAX_PARAMS / perRow)))));
  }
  return statements;
}

function rowValues(row: PreparedRow): SqlParam[] {
  return [row.id, ...row.values, 1, row.version, row.deleted ? 1 : 0];
}

async function insertRows(table: string, rows: readonly PreparedRow[], tx: Tx): Promise<void> {
  const columns = ["id", ...rows[0].columns, "_synced", "_version", "_deleted"].map(quoteIdentifier);
  const tuple = `(${placeholders(columns.length)})`;
  await tx.execute(`INSERT INTO ${quoteIdentifier(table)} (${columns.join(", ")}) VALUES ${rows.map(() => tuple).join(", ")}`, rows.flatMap(rowValues));
}

async function updateRows(table: string, rows: readonly PreparedRow[], tx: Tx): Promise<void> {
  const columns = [...rows[0].columns, "_synced", "_version", "_deleted"];
  const target = quoteIdentifier(table);
  // VALUES names its columns column1, column2, ...: column1 is the id.
  const assignments = columns.map((column, index) => `${quoteIdentifier(column)} = v.column${index + 2}`).join(", ");
  const tuple = `(${placeholders(columns.length + 1)})`;
  await tx.execute(`UPDATE ${target} SET ${assignments} FROM (VALUES ${rows.map(() => tuple).join(", ")}) AS v WHERE ${target}.id = v.column1`, rows.flatMap(rowValues));
}

/**
 * Writes a set of rows; a uniqueness clash repeats the set row by row, so only the rows at fault
 * are skipped. Answers the ids skipped and whether each still holds its window back.
 */
async function writeRows(
  table: string,
  rows: readonly PreparedRow[],
  kind: "insert" | "update",
  context: ApplyContext,
): Promise<Map<string, boolean>> {
  const skipped = new Map<string, boolean>();
  const write = kind === "insert" ? insertRows : updateRows;
  for (const statement of groupByColumns(rows)) {
    try {
      await write(table, statement, context.tx);
      continue;
    } catch (error) {
      if (!isUniqueClash(error)) throw error;
      if (statement.length === 1) {
        skipped.set(statement[0].id, noteSkip(table, statement[0].id, kind, error, context));
        continue;
      }
    }
    for (const row of statement) {
      try {
        await write(table, [row], context.tx);
      } catch (error) {
        if (!isUniqueClash(error)) throw error;
        skipped.set(row.id, noteSkip(table, row.id, kind, error, context));
      }
    }
  }
  return skipped;
}

function noteSkip(table: string, id: string, kind: "insert" | "update", error: unknown, context: ApplyContext): boolean {
  const message = error instanceof Error ? error.message : String(error);
  context.skips.push({ table, id, reason: `${kind}: ${message}` });
  console.warn(`[Sync] Skipped pulled ${table}/${id} on a uniqueness clash (${kind}): ${message}`);
  return countUniqueSkip(table, id);
}

function touch(context: ApplyContext, batchId: unknown, quantity = 0): void {
  if (typeof batchId !== "string" || batchId === "") return;
  const change = context.touched.get(batchId) ?? { delta: 0, inbound: 0 };
  change.delta += quantity;
  if (quantity > 0) change.inbound += quantity;
  context.touched.set(batchId, change);
}

/**
 * Applies a table's rows of one page, in order; one outcome per row. A row that comes twice in
 * the set is written once, with its last values.
 */
export async function applyPulledRows(table: string, rows: readonly PulledRow[], validColumns: ReadonlySet<string>, context: ApplyContext): Promise<ApplyOutcome[]> {
  const { tx } = context;
  const prepared = rows.map((row) => prepare(table, row, validColumns));
  const latest = new Map<string, PreparedRow>();
  for (const row of prepared) if (row) latest.set(row.id, row);
  const ids = [...latest.keys()];
  const existing = new Set((await idsIn(tx, (marks) => `SELECT id FROM ${quoteIdentifier(table)} WHERE id IN (${marks})`, [], ids)).map((row) => String(row.id)));
  const held = existing.size > 0 ? await idsWithLocalChanges(table, [...existing], tx) : new Set<string>();

  const updates = [...latest.values()].filter((row) => existing.has(row.id) && !held.has(row.id));
  const inserts = [...latest.values()].filter((row) => !existing.has(row.id));
  const skipped = new Map<string, boolean>([...(await writeRows(table, updates, "update", context)), ...(await writeRows(table, inserts, "insert", context))]);

  for (const row of updates) {
    if (skipped.has(row.id)) continue;
    if (table === "stock_batches") touch(context, row.id);
    else if (table === "stock_movements") touch(context, row.row.stock_batch_id);
  }
  const newMovements = table === "stock_movements" ? inserts.filter((row) => !skipped.has(row.id) && !row.deleted && typeof row.row.stock_batch_id === "string" && row.row.stock_batch_id !== "" && Number.isFinite(Number(row.row.quantity)) && row.row.quantity !== null && row.row.quantity !== "") : [];
  const batchIds = [...new Set(newMovements.map((row) => String(row.row.stock_batch_id)))];
  const presentBatches = new Set((await idsIn(tx, (marks) => `SELECT id FROM stock_batches WHERE id IN (${marks})`, [], batchIds)).map((row) => String(row.id)));
  for (const row of inserts) {
    if (skipped.has(row.id)) continue;
    if (table === "stock_batches") touch(context, row.id);
  }
  for (const row of newMovements) {
    const batchId = String(row.row.stock_batch_id);
    const quantity = Number(row.row.quantity);
    if (presentBatches.has(batchId)) {
      touch(context, batchId, quantity);
    } else {
      await recordDeferredStockDelta(row.id, batchId, quantity, tx);
      context.deferred++;
    }
  }

  return prepared.map((row) => {
    if (!row) return { counted: false, skipped: false };
    if (existing.has(row.id) && held.has(row.id)) return { counted: false, skipped: true };
    return { counted: true, skipped: skipped.get(row.id) ?? false };
  });
}

/** Applies one pulled row: {counted, skipped}. */
export async function applyPulledRecord(table: string, row: PulledRow, validColumns: ReadonlySet<string>, context: ApplyContext): Promise<ApplyOutcome> {
  const [outcome] = await applyPulledRows(table, [row], validColumns, context);
  return outcome;
}
