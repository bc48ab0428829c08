/**
 * The database core: the one way the front end reaches the device database, on either engine.
 *
 * Inside the desktop program statements go to the host's SQL service, which runs every statement of
 * the database on one connection; in a plain browser they run on SQLite compiled for the browser,
 * over an in-memory database whose image is saved by `BrowserPersistence`.
 *
 * All state here lives for one page. Transactions take one write chain, so they never overlap; in
 * the browser every statement outside a transaction takes it too. Tables written are announced to
 * the cached-query layer (the invalidator) and to the change listeners, once per transaction.
 */
import type { BindParams, SqlValue } from "sql.js";
import { type BrowserPersistence } from "./engines/browser-persistence";
import type { HostSqlDatabase } from "./engines/host-sql";
import type { BrowserDatabase, BrowserEngine } from "./engines/sqljs";
import { logDataError } from "./log";
import { makeBrowserAdapter, makeHostAdapter } from "./migrations/adapters";
import { runSchemaMigrations } from "./migrations/run-schema-migrations";
import { SCHEMA_SQL, splitSchemaStatements } from "./schema";
import { createWriteChain } from "./write-chain";

/** The database URL the front end opens through the SQL service. */
export const DATABASE_URL = "sqlite:kelvora.db";

export const READ_ONLY_TAB_MESSAGE =
  "This tab is read-only because Kelvora is already open in another tab or window. Switch to that tab, or close it, to make changes here.";

/** Parameter values callers pass; switches as 0 and 1, text columns as strings, never undefined. */
export type SqlParam = string | number | boolean | null | Uint8Array;
export type Row = Record<string, unknown>;

export type DatabaseHandle =
  | { readonly engine: "host"; readonly database: HostSqlDatabase }
  | { readonly engine: "browser"; readonly database: BrowserDatabase };

/** The signed-in user as the core needs it: audit rows carry its `id`. */
export interface CurrentUser {
  id: string;
}

export type TablesListener = (tables: string[]) => void;

/** Everything the core takes from its surroundings, so tests can run it on either engine. */
export interface DatabaseEnvironment {
  isDesktopHost(): boolean;
  loadHostDatabase(url: string): Promise<HostSqlDatabase>;
  loadBrowserEngine(): Promise<BrowserEngine>;
  browser: BrowserPersistence;
  /** Tells the page that a write was refused in a read-only tab. */
  emitReadOnlyWriteBlocked(): void;
}

/** Browser writes raise the epoch by one, wrapping to 0 after 4294967294. */
export const WRITE_EPOCH_MODULUS = 4294967295;

export function nextWriteEpoch(epoch: number): number {
  return (epoch + 1) % WRITE_EPOCH_MODULUS;
}

const HOST_PRAGMAS = ["PRAGMA journal_mode = WAL;", "PRAGMA busy_timeout = 5000;", "PRAGMA synchronous = NORMAL;"];

/** Browser reads hand control back to the page after this many rows. */
const ROWS_PER_YIELD = 200;
const MAX_READ_ATTEMPTS = 6;
const MAX_TRANSIENT_RETRIES = 2;
const TRANSIENT_READ_ERRORS = ["closed", "finalized", "bad parameter", "api misuse", "allocation failed"];

function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

function isTransientReadError(error: unknown): boolean {
  const text = errorText(error).toLowerCase();
  return TRANSIENT_READ_ERRORS.some((word) => text.includes(word));
}

function yieldToPage(): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, 0));
}

export type DatabaseCore = ReturnType<typeof createDatabaseCore>;

export function createDatabaseCore(env: DatabaseEnvironment) {
  let handle: DatabaseHandle | null = null;
  let openInFlight: Promise<DatabaseHandle> | null = null;
  const chain = createWriteChain();
  let inTransaction = false;
  let pendingTables: Set<string> | null = null;
  let writeEpoch = 0;
  let invalidator: TablesListener | null = null;
  const changeListeners = new Set<TablesListener>();
  let currentUser: CurrentUser | null = null;
  let activeStoreId: string | null = null;

  async function openHost(): Promise<DatabaseHandle> {
    const database = await env.loadHostDatabase(DATABASE_URL);
    try {
      for (const pragma of HOST_PRAGMAS) await database.execute(pragma);
    } catch (error) {
      logDataError("Failed to set SQLite concurrency PRAGMAs", error);
    }
    for (const statement of splitSchemaStatements(SCHEMA_SQL)) await database.execute(statement);
    await runSchemaMigrations(makeHostAdapter(database));
    return { engine: "host", database };
  }

  function openFresh(engine: BrowserEngine): BrowserDatabase {
    const database = new engine.Database();
    database.exec(SCHEMA_SQL);
    return database;
  }

  async function openBrowser(): Promise<DatabaseHandle> {
    const engine = await env.loadBrowserEngine();
    const image = await env.browser.readImage();
    let database: BrowserDatabase;
    if (image) {
      let saved: BrowserDatabase | null = null;
      try {
        saved = new engine.Database(image);
        saved.exec(SCHEMA_SQL);
        database = saved;
      } catch (error) {
        logDataError("[DB] Failed to load saved data, starting fresh", error);
        try {
          saved?.close();
        } catch {
          // nothing more to free
        }
        await env.browser.keepUnreadableImage(image);
        database = openFresh(engine);
      }
    } else {
      database = openFresh(engine);
    }
    await env.browser.initWriterLock({
      writeEpoch: () => writeEpoch,
      currentDatabase: () => (handle?.engine === "browser" ? handle.database : null),
      rehydrate: rehydrateFromImage,
      settleWrites: () => chain.settled(),
    });
    const save = env.browser.isWriterTab() ? () => env.browser.saveDatabase(database) : undefined;
    await runSchemaMigrations(makeBrowserAdapter(database), save);
    env.browser.installExitFlush();
    return { engine: "browser", database };
  }

  /**
   * Run when this tab becomes the writer: the saved image may hold writes of the tab that had the
   * role before, so it replaces the in-memory database. No image: keep what is open.
   */
  async function rehydrateFromImage(): Promise<boolean> {
    let engine: BrowserEngine;
    try {
      engine = await env.loadBrowserEngine();
    } catch {
      return false;
    }
    let image: Uint8Array | null;
    try {
      image = await env.browser.readImage();
    } catch (error) {
      logDataError("[DB] Failed to read IndexedDB while rehydrating after writer-lock promotion", error);
      return false;
    }
    if (!image) return true;
    // An open still running would make its own database current afterwards: let it finish first.
    await openInFlight?.catch(() => undefined);
    const release = await chain.take();
    try {
      const next = new engine.Database(image);
      next.exec(SCHEMA_SQL);
      if (handle?.engine === "browser") {
        try {
          handle.database.close();
        } catch {
          // the old database is dropped either way
        }
      }
      handle = { engine: "browser", database: next };
      return true;
    } catch (error) {
      logDataError("[DB] Failed to rehydrate database after writer-lock promotion", error);
      return false;
    } finally {
      release();
    }
  }

  function initDatabase(): Promise<DatabaseHandle> {
    if (handle) return Promise.resolve(handle);
    if (openInFlight) return openInFlight;
    const opening = (env.isDesktopHost() ? openHost() : openBrowser()).then((opened) => {
      handle = opened;
      return opened;
    });
    openInFlight = opening;
    // Either way the marker goes, so that a failed open is tried again by the next caller.
    const clear = () => {
      if (openInFlight === opening) openInFlight = null;
    };
    opening.then(clear, clear);
    return opening;
  }

  function announce(tables: string[]): void {
    try {
      invalidator?.(tables);
    } catch (error) {
      logDataError("[DB] Table invalidation failed:", error);
    }
    for (const listener of changeListeners) {
      try {
        listener([...tables]);
      } catch (error) {
        logDataError("[DB] Table change listener failed:", error);
      }
    }
  }

  function applyWriteGuard(): void {
    if (env.isDesktopHost() || env.browser.isWriterTab()) return;
    env.emitReadOnlyWriteBlocked();
    throw new Error(READ_ONLY_TAB_MESSAGE);
  }

  async function readBrowserRows(database: BrowserDatabase, sql: string, params: readonly SqlParam[]): Promise<Row[]> {
    const yieldsAllowed = !inTransaction;
    let transientRetries = 0;
    for (let attempt = 0; attempt < MAX_READ_ATTEMPTS; attempt++) {
      const epochAtStart = writeEpoch;
      let statement: ReturnType<BrowserDatabase["prepare"]> | null = null;
      try {
        statement = database.prepare(sql);
        statement.bind(params as BindParams);
        const rows: Row[] = [];
        let yielded = false;
        while (statement.step()) {
          rows.push(statement.getAsObject());
          if (yieldsAllowed && rows.length % ROWS_PER_YIELD === 0) {
            await yieldToPage();
            yielded = true;
          }
        }
        statement.free();
        statement = null;
        // A write during a pause may have changed what was already read: read again.
        if (yielded && writeEpoch !== epochAtStart && attempt < MAX_READ_ATTEMPTS - 1) continue;
        return rows;
      } catch (error) {
        try {
          statement?.free();
        } catch {
          // the statement is gone already
        }
        if (isTransientReadError(error) && transientRetries < MAX_TRANSIENT_RETRIES) {
          transientRetries++;
          continue;
        }
        throw error;
      }
    }
    return [];
  }

  function runBrowserWrite(database: BrowserDatabase, sql: string, params: readonly SqlParam[]): void {
    applyWriteGuard();
    database.run(sql, params as SqlValue[]);
    writeEpoch = nextWriteEpoch(writeEpoch);
  }

  async function query<T extends Row = Row>(sql: string, params: readonly SqlParam[] = []): Promise<T[]> {
    let opened: DatabaseHandle;
    try {
      opened = await initDatabase();
    } catch (error) {
      logDataError("[DB] Query failed due to database init error:", error);
      return [];
    }
    if (opened.engine === "host") return opened.database.select<T>(sql, params);
    if (inTransaction) return (await readBrowserRows(opened.database, sql, params)) as T[];
    const release = await chain.take();
    try {
      return (await readBrowserRows(opened.database, sql, params)) as T[];
    } finally {
      release();
    }
  }

  async function execute(sql: string, params: readonly SqlParam[] = []): Promise<void> {
    let opened: DatabaseHandle;
    try {
      opened = await initDatabase();
    } catch (error) {
      // A write must never vanish silently: the caller learns that nothing was written.
      logDataError("[DB] Execute failed due to database init error:", error);
      throw error;
    }
    if (opened.engine === "host") {
      await opened.database.execute(sql, params);
      return;
    }
    if (inTransaction) {
      runBrowserWrite(opened.database, sql, params);
      return;
    }
    const release = await chain.take();
    try {
      runBrowserWrite(opened.database, sql, params);
      void env.browser.saveDatabase(opened.database);
    } finally {
      release();
    }
  }

  async function sendControl(opened: DatabaseHandle, statement: "BEGIN" | "COMMIT" | "ROLLBACK"): Promise<void> {
    if (opened.engine === "host") await opened.database.execute(statement);
    else opened.database.run(statement);
  }

  /**
   * Starts the transaction. A BEGIN that fails (typically a transaction left open on the host's
   * connection by an earlier page) is answered with one ROLLBACK and tried again; running the body
   * without atomicity could leave half a sale behind, so a second failure refuses the work.
   */
  async function begin(opened: DatabaseHandle): Promise<void> {
    try {
      await sendControl(opened, "BEGIN");
      return;
    } catch (error) {
      logDataError("[DB] Failed to start transaction, rolling back and retrying:", error);
    }
    try {
      await sendControl(opened, "ROLLBACK");
    } catch {
      // nothing was open; the retry below tells
    }
    await sendControl(opened, "BEGIN");
  }

  async function transaction<T>(body: () => Promise<T>): Promise<T> {
    const release = await chain.take();
    try {
      const opened = await initDatabase();
      applyWriteGuard();
      await begin(opened);
      inTransaction = true;
      pendingTables = new Set();
      try {
        const result = await body();
        await sendControl(opened, "COMMIT");
        return result;
      } catch (error) {
        try {
          await sendControl(opened, "ROLLBACK");
        } catch (rollbackError) {
          logDataError("[DB] Rollback failed after transaction error:", rollbackError);
        }
        throw error;
      } finally {
        inTransaction = false;
        if (opened.engine === "browser") await env.browser.saveDatabase(opened.database);
        const tables = pendingTables;
        pendingTables = null;
        if (tables && tables.size > 0) announce([...tables]);
      }
    } finally {
      release();
    }
  }

  function queueTableInvalidation(table: string): void {
    if (inTransaction && pendingTables) pendingTables.add(table);
    else announce([table]);
  }

  return {
    initDatabase,
    getDatabase: (): DatabaseHandle | null => handle,
    query,
    execute,
    transaction,
    isInTransaction: () => inTransaction,
    awaitSettledTransactions: () => chain.settled(),
    queueTableInvalidation,
    registerInvalidateTablesFn(fn: TablesListener): void {
      invalidator = fn;
    },
    addSyncQueueChangeListener(fn: TablesListener): () => void {
      changeListeners.add(fn);
      return () => {
        changeListeners.delete(fn);
      };
    },
    setCurrentUser(user: CurrentUser | null): void {
      currentUser = user;
    },
    getCurrentUserId: (): string | null => currentUser?.id ?? null,
    setActiveStoreId(id: string | null): void {
      activeStoreId = id;
    },
    getActiveStoreId: (): string | null => activeStoreId,
    /** Read by the browser image save to tell whether the saved image is current. */
    getWriteEpoch: () => writeEpoch,
    /** Runs work that swaps or replaces the database (restore, rehydrate) with the chain held. */
    async withWriteChain<T>(work: () => Promise<T>): Promise<T> {
      const release = await chain.take();
      try {
        return await work();
      } finally {
        release();
      }
    },
    /** Throws the read-only text (and tells the page) when this browser tab may not write. */
    applyWriteGuard,
    /** The page's engine and image save, for the whole-database operations (backup, restore, reset). */
    isDesktopHost: () => env.isDesktopHost(),
    loadBrowserEngine: () => env.loadBrowserEngine(),
    saveBrowserImage: (database: BrowserDatabase) => env.browser.saveDatabase(database),
    /** Replaces the open database (restore, rehydrate); null makes the next call open again. */
    replaceDatabaseHandle(next: DatabaseHandle | null): void {
      handle = next;
    },
  };
}
