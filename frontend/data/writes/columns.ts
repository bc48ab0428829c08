/**
 * The schema's own names, the only ones record writes put into statement text. A table must be one
 * of the schema's tables and every key one of its columns, read once per table from the open
 * database (the migration pass may have added columns) and kept for as long as that database is.
 */
import { initDatabase, sqlFor, type DatabaseHandle, type Tx } from "../db";
import { SCHEMA_TABLES, type TableName } from "../schema";

const columnsByDatabase = new WeakMap<DatabaseHandle, Map<string, ReadonlySet<string>>>();

export function isSchemaTable(table: string): table is TableName {
  return (SCHEMA_TABLES as readonly string[]).includes(table);
}

export function assertSchemaTable(table: string): asserts table is TableName {
  if (!isSchemaTable(table)) throw new Error(`Unknown table "${table}"`);
}

/** A double-quoted SQL identifier. */
export function quoteIdentifier(name: string): string {
  return `"${name.replaceAll('"', '""')}"`;
}

async function columnsOf(table: TableName, tx: Tx | undefined): Promise<ReadonlySet<string>> {
  // Opening here lets a database that cannot open fail the write with its own error.
  const handle = await initDatabase();
  let cache = columnsByDatabase.get(handle);
  if (!cache) columnsByDatabase.set(handle, (cache = new Map()));
  const cached = cache.get(table);
  if (cached) return cached;
  const rows = await sqlFor(tx).query<{ name: string }>("SELECT name FROM pragma_table_info(?)", [table]);
  const columns = new Set(rows.map((row) => row.name));
  if (columns.size > 0) cache.set(table, columns);
  return columns;
}

/** The columns of a schema table as the open database has them; empty for any other name. */
export function localTableColumns(table: string, tx?: Tx): Promise<ReadonlySet<string>> {
  return isSchemaTable(table) ? columnsOf(table, tx) : Promise.resolve(new Set<string>());
}

/**
 * Checks the table and every key against the schema and answers the table's quoted name and the
 * quoted column names in key order. Refuses an unknown table or column with an error naming it.
 * Inside a transaction pass its `tx`: the columns are read there the first time.
 */
export async function checkedNames(
  table: string,
  keys: readonly string[],
  tx?: Tx,
): Promise<{ table: string; columns: string[] }> {
  assertSchemaTable(table);
  const known = await columnsOf(table, tx);
  const unknown = keys.find((key) => !known.has(key));
  if (unknown !== undefined) throw new Error(`Unknown column "${unknown}" in table ${table}`);
  return { table: quoteIdentifier(table), columns: keys.map(quoteIdentifier) };
}
