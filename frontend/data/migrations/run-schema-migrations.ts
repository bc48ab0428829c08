/**
 * The migration pass. The database carries no schema version: every open runs the base schema and
 * then this pass, which brings a database of any earlier layout to the current one. Every step
 * changes nothing when run again, and a failing step never stops the pass.
 */
import { readRaw, writeRaw } from "@/foundation/storage/browser-storage";
import { STORAGE_KEYS } from "@/foundation/storage/keys";
import { logDataError } from "../log";
import {
  RETURN_SERVICES_TABLE_SQL,
  SALE_SERVICES_TABLE_SQL,
  SERVICES_TABLE_SQL,
  syncStateTableSql,
} from "../schema";
import { STORE_SCOPED_TABLES } from "../store-scoped-tables";
import type { MigrationAdapter } from "./adapters";
import { COLUMN_ADDITIONS, definedColumn } from "./column-additions";
import { createdIndexName, READ_PATH_INDEXES, repairIndexes } from "./read-path-indexes";

export type SaveStep = () => Promise<unknown>;

/** A text as a SQL string literal; the adapters take no parameters. */
export function sqlLiteral(text: string): string {
  return `'${text.replaceAll("'", "''")}'`;
}

async function quietly(db: MigrationAdapter, sql: string): Promise<void> {
  try {
    await db.run(sql);
  } catch {
    // expected whenever the change is already in place
  }
}

async function tableColumns(db: MigrationAdapter, table: string): Promise<string[]> {
  const rows = await db.all(`PRAGMA table_info(${table})`);
  return rows.map((row) => String(row.name));
}

/** Every table's columns in one read, or null when the read fails. */
async function allTableColumns(db: MigrationAdapter): Promise<Map<string, Set<string>> | null> {
  try {
    const rows = await db.all(
      "SELECT m.name AS tbl, p.name AS col FROM sqlite_master m, pragma_table_info(m.name) p WHERE m.type = 'table'",
    );
    const columns = new Map<string, Set<string>>();
    for (const row of rows) {
      const table = String(row.tbl);
      if (!columns.has(table)) columns.set(table, new Set());
      columns.get(table)!.add(String(row.col));
    }
    return columns;
  } catch {
    return null;
  }
}

/** The id of the device's store when it holds exactly one, else null. */
async function soleStoreId(db: MigrationAdapter): Promise<string | null> {
  const [row] = await db.all("SELECT COUNT(*) AS n, MIN(id) AS id FROM stores");
  return Number(row?.n) === 1 && row.id != null ? String(row.id) : null;
}

/** Runs a table rebuild as one transaction: it either lands whole or leaves the table as it was. */
async function rebuildAtomically(db: MigrationAdapter, statements: string[]): Promise<void> {
  await db.run("BEGIN");
  try {
    for (const statement of statements) await db.run(statement);
    await db.run("COMMIT");
  } catch (error) {
    await quietly(db, "ROLLBACK");
    throw error;
  }
}

async function createServiceTables(db: MigrationAdapter): Promise<void> {
  for (const sql of [SERVICES_TABLE_SQL, SALE_SERVICES_TABLE_SQL, RETURN_SERVICES_TABLE_SQL]) await quietly(db, sql);
}

async function addMissingColumns(db: MigrationAdapter): Promise<void> {
  // Reading the columns first spares a failing ALTER per existing column; without it, try them all.
  const existing = await allTableColumns(db);
  for (const [table, definitions] of COLUMN_ADDITIONS) {
    for (const definition of definitions) {
      if (existing?.get(table)?.has(definedColumn(definition))) continue;
      if (existing && !existing.has(table)) continue;
      await quietly(db, `ALTER TABLE ${table} ADD COLUMN ${definition}`);
    }
  }
}

/**
 * Runs the CREATE INDEX IF NOT EXISTS statements whose index is missing. Every statement is a round
 * trip under the host, so the ones already in place are skipped; without the list, all are run.
 */
async function createMissingIndexes(db: MigrationAdapter, statements: readonly string[]): Promise<void> {
  let existing: Set<string> | null = null;
  try {
    existing = new Set((await db.all("SELECT name FROM sqlite_master WHERE type = 'index'")).map((row) => String(row.name)));
  } catch {
    // run them all
  }
  for (const sql of statements) {
    if (existing?.has(createdIndexName(sql))) continue;
    await quietly(db, sql);
  }
}

async function createRepairIndexes(db: MigrationAdapter): Promise<void> {
  await createMissingIndexes(db, repairIndexes(STORE_SCOPED_TABLES));
}

/** The store-scoped tables holding rows without a store, in one read; null when it cannot be read. */
async function tablesWithStoreLessRows(db: MigrationAdapter): Promise<string[] | null> {
  const probe = STORE_SCOPED_TABLES.map(
    (table) => `SELECT ${sqlLiteral(table)} AS t WHERE EXISTS (SELECT 1 FROM ${table} WHERE store_id IS NULL)`,
  ).join(" UNION ALL ");
  try {
    return (await db.all(probe)).map((row) => String(row.t));
  } catch {
    return null;
  }
}

async function backfillStoreIdOnLegacyRows(db: MigrationAdapter): Promise<void> {
  let storeId: string | null;
  try {
    storeId = await soleStoreId(db);
  } catch (error) {
    logDataError("Failed to backfill store_id on legacy rows", error);
    return;
  }
  if (storeId === null) return;
  for (const table of (await tablesWithStoreLessRows(db)) ?? STORE_SCOPED_TABLES) {
    await quietly(db, `UPDATE ${table} SET store_id = ${sqlLiteral(storeId)} WHERE store_id IS NULL`);
  }
}

async function scopeSyncStateToStore(db: MigrationAdapter): Promise<void> {
  try {
    const columns = await tableColumns(db, "_sync_state");
    if (columns.length === 0 || columns.includes("store_id")) return;
    const storeId = (await soleStoreId(db)) ?? "";
    const copied = ["table_name", "last_synced_at", "server_cursor", "rewound_from"].filter((c) => columns.includes(c));
    const rewind = columns.includes("rewind_count") ? "COALESCE(rewind_count, 0)" : "0";
    await rebuildAtomically(db, [
      "DROP TABLE IF EXISTS _sync_state_scoped",
      syncStateTableSql("_sync_state_scoped"),
      `INSERT INTO _sync_state_scoped (store_id, rewind_count, ${copied.join(", ")}) ` +
        `SELECT ${sqlLiteral(storeId)}, ${rewind}, ${copied.join(", ")} FROM _sync_state`,
      "DROP TABLE _sync_state",
      "ALTER TABLE _sync_state_scoped RENAME TO _sync_state",
    ]);
  } catch (error) {
    logDataError("Failed to scope _sync_state to its store", error);
  }
}

async function carryOverReceiptContactSwitch(db: MigrationAdapter): Promise<void> {
  await quietly(
    db,
    "UPDATE stores SET show_phone_on_receipt = 0, show_address_on_receipt = 0 " +
      "WHERE show_contact_on_receipt = 0 AND show_phone_on_receipt = 1 AND show_address_on_receipt = 1",
  );
}

async function normaliseNames(db: MigrationAdapter): Promise<void> {
  for (const table of ["products", "categories"]) {
    await quietly(db, `UPDATE ${table} SET name = LOWER(TRIM(name)) WHERE name <> LOWER(TRIM(name))`);
  }
}

/**
 * Unlinks products from categories that were soft-deleted. A link to a category that is not on
 * this device (yet) is kept: an interrupted pull may simply not have brought it.
 */
async function unlinkDeletedCategories(db: MigrationAdapter): Promise<void> {
  await quietly(
    db,
    "UPDATE products SET category_id = NULL WHERE category_id IS NOT NULL AND category_id IN " +
      "(SELECT id FROM categories WHERE _deleted IS NOT NULL AND _deleted <> 0)",
  );
}

async function zeroMissingBatchCosts(db: MigrationAdapter): Promise<void> {
  await quietly(db, "UPDATE stock_batches SET cost_price = 0 WHERE cost_price IS NULL");
}

const SUPPLIER_REQUIRED = /supplier_id\s+TEXT\s+NOT\s+NULL/i;

const NULLABLE_SUPPLIER_PURCHASE_ORDERS = `CREATE TABLE purchase_orders_nullable_supplier (
  id TEXT PRIMARY KEY,
  order_number TEXT,
  supplier_id TEXT,
  ordered_by TEXT,
  order_date TEXT,
  status TEXT DEFAULT 'pending',
  type TEXT DEFAULT 'standard',
  payment_status TEXT DEFAULT 'unpaid',
  amount_paid REAL DEFAULT 0,
  due_date TEXT,
  total_amount REAL DEFAULT 0,
  notes TEXT,
  created_at TEXT,
  received_at TEXT,
  updated_at TEXT,
  store_id TEXT,
  _version INTEGER DEFAULT 1,
  _synced INTEGER DEFAULT 0,
  _synced_at TEXT,
  _deleted INTEGER DEFAULT 0
)`;

const NULLABLE_SUPPLIER_COLUMNS = [
  "id", "order_number", "supplier_id", "ordered_by", "order_date", "status", "type", "payment_status",
  "amount_paid", "due_date", "total_amount", "notes", "created_at", "received_at", "updated_at", "store_id",
  "_version", "_synced", "_synced_at", "_deleted",
];

export async function storedCreateStatement(db: MigrationAdapter, table: string): Promise<string | null> {
  const [row] = await db.all(`SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ${sqlLiteral(table)}`);
  return row?.sql == null ? null : String(row.sql);
}

export function requiresSupplier(createStatement: string): boolean {
  return SUPPLIER_REQUIRED.test(createStatement);
}

async function relaxPurchaseOrdersSupplierIdNullable(db: MigrationAdapter): Promise<void> {
  try {
    const statement = await storedCreateStatement(db, "purchase_orders");
    if (!statement || !requiresSupplier(statement)) return;
    const present = new Set(await tableColumns(db, "purchase_orders"));
    const copied = NULLABLE_SUPPLIER_COLUMNS.filter((column) => present.has(column)).join(", ");
    await rebuildAtomically(db, [
      "DROP TABLE IF EXISTS purchase_orders_nullable_supplier",
      NULLABLE_SUPPLIER_PURCHASE_ORDERS,
      `INSERT INTO purchase_orders_nullable_supplier (${copied}) SELECT ${copied} FROM purchase_orders`,
      "DROP TABLE purchase_orders",
      "ALTER TABLE purchase_orders_nullable_supplier RENAME TO purchase_orders",
    ]);
  } catch (error) {
    logDataError("Failed to relax purchase_orders.supplier_id to nullable", error);
  }
}

function localStorageUsable(): boolean {
  try {
    return typeof window !== "undefined" && window.localStorage !== null && window.localStorage !== undefined;
  } catch {
    return false;
  }
}

/**
 * Sets the one-time legacy marker. Databases of the current layout need no clearing, and the marker
 * can be lost while the database survives, so it never deletes business rows.
 */
async function markLegacyCleared(save?: SaveStep): Promise<void> {
  try {
    // Without usable storage the marker counts as present.
    if (!localStorageUsable() || readRaw(STORAGE_KEYS.clearedLegacyV2) !== null) return;
    writeRaw(STORAGE_KEYS.clearedLegacyV2, "true");
    await save?.();
  } catch (error) {
    logDataError("Failed to clear legacy transactions", error);
  }
}

async function createReadPathIndexes(db: MigrationAdapter): Promise<void> {
  // The repair indexes again too: a table rebuilt since step 2 lost its indexes with the old table.
  await createMissingIndexes(db, [...READ_PATH_INDEXES, ...repairIndexes(STORE_SCOPED_TABLES)]);
}

/** Growth past this over the recorded `sales` count makes the planner statistics stale. */
export function statisticsAreStale(recordedSales: number, currentSales: number): boolean {
  return currentSales >= 4 * recordedSales + 1000;
}

async function plannerStatisticsStale(db: MigrationAdapter): Promise<boolean> {
  try {
    const [statTable] = await db.all("SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'sqlite_stat1'");
    if (!statTable) return true;
    const [stat] = await db.all("SELECT stat FROM sqlite_stat1 WHERE tbl = 'sales' LIMIT 1");
    const recorded = stat ? Number(String(stat.stat ?? "").split(" ")[0]) : 0;
    if (!Number.isFinite(recorded)) return true;
    const [count] = await db.all("SELECT COUNT(*) AS n FROM sales");
    return statisticsAreStale(recorded, Number(count?.n ?? 0));
  } catch {
    return true;
  }
}

async function refreshPlannerStatistics(db: MigrationAdapter, save?: SaveStep): Promise<void> {
  if (!(await plannerStatisticsStale(db))) return;
  await quietly(db, "ANALYZE");
  try {
    await save?.();
  } catch (error) {
    logDataError("Failed to save after refreshing planner statistics", error);
  }
}

/** Brings the database to the current layout. Never rejects for a failing step. */
export async function runSchemaMigrations(db: MigrationAdapter, save?: SaveStep): Promise<void> {
  await createServiceTables(db);
  await addMissingColumns(db);
  await createRepairIndexes(db);
  await backfillStoreIdOnLegacyRows(db);
  await scopeSyncStateToStore(db);
  await carryOverReceiptContactSwitch(db);
  await normaliseNames(db);
  await unlinkDeletedCategories(db);
  await zeroMissingBatchCosts(db);
  await relaxPurchaseOrdersSupplierIdNullable(db);
  await markLegacyCleared(save);
  await createReadPathIndexes(db);
  await refreshPlannerStatistics(db, save);
}
