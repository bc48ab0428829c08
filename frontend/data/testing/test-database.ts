/**
 * A fresh page database for a test, on either engine: "host" runs the core against the Node
 * stand-in of the host's SQL service on a file in a temporary directory, "browser" against real
 * SQLite compiled for the browser with the image kept in memory.
 */
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import initSqlJs from "sql.js";
import { type DatabaseEnvironment, DATABASE_URL } from "../core";
import { configureDatabaseEnvironment } from "../db";
import type { BrowserPersistence } from "../engines/browser-persistence";
import { loadHostDatabase } from "../engines/host-sql";
import { createNodeHostSql, type NodeHostSql } from "./node-host-sql";
import Database from "better-sqlite3";

export type EngineName = "host" | "browser";
export const ENGINES: readonly EngineName[] = ["browser", "host"];

/** Browser persistence kept in memory, with the writer role switchable by the test. */
export interface MemoryPersistence extends BrowserPersistence {
  image: Uint8Array | null;
  writer: boolean;
  saves: number;
  keptUnreadable: Uint8Array | null;
}

export function createMemoryPersistence(): MemoryPersistence {
  const persistence: MemoryPersistence = {
    image: null,
    writer: true,
    saves: 0,
    keptUnreadable: null,
    async readImage() {
      return persistence.image;
    },
    async keepUnreadableImage(image) {
      persistence.keptUnreadable = image;
    },
    async initWriterLock() {},
    isWriterTab: () => persistence.writer,
    async saveDatabase(database) {
      if (!persistence.writer) return false;
      persistence.image = database.export();
      persistence.saves++;
      return true;
    },
    installExitFlush() {},
  };
  return persistence;
}

export interface TestDatabase {
  engine: EngineName;
  env: DatabaseEnvironment;
  persistence: MemoryPersistence;
  hostSql: NodeHostSql;
  readOnlyWritesBlocked: number;
  /** Lays down an existing database (an older layout, say) before the first open. */
  prepareExisting(sql: string): Promise<void>;
  /** Reads the database as a separate connection sees it (the saved image in the browser). */
  inspect<T = Record<string, unknown>>(sql: string): Promise<T[]>;
  /** Starts a new page over the same stored database. */
  reopen(): void;
  cleanup(): void;
}

let sqlJs: ReturnType<typeof initSqlJs> | null = null;
const loadSqlJs = () => (sqlJs ??= initSqlJs());

export function createTestDatabase(engine: EngineName): TestDatabase {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "kelvora-db-"));
  const hostSql = createNodeHostSql(dir);
  const persistence = createMemoryPersistence();
  const test: TestDatabase = {
    engine,
    env: {
      isDesktopHost: () => engine === "host",
      loadHostDatabase: (url) => loadHostDatabase(url, hostSql.invoke),
      loadBrowserEngine: loadSqlJs,
      browser: persistence,
      emitReadOnlyWriteBlocked: () => {
        test.readOnlyWritesBlocked++;
      },
    },
    persistence,
    hostSql,
    readOnlyWritesBlocked: 0,
    async prepareExisting(sql) {
      if (engine === "host") {
        const db = new Database(hostSql.filePath(DATABASE_URL));
        db.exec(sql);
        db.close();
      } else {
        const SQL = await loadSqlJs();
        const db = new SQL.Database();
        db.exec(sql);
        persistence.image = db.export();
        db.close();
      }
    },
    async inspect<T>(sql: string) {
      if (engine === "host") {
        const db = new Database(hostSql.filePath(DATABASE_URL), { readonly: true });
        try {
          return db.prepare(sql).all() as T[];
        } finally {
          db.close();
        }
      }
      const SQL = await loadSqlJs();
      const db = new SQL.Database(persistence.image ?? undefined);
      try {
        const [result] = db.exec(sql);
        if (!result) return [];
        return result.values.map((values) => Object.fromEntries(result.columns.map((c, i) => [c, values[i]]))) as T[];
      } finally {
        db.close();
      }
    },
    reopen() {
      hostSql.closeAll();
      configureDatabaseEnvironment(test.env);
    },
    cleanup() {
      hostSql.closeAll();
      fs.rmSync(dir, { recursive: true, force: true });
    },
  };
  configureDatabaseEnvironment(test.env);
  return test;
}
