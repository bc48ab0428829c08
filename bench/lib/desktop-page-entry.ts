// Bundled only for the benchmarks and run in a page of the development build: the data layer's
// timed work, over the program's real bridge and SQL service, handed over as `window.kelvoraBench`.
import {
  configureDatabaseEnvironment,
  defaultDatabaseEnvironment,
  execute,
  GuardedWrite,
  initDatabase,
  query,
  setActiveStoreId,
  setCurrentUser,
  transaction,
} from "../../frontend/data/db";
import { loadHostDatabase } from "../../frontend/data/engines/host-sql";
import { invokeHost } from "../../frontend/foundation/host/bridge";
import { connectStockLedger, verifyStockIntegrity } from "../../frontend/stock";
import { commitOneSale, newRecorder, prepareSaleCommit, recordOneSale, recordingInvoke, sendPlainlyOnce } from "../sale_commit/measure";
import { layDownSale, plainStatements, throughAllocation, USER_ID } from "../sale_allocation/work";
import { SEED_STORE_ID } from "../seed/ids";
import { forgetPulledRows, layDownSales, plainDrain, plainPull, timedPull, timedPush } from "../sync_drain/work";
import { plainInserts, throughRecordWrites } from "../writes/work";
import { timedAndRolledBack } from "./rolled-back";

const WORK = { recordWrites: throughRecordWrites, plainInserts } as const;
const SALE_WORK = { allocation: throughAllocation, plainStatements } as const;

// The sync drain benchmark's drain in progress and its figures, read one by one once it is done.
const syncDrain = { done: false, failure: "", ms: 0, batches: 0, pushed: 0, pulled: 0 };
const failDrain = (error: unknown) => void (syncDrain.failure = String(error));

// The sale commit benchmark's steps share the customer and what the recorded sale sent.
const saleCommit = { customerId: "", recorder: newRecorder() };

const bench = {
  /** `rows` INSERTs in one transaction, each sent without waiting; answers the milliseconds. */
  async pipelinedInserts(rows: number): Promise<number> {
    await execute("CREATE TABLE IF NOT EXISTS bench_items (id INTEGER PRIMARY KEY, name TEXT, price REAL, qty INTEGER, note TEXT)");
    await execute("DELETE FROM bench_items");
    const started = performance.now();
    await transaction(async (tx) => {
      for (let i = 0; i < rows; i++) {
        tx.send(GuardedWrite.insert("bench_items", ["name", "price", "qty", "note"], [`item ${i}`, i * 1.25, i % 17, null]));
      }
    });
    return performance.now() - started;
  },
  /** One rolled-back run of the named work of the writes benchmark; answers the milliseconds. */
  async rolledBack(name: keyof typeof WORK, storeId: string, userId: string): Promise<number> {
    await initDatabase();
    setActiveStoreId(storeId);
    setCurrentUser({ id: userId });
    return timedAndRolledBack(async () => undefined, WORK[name]);
  },
  /** One rolled-back run of the named work of the sale allocation benchmark on a laid-down sale. */
  async rolledBackSale(name: keyof typeof SALE_WORK): Promise<number> {
    await initDatabase();
    // This bundle has its own data layer beside the page's: connect its record writes to stock too.
    connectStockLedger();
    setActiveStoreId(SEED_STORE_ID);
    setCurrentUser({ id: USER_ID });
    return timedAndRolledBack(layDownSale, SALE_WORK[name]);
  },
  /** Points this bundle's data layer at the bridge with its calls counted; opens the database. */
  async prepareSaleCommit(): Promise<number> {
    configureDatabaseEnvironment({
      ...defaultDatabaseEnvironment(),
      loadHostDatabase: (url) => loadHostDatabase(url, recordingInvoke(saleCommit.recorder, invokeHost)),
    });
    connectStockLedger();
    saleCommit.customerId = await prepareSaleCommit();
    return 0;
  },
  /** Commits the sale of the given number; answers the milliseconds. */
  commitOneSale: (index: number): Promise<number> => commitOneSale(saleCommit.customerId, index),
  /** Commits the sale of the given number with the statements recorded; answers how many were sent. */
  async recordSaleCommit(index: number): Promise<number> {
    return (await recordOneSale(saleCommit.recorder, saleCommit.customerId, index)).length;
  },
  saleCommitReads: async (): Promise<number> => saleCommit.recorder.statements.filter((statement) => statement.read).length,
  saleCommitRoundTrips: async (): Promise<number> => saleCommit.recorder.roundTrips,
  /** Lays down offline sales `from` to `to` with their queue rows in this program's database (not timed). */
  async layDownSyncDrain(storeId: string, from: number, to: number, prefix: string): Promise<number> {
    await initDatabase();
    setActiveStoreId(storeId);
    await layDownSales(storeId, from, to, prefix);
    return 0;
  },
  /** Starts the push of the queue to the stand-in without the pauses; `syncDrainDone` tells its end. */
  async startPushSyncDrain(): Promise<number> {
    syncDrain.done = false;
    void timedPush().then((push) => Object.assign(syncDrain, { ms: push.ms, batches: push.batches, pushed: push.pushed, done: true }), failDrain);
    return 0;
  },
  /** Starts the floor: the queue posted in batches of 50 with plain deletes and flags. */
  async startPlainSyncDrain(apiUrl: string, storeId: string): Promise<number> {
    syncDrain.done = false;
    void plainDrain(apiUrl, storeId).then((ms) => Object.assign(syncDrain, { ms, done: true }), failDrain);
    return 0;
  },
  /** Starts the pull of the stored store into this program's database; `syncDrainDone` tells its end. */
  async startPullSyncDrain(storeId: string): Promise<number> {
    syncDrain.done = false;
    await initDatabase();
    setActiveStoreId(storeId);
    void timedPull().then((pull) => Object.assign(syncDrain, { ms: pull.ms, pulled: pull.pulled, done: true }), failDrain);
    return 0;
  },
  /** Starts the pull's floor: the same pages written with plain multi-row inserts. */
  async startPlainPullSyncDrain(apiUrl: string, storeId: string): Promise<number> {
    syncDrain.done = false;
    await initDatabase();
    void plainPull(apiUrl, storeId).then((ms) => Object.assign(syncDrain, { ms, done: true }), failDrain);
    return 0;
  },
  async forgetPulledRows(): Promise<number> {
    await forgetPulledRows();
    return 0;
  },
  syncDrainDone: (): boolean | string => (syncDrain.failure ? `failed: ${syncDrain.failure}` : syncDrain.done),
  syncDrainMs: async (): Promise<number> => syncDrain.ms,
  syncDrainBatches: async (): Promise<number> => syncDrain.batches,
  syncDrainPushed: async (): Promise<number> => syncDrain.pushed,
  syncDrainPulled: async (): Promise<number> => syncDrain.pulled,
  /** `verifyStockIntegrity` over the store's batches; answers the milliseconds. */
  async stockIntegrity(storeId: string): Promise<number> {
    await initDatabase();
    setActiveStoreId(storeId);
    const started = performance.now();
    await verifyStockIntegrity();
    return performance.now() - started;
  },
  /** One read; answers the milliseconds. */
  async timedQuery(sql: string): Promise<number> {
    await initDatabase();
    const started = performance.now();
    await query(sql);
    return performance.now() - started;
  },
  /** The recorded sale's statements sent again plainly, rolled back; answers the milliseconds. */
  plainSaleCommit: (): Promise<number> => sendPlainlyOnce(saleCommit.recorder.statements),
};

declare global {
  interface Window {
    kelvoraBench: typeof bench;
  }
}
window.kelvoraBench = bench;
