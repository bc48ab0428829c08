/**
 * The page's database: one core per page over the engine the page runs on. Everything else in the
 * front end reads and writes through these functions.
 */
import {
  type BrowserPersistence,
  defaultBrowserPersistence,
  requestWriterTakeover,
  stealWriterLock,
} from "./engines/browser-persistence";
import { APP_EVENTS, emitAppEvent } from "@/foundation/events/app-events";
import { isDesktopHost } from "@/foundation/host/bridge";
import { loadHostDatabase } from "./engines/host-sql";
import { loadBrowserEngine } from "./engines/sqljs";
import {
  createDatabaseCore,
  type DatabaseCore,
  type DatabaseEnvironment,
  type DatabaseSwap,
  type Row,
  type SqlParam,
} from "./core";
import type { SqlRunner, Tx } from "./transaction";
import { makeBrowserAdapter, makeHostAdapter } from "./migrations/adapters";
import { diagnoseLegacySchemaWith, type LegacySchemaDiagnosis } from "./migrations/diagnose-legacy-schema";

export { isDesktopHost } from "@/foundation/host/bridge";
export { GuardedWrite, TRANSACTION_ENDED_MESSAGE, type ConflictClause, type SqlRunner, type Tx } from "./transaction";
export { generateId, generateShortId } from "./ids";
export { repeatableId } from "./repeatable-id";
export { STORE_SCOPED_TABLES, isStoreScopedTable } from "./store-scoped-tables";
export { SCHEMA_SQL, SCHEMA_TABLES, type TableName } from "./schema";
export {
  DATABASE_URL,
  READ_ONLY_TAB_MESSAGE,
  type CurrentUser,
  type DatabaseEnvironment,
  type DatabaseHandle,
  type DatabaseSwap,
  type Row,
  type SqlParam,
  type TablesListener,
} from "./core";

export function defaultDatabaseEnvironment(browser: BrowserPersistence = defaultBrowserPersistence): DatabaseEnvironment {
  return {
    isDesktopHost,
    loadHostDatabase: (url) => loadHostDatabase(url),
    loadBrowserEngine,
    browser,
    emitReadOnlyWriteBlocked: () => emitAppEvent(APP_EVENTS.dbReadOnlyWriteBlocked),
  };
}

let core: DatabaseCore = createDatabaseCore(defaultDatabaseEnvironment());

/**
 * Starts over with a fresh core (nothing open, empty session context) over the given environment.
 * Tests use it to give every case its own database on the engine it runs against.
 */
export function configureDatabaseEnvironment(env: DatabaseEnvironment): void {
  core = createDatabaseCore(env);
}

export const initDatabase: DatabaseCore["initDatabase"] = () => core.initDatabase();
export const getDatabase: DatabaseCore["getDatabase"] = () => core.getDatabase();
export const query = <T extends Row = Row>(sql: string, params?: readonly SqlParam[]): Promise<T[]> =>
  core.query<T>(sql, params);
export const execute: DatabaseCore["execute"] = (sql, params) => core.execute(sql, params);
export const transaction = <T>(body: (tx: Tx) => Promise<T>): Promise<T> => core.transaction(body);
export const awaitSettledTransactions: DatabaseCore["awaitSettledTransactions"] = () => core.awaitSettledTransactions();
export const queueTableInvalidation: DatabaseCore["queueTableInvalidation"] = (table, tx) =>
  core.queueTableInvalidation(table, tx);
export const registerInvalidateTablesFn: DatabaseCore["registerInvalidateTablesFn"] = (fn) =>
  core.registerInvalidateTablesFn(fn);
export const addSyncQueueChangeListener: DatabaseCore["addSyncQueueChangeListener"] = (fn) =>
  core.addSyncQueueChangeListener(fn);
export const setCurrentUser: DatabaseCore["setCurrentUser"] = (user) => core.setCurrentUser(user);
export const getCurrentUserId: DatabaseCore["getCurrentUserId"] = () => core.getCurrentUserId();
export const setActiveStoreId: DatabaseCore["setActiveStoreId"] = (id) => core.setActiveStoreId(id);
export const getActiveStoreId: DatabaseCore["getActiveStoreId"] = () => core.getActiveStoreId();
export const getWriteEpoch: DatabaseCore["getWriteEpoch"] = () => core.getWriteEpoch();
/** True when this page's database is the host's SQL service (the test environment may say otherwise). */
export const usesHostEngine = (): boolean => core.isDesktopHost();
export const applyWriteGuard: DatabaseCore["applyWriteGuard"] = () => core.applyWriteGuard();
export const loadPageBrowserEngine: DatabaseCore["loadBrowserEngine"] = () => core.loadBrowserEngine();
export const saveBrowserImage: DatabaseCore["saveBrowserImage"] = (database) => core.saveBrowserImage(database);
export const swapDatabase = <T>(work: (swap: DatabaseSwap) => Promise<T>): Promise<T> => core.swapDatabase(work);

/** The page's own statements, outside any transaction: each waits on the write chain for its turn. */
export const pageSql: SqlRunner = { query, execute };

/** The statements of `tx` when given, else the page's own. */
export function sqlFor(tx?: Tx): SqlRunner {
  return tx ?? pageSql;
}

/**
 * Runs `work` in the caller's transaction `tx` when one is given, else in a new one. The one rule
 * for code that may be called both inside and outside a transaction.
 */
export function withTransaction<T>(tx: Tx | undefined, work: (tx: Tx) => Promise<T>): Promise<T> {
  return tx ? work(tx) : transaction(work);
}

export {
  hasUnpersistedWrites,
  onBeforeWriterHandoff,
  onPromotionFailed,
  onWriterTabChange,
  saveBeforeWriterHandoff,
} from "./engines/browser-persistence";
export type { TakeoverAnswer } from "./engines/writer-lock";

/** True when this page may write: always inside the desktop program, else while it holds the writer role. */
export const isWriterTab = (): boolean => core.mayWrite();
/** Asks the writer tab to save and hand the role over: "acked", "timeout" or "unsupported". */
export const requestWriterHandoff = () => requestWriterTakeover();
/** Takes the writer role from an unresponsive writer; true when this tab is the writer now. */
export const forceWriterTakeover = (): Promise<boolean> => stealWriterLock();

/** Support diagnostic of leftovers from older layouts; opens the database when needed. */
export async function diagnoseLegacySchema(): Promise<LegacySchemaDiagnosis> {
  const handle = await initDatabase();
  const adapter = handle.engine === "host" ? makeHostAdapter(handle.database) : makeBrowserAdapter(handle.database);
  return diagnoseLegacySchemaWith(adapter);
}

declare global {
  interface Window {
    diagnoseLegacySchema?: typeof diagnoseLegacySchema;
  }
}

if (typeof window !== "undefined") window.diagnoseLegacySchema = diagnoseLegacySchema;
