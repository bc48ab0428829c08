/**
 * The two-operation view of a database that the migration pass and the schema diagnostic use:
 * `run` a statement without parameters, or read `all` its rows as objects.
 */
import type { HostSqlDatabase } from "../engines/host-sql";
import type { BrowserDatabase } from "../engines/sqljs";

export type MigrationRow = Record<string, unknown>;

export interface MigrationAdapter {
  run(sql: string): Promise<void>;
  all(sql: string): Promise<MigrationRow[]>;
}

export function makeHostAdapter(database: HostSqlDatabase): MigrationAdapter {
  return {
    async run(sql) {
      await database.execute(sql, []);
    },
    all: (sql) => database.select<MigrationRow>(sql, []),
  };
}

export function makeBrowserAdapter(database: BrowserDatabase): MigrationAdapter {
  return {
    async run(sql) {
      database.run(sql);
    },
    async all(sql) {
      const [first] = database.exec(sql);
      if (!first) return [];
      return first.values.map((values) =>
        Object.fromEntries(first.columns.map((column, index) => [column, values[index]])),
      );
    },
  };
}
