/**
 * A stand-in for the desktop host's SQL service, for tests in Node: the same commands, argument
 * and reply shapes, binding and decoding rules and error texts, over one real SQLite connection per
 * database file (better-sqlite3). Every call crosses a JSON round trip, as over the host bridge.
 */
import fs from "node:fs";
import path from "node:path";
import Database from "better-sqlite3";
import type { HostInvoke } from "../engines/host-sql";

const EXTENDED_CODES: Record<string, number> = {
  SQLITE_ERROR: 1,
  SQLITE_BUSY: 5,
  SQLITE_CONSTRAINT_FOREIGNKEY: 787,
  SQLITE_CONSTRAINT_NOTNULL: 1299,
  SQLITE_CONSTRAINT_PRIMARYKEY: 1555,
  SQLITE_CONSTRAINT_UNIQUE: 2067,
};

/** Numbers bind as REAL, true/false as their JSON text, arrays and objects as compact JSON text. */
function bindValue(value: unknown): unknown {
  if (value === null || typeof value === "string" || typeof value === "number") return value;
  if (typeof value === "boolean") return value ? "true" : "false";
  return JSON.stringify(value);
}

function decodeValue(value: unknown): unknown {
  if (typeof value === "number") return Number.isFinite(value) ? value : null;
  if (Buffer.isBuffer(value)) return [...value];
  return value;
}

function decodeRow(row: Record<string, unknown>): Record<string, unknown> {
  return Object.fromEntries(Object.entries(row).map(([key, value]) => [key, decodeValue(value)]));
}

function serviceErrorText(error: unknown): string {
  const code = (error as { code?: string }).code;
  const message = error instanceof Error ? error.message : String(error);
  return `error returned from database: (code: ${EXTENDED_CODES[code ?? ""] ?? 1}) ${message}`;
}

export interface NodeHostSql {
  invoke: HostInvoke;
  /** Full path of the file a database URL resolves to. */
  filePath(url: string): string;
  /** Closes every connection (the host's exit step). */
  closeAll(): void;
}

export function createNodeHostSql(configDir: string): NodeHostSql {
  const pools = new Map<string, Database.Database | null>();

  const filePath = (url: string) => path.join(configDir, url.slice(url.indexOf(":") + 1));

  // As the service: "sqlite:" and a relative path that stays inside the configuration directory.
  function checkedUrl(url: string): string {
    const relative = url.startsWith("sqlite:") ? url.slice("sqlite:".length) : "";
    const normalized = path.posix.normalize(relative);
    const inside = relative !== "" && !path.posix.isAbsolute(relative) && normalized !== ".." && !normalized.startsWith("../");
    if (!inside) throw `invalid connection url: ${url}`;
    return url;
  }

  function connection(url: string): Database.Database {
    if (!pools.has(url)) throw `database ${url} not loaded`;
    const db = pools.get(url);
    if (!db) throw "attempted to acquire a connection on a closed pool";
    return db;
  }

  function run(command: string, args: Record<string, unknown>): unknown {
    switch (command) {
      case "plugin:sql|load": {
        const url = checkedUrl(String(args.db));
        fs.mkdirSync(configDir, { recursive: true });
        const db = new Database(filePath(url));
        db.pragma("busy_timeout = 5000");
        db.pragma("journal_mode = WAL");
        db.pragma("foreign_keys = ON");
        db.pragma("synchronous = NORMAL");
        pools.set(url, db);
        return url;
      }
      case "plugin:sql|execute":
      case "plugin:sql|select": {
        const db = connection(String(args.db));
        const values = (args.values as unknown[]).map(bindValue);
        try {
          const statement = db.prepare(String(args.query));
          if (command === "plugin:sql|select") {
            return statement.reader ? (statement.all(...values) as Record<string, unknown>[]).map(decodeRow) : (statement.run(...values), []);
          }
          if (statement.reader) {
            statement.all(...values);
            return [0, 0];
          }
          const result = statement.run(...values);
          return [result.changes, Number(result.lastInsertRowid)];
        } catch (error) {
          throw serviceErrorText(error);
        }
      }
      case "plugin:sql|close": {
        const urls = args.db === undefined ? [...pools.keys()] : [String(args.db)];
        for (const url of urls) {
          if (!pools.has(url)) throw `database ${url} not loaded`;
          pools.get(url)?.close();
          pools.set(url, null);
        }
        return true;
      }
      default:
        throw `unknown command ${command}`;
    }
  }

  return {
    async invoke(command, args = {}) {
      await new Promise((resolve) => setImmediate(resolve));
      return JSON.parse(JSON.stringify(run(command, JSON.parse(JSON.stringify(args)))));
    },
    filePath,
    closeAll() {
      for (const db of pools.values()) db?.close();
      pools.clear();
    },
  };
}
