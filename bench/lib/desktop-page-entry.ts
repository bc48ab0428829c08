// Bundled only for the benchmarks and run in a page of the development build: the data layer's
// timed work, over the program's real bridge and SQL service, handed over as `window.kelvoraBench`.
import { execute, GuardedWrite, initDatabase, setActiveStoreId, setCurrentUser, transaction } from "../../frontend/data/db";
import { connectStockLedger } from "../../frontend/stock";
import { layDownSale, plainStatements, throughAllocation, USER_ID } from "../sale_allocation/work";
import { SEED_STORE_ID } from "../seed/ids";
import { plainInserts, throughRecordWrites } from "../writes/work";
import { timedAndRolledBack } from "./rolled-back";

const WORK = { recordWrites: throughRecordWrites, plainInserts } as const;
const SALE_WORK = { allocation: throughAllocation, plainStatements } as const;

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
};

declare global {
  interface Window {
    kelvoraBench: typeof bench;
  }
}
window.kelvoraBench = bench;
