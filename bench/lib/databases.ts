// The databases the front-end benchmarks run on, and the timing of work that leaves no trace.
import fs from "node:fs";
import path from "node:path";
import initSqlJs from "sql.js";
import { DATABASE_URL } from "../../frontend/data/core";
import { configureDatabaseEnvironment, initDatabase, setActiveStoreId, setCurrentUser } from "../../frontend/data/db";
import { loadHostDatabase, type HostInvoke } from "../../frontend/data/engines/host-sql";
import { createNodeHostSql } from "../../frontend/data/testing/node-host-sql";
import { createMemoryPersistence, createTestDatabase, type EngineName } from "../../frontend/data/testing/test-database";
import { DEFAULT_SEED_FILE, seedDatabase } from "../seed/seed.bench";

/** Points the page's database at one engine and file; `cleanup` lets go of it. */
export type Setup = () => { cleanup(): void };

export const newDatabase =
  (engine: EngineName): Setup =>
  () =>
    createTestDatabase(engine);

/** A kelvora.db under the host rules, opened in place; `wrap` may stand between the page and the bridge. */
export const hostOn =
  (file: string, wrap: (invoke: HostInvoke) => HostInvoke = (invoke) => invoke): Setup =>
  () => {
    const host = createNodeHostSql(path.dirname(file));
    const invoke = wrap(host.invoke);
    configureDatabaseEnvironment({
      isDesktopHost: () => true,
      loadHostDatabase: (url) => loadHostDatabase(url, invoke),
      loadBrowserEngine: () => initSqlJs(),
      browser: createMemoryPersistence(),
      emitReadOnlyWriteBlocked: () => {},
    });
    return { cleanup: () => host.closeAll() };
  };

/** The seeded store database under the host rules, opened in place. */
export const seededHost: Setup = hostOn(DEFAULT_SEED_FILE);

/** A database file in the browser engine, loaded from its image as a page would. */
export const browserOn =
  (file: string): Setup =>
  () => {
    const persistence = createMemoryPersistence();
    persistence.image = new Uint8Array(fs.readFileSync(file));
    // Saving a multi-hundred-megabyte image after each transaction would swamp what is measured.
    persistence.saveDatabase = async () => true;
    configureDatabaseEnvironment({
      isDesktopHost: () => false,
      loadHostDatabase: () => Promise.reject(new Error("no host")),
      loadBrowserEngine: () => initSqlJs(),
      browser: persistence,
      emitReadOnlyWriteBlocked: () => {},
    });
    return { cleanup: () => {} };
  };

/** The seeded store database in the browser engine, loaded from its image as a page would. */
export const seededBrowser: Setup = browserOn(DEFAULT_SEED_FILE);

/** Seeds the store database once; later runs reuse it. */
export async function ensureSeededDatabase(): Promise<void> {
  if (!fs.existsSync(DEFAULT_SEED_FILE)) {
    console.log("seeding the store database first…");
    await seedDatabase(DEFAULT_SEED_FILE);
  }
  if (path.basename(DEFAULT_SEED_FILE) !== DATABASE_URL.slice("sqlite:".length)) throw new Error("seed file name");
}

/** Opens the database `setup` points at as a page would, in the store as the user, for `work`; then lets go of it. */
export async function openedAs<T>(setup: Setup, storeId: string, userId: string, work: () => Promise<T>): Promise<T> {
  const database = setup();
  try {
    await initDatabase();
    setActiveStoreId(storeId);
    setCurrentUser({ id: userId });
    return await work();
  } finally {
    database.cleanup();
  }
}
