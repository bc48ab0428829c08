// A bare page over the browser database, bundled only for the browser tests: it opens the
// database and hands the core's operations, the writer role and the whole-database operations to
// the test through `window.kelvora`, and records every writer change and promotion failure.
import * as backup from "../../../frontend/data/backup";
import * as db from "../../../frontend/data/db";

const events: string[] = [];
let releaseSale: () => void = () => {};
db.onWriterTabChange((isWriter) => events.push(isWriter ? "writer" : "read-only"));
db.onPromotionFailed(() => events.push("promotion-failed"));

const page = {
  db,
  backup,
  /** Runs whole-database operations from the test, which hands bytes over as plain arrays. */
  restoreBytes: (bytes: number[]) =>
    backup.restoreDatabase(Uint8Array.from(bytes)).then(
      (result) => result,
      (error: unknown) => (error as Error).message,
    ),
  events,
  /**
   * Starts a sale-like transaction that writes `n`, then waits for `releaseSale` before it writes
   * n + 1; resolves once the first write is in. Its outcome lands in `saleOutcome`.
   */
  holdSale(n: number): Promise<void> {
    let started!: () => void;
    const written = new Promise<void>((resolve) => (started = resolve));
    const released = new Promise<void>((resolve) => (releaseSale = resolve));
    page.saleOutcome = db
      .transaction(async (tx) => {
        await tx.execute("INSERT INTO probe VALUES (?)", [n]);
        started();
        await released;
        await tx.execute("INSERT INTO probe VALUES (?)", [n + 1]);
      })
      .then(
        () => "committed",
        (error: unknown) => (error as Error).message,
      );
    return written;
  },
  releaseSale: () => releaseSale(),
  saleOutcome: Promise.resolve("none"),
  /** Makes this tab's hand-over hang, as a writer frozen in the background would. */
  freezeHandoff: () => db.onBeforeWriterHandoff(() => new Promise<void>(() => {})),
  ready: db.initDatabase().then(
    () => "open",
    (error: unknown) => `failed: ${String(error)}`,
  ),
};

declare global {
  interface Window {
    kelvora: typeof page;
  }
}
window.kelvora = page;
