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
import { OpenTransaction, type Connection, type Tx } from "./transaction";
import { createWriteChain } from "./write-chain";

/** The database URL the front end opens through the SQL service. */
export const DATABASE_URL = "sqlite:kelvora.db";

export const READ_ONLY_TAB_MESSAGE =
  "This tab is read-only because Kelvora is already open in another tab or window. Switch to that tab, or close it, to make changes here.";

/** Parameter values callers pass; switches as 0 and 1, text columns as strings, never undefined. */
export type SqlParam = string | number | boolean | null | Uint8Array;

/**
 * The parameters as both engines bind them alike: true and false become 1 and 0, which the browser
 * engine does by itself and the host's SQL service would otherwise store as the text "true".
 */
function bindable(params: readonly SqlParam[]): SqlParam[] {
  return params.map((value) => (typeof value === "boolean" ? (value ? 1 : 0) : value));
}

/** What a swap (restore, rehydrate) may do with the page's database while it holds everything back. */
export interface DatabaseSwap {
  current(): DatabaseHandle | null;
  /** Makes `next` the open database; null makes the next open load the file again. */
  replace(next: DatabaseHandle | null): void;
  /** Opens the database again (after `replace(null)`), inside the swap. */
  reopen(): Promise<DatabaseHandle>;
}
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

/** Browser reads hand control back to the page once they have run this long, so a long read never holds a frame. */
const READ_SLICE_MS = 12;
const MAX_TRANSIENT_RETRIES = 2;
/** How long a statement outside a transaction may wait for the write chain before it is reported. */
const LONG_WAIT_MS = 15_000;
const TRANSIENT_READ_ERRORS = ["closed", "finalized", "bad parameter", "api misuse", "allocation failed"];

function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

function isTransientReadError(error: unknown): boolean {
  const text = errorText(error).toLowerCase();
  return TRANSIENT_READ_ERRORS.some((word) => text.includes(word));
}

/**
 * Lets the page run its pending work. A message answers at once, where nested zero-delay timers are
 * held back by browsers to 4 ms each, which on a large read would cost more than the read itself.
 */
function yieldToPage(): Promise<void> {
  if (typeof MessageChannel === "undefined") return new Promise((resolve) => setTimeout(resolve, 0));
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(null);
  });
}

export type DatabaseCore = ReturnType<typeof createDatabaseCore>;

export function createDatabaseCore(env: DatabaseEnvironment) {
  let handle: DatabaseHandle | null = null;
  let openInFlight: Promise<DatabaseHandle> | null = null;
  const chain = createWriteChain();
  /** Set while a swap (restore, rehydrate) replaces the database; opens wait for it. */
  let swapping: Promise<void> | null = null;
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
      holdWrites: (work) => withWriteChain(work),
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
    return swapDatabase(async (swap) => {
      try {
        const next = new engine.Database(image);
        next.exec(SCHEMA_SQL);
        const previous = swap.current();
        if (previous?.engine === "browser") {
          try {
            previous.database.close();
          } catch {
            // the old database is dropped either way
          }
        }
        swap.replace({ engine: "browser", database: next });
        return true;
      } catch (error) {
        logDataError("[DB] Failed to rehydrate database after writer-lock promotion", error);
        return false;
      }
    });
  }

  /** Opens once; concurrent callers share the open. Does not wait for a swap (see `initDatabase`). */
  function openDatabase(): Promise<DatabaseHandle> {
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

  /** The open database; while a restore or rehydrate swaps it, waits for the one it leaves. */
  async function initDatabase(): Promise<DatabaseHandle> {
    while (swapping) await swapping;
    return openDatabase();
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

  /** True when this page may write: always inside the desktop program, else while it holds the writer role. */
  function mayWrite(): boolean {
    return env.isDesktopHost() || env.browser.isWriterTab();
  }

  function applyWriteGuard(): void {
    if (mayWrite()) return;
    env.emitReadOnlyWriteBlocked();
    throw new Error(READ_ONLY_TAB_MESSAGE);
  }

  async function readBrowserRows(
    database: BrowserDatabase,
    sql: string,
    params: readonly SqlParam[],
    yieldsAllowed: boolean,
  ): Promise<Row[]> {
    let transientRetries = 0;
    for (;;) {
      let statement: ReturnType<BrowserDatabase["prepare"]> | null = null;
      try {
        statement = database.prepare(sql);
        statement.bind(params as BindParams);
        const rows: Row[] = [];
        // The names once per statement: `getAsObject` asks the engine for them again on every row.
        const names = statement.getColumnNames();
        let sliceStart = performance.now();
        while (statement.step()) {
          const values = statement.get();
          const row: Row = {};
          for (let i = 0; i < names.length; i++) row[names[i]] = values[i];
          rows.push(row);
          // The read holds the write chain, so nothing can change what it already read meanwhile.
          if (yieldsAllowed && performance.now() - sliceStart >= READ_SLICE_MS) {
            await yieldToPage();
            sliceStart = performance.now();
          }
        }
        statement.free();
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
  }

  function runBrowserWrite(database: BrowserDatabase, sql: string, params: readonly SqlParam[]): void {
    applyWriteGuard();
    database.run(sql, params as SqlValue[]);
    writeEpoch = nextWriteEpoch(writeEpoch);
  }

  /**
   * The open database as one connection: statements run in the order called. Browser statements
   * run at once (the answer is settled when the call returns); host statements go to the SQL
   * service, which runs them on its one connection in arrival order.
   */
  function connectionOf(opened: DatabaseHandle): Connection {
    if (opened.engine === "host") {
      const { database } = opened;
      return {
        write: async (sql, params) => {
          await database.execute(sql, bindable(params));
        },
        read: (sql, params) => database.select(sql, bindable(params)),
      };
    }
    const { database } = opened;
    return {
      write: (sql, params) => {
        try {
          runBrowserWrite(database, sql, bindable(params));
          return Promise.resolve();
        } catch (error) {
          return Promise.reject(error);
        }
      },
      // Without pauses a browser read finishes within the call, so it keeps its place in the order.
      read: (sql, params) => readBrowserRows(database, sql, bindable(params), false) as Promise<never>,
    };
  }

  /**
   * Takes the write chain, then the open database; the release is the caller's. A statement that
   * waits very long is most likely sent from inside a transaction's own work without its handle,
   * which waits for that transaction forever: say so, for whoever is debugging the hang.
   */
  async function takeChainAndOpen(): Promise<{ release: () => void; opened: DatabaseHandle | null; failure?: unknown }> {
    const warning = setTimeout(
      () => logDataError(`[DB] A statement has waited ${LONG_WAIT_MS / 1000} s for the write chain; is it sent from inside a transaction without its tx?`),
      LONG_WAIT_MS,
    );
    const release = await chain.take().finally(() => clearTimeout(warning));
    try {
      return { release, opened: await openDatabase() };
    } catch (failure) {
      return { release, opened: null, failure };
    }
  }

  async function query<T extends Row = Row>(sql: string, params: readonly SqlParam[] = []): Promise<T[]> {
    const { release, opened, failure } = await takeChainAndOpen();
    if (!opened) {
      release();
      logDataError("[DB] Query failed due to database init error:", failure);
      return [];
    }
    if (opened.engine === "host") {
      // Sent with the chain held, so it runs between transactions; the answer needs no chain.
      const rows = opened.database.select<T>(sql, bindable(params));
      release();
      return rows;
    }
    try {
      return (await readBrowserRows(opened.database, sql, bindable(params), true)) as T[];
    } finally {
      release();
    }
  }

  async function execute(sql: string, params: readonly SqlParam[] = []): Promise<void> {
    const { release, opened, failure } = await takeChainAndOpen();
    if (!opened) {
      release();
      // A write must never vanish silently: the caller learns that nothing was written.
      logDataError("[DB] Execute failed due to database init error:", failure);
      throw failure;
    }
    if (opened.engine === "host") {
      const done = opened.database.execute(sql, bindable(params));
      release();
      await done;
      return;
    }
    try {
      runBrowserWrite(opened.database, sql, bindable(params));
      void env.browser.saveDatabase(opened.database);
    } finally {
      release();
    }
  }

  /**
   * Starts the transaction. A BEGIN that fails (typically a transaction left open on the host's
   * connection by an earlier page) is answered with one ROLLBACK and tried again; running the body
   * without atomicity could leave half a sale behind, so a second failure refuses the work.
   */
  async function begin(connection: Connection): Promise<void> {
    try {
      await connection.write("BEGIN", []);
      return;
    } catch (error) {
      logDataError("[DB] Failed to start transaction, rolling back and retrying:", error);
    }
    try {
      await connection.write("ROLLBACK", []);
    } catch {
      // nothing was open; the retry below tells
    }
    await connection.write("BEGIN", []);
  }

  /**
   * Runs `body` as one transaction on the write chain. Only statements sent through the handle it
   * is given belong to it; the tables it touched are announced once at the end, also after a
   * rollback. Rejects with the first failed statement's error (a pipelined one first), else the
   * body's.
   */
  async function transaction<T>(body: (tx: Tx) => Promise<T>): Promise<T> {
    const release = await chain.take();
    try {
      const opened = await openDatabase();
      applyWriteGuard();
      const connection = connectionOf(opened);
      await begin(connection);
      const tx = new OpenTransaction(connection);
      try {
        const result = await body(tx);
        await tx.commit();
        return result;
      } catch (error) {
        try {
          await tx.rollback();
        } catch (rollbackError) {
          logDataError("[DB] Rollback failed after transaction error:", rollbackError);
        }
        throw tx.pipelineFailure()?.error ?? error;
      } finally {
        if (opened.engine === "browser") await env.browser.saveDatabase(opened.database);
        if (tx.tables.size > 0) announce([...tx.tables]);
      }
    } finally {
      release();
    }
  }

  /** Announces a changed table: at the end of `tx` when given, else at once. */
  function queueTableInvalidation(table: string, tx?: Tx): void {
    if (tx) tx.touch(table);
    else announce([table]);
  }

  /**
   * Runs work that closes, replaces or reopens the database (restore, rehydrate). It holds the
   * write chain, and every open waits until it is done, so no statement can reach a database that
   * is being swapped or reopen the file in the middle; statements issued meanwhile run afterwards on
   * the database it leaves in place.
   */
  async function swapDatabase<T>(work: (swap: DatabaseSwap) => Promise<T>): Promise<T> {
    // An open still running would make its own database current afterwards: let it finish first.
    await openInFlight?.catch(() => undefined);
    const release = await chain.take();
    let endSwap!: () => void;
    swapping = new Promise<void>((resolve) => {
      endSwap = resolve;
    });
    try {
      return await work({
        current: () => handle,
        replace(next) {
          handle = next;
        },
        reopen: () => openDatabase(),
      });
    } finally {
      swapping = null;
      endSwap();
      release();
    }
  }

  /** Runs `work` with the write chain held: nothing else reads or writes meanwhile. */
  async function withWriteChain<T>(work: () => Promise<T>): Promise<T> {
    const release = await chain.take();
    try {
      return await work();
    } finally {
      release();
    }
  }

  return {
    initDatabase,
    getDatabase: (): DatabaseHandle | null => handle,
    query,
    execute,
    transaction,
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
    swapDatabase,
    /** Throws the read-only text (and tells the page) when this browser tab may not write. */
    applyWriteGuard,
    mayWrite,
    /** The page's engine and image save, for the whole-database operations (backup, restore, reset). */
    isDesktopHost: () => env.isDesktopHost(),
    loadBrowserEngine: () => env.loadBrowserEngine(),
    saveBrowserImage: (database: BrowserDatabase) => env.browser.saveDatabase(database),
  };
}
