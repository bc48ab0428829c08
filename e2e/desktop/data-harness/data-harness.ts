// Bundled only for the desktop tests and run inside the real program's page: the data layer's
// pipelined transaction and its restore with statements issued in the middle of the swap, over the
// host's SQL service, dialogs and file service, handed to the test as `window.kelvoraData`.
import { restoreFromFile, writeBackupFile } from "../../../frontend/data/backup/desktop";
import { execute, initDatabase, query } from "../../../frontend/data/db";
import { runPipelinedProbes, type ProbeFailure } from "../../../frontend/data/testing/pipelined-probes";

type Outcome = { ok: true; value: unknown } | { ok: false; error: string };

const settle = (work: Promise<unknown>): Promise<Outcome> =>
  work.then(
    (value) => ({ ok: true, value }),
    (error: unknown) => ({ ok: false, error: error instanceof Error ? error.message : String(error) }),
  );

/**
 * Restores the file the dialog answers; right after the restore has closed the database, a read,
 * a write and an open are issued, as a background step or a toast's follow-up would.
 */
async function restoreWhileBusy(): Promise<{ restore: Outcome; during: Outcome[] }> {
  const handle = await initDatabase();
  if (handle.engine !== "host") throw new Error("not the desktop program's database");
  const { database } = handle;
  const close = database.close.bind(database);
  let during: Promise<Outcome>[] = [];
  database.close = async () => {
    const closed = await close();
    during = [
      settle(query("SELECT name FROM products ORDER BY name")),
      settle(execute("INSERT INTO products (id, name) VALUES ('p-during', 'written during the restore')")),
      settle(initDatabase().then(() => "open")),
    ];
    return closed;
  };
  const restore = await settle(restoreFromFile());
  return { restore, during: await Promise.all(during) };
}

const harness = {
  backup: () => settle(writeBackupFile()),
  execute: (sql: string) => settle(execute(sql)),
  query: (sql: string) => settle(query(sql)),
  pipeline: (failure: ProbeFailure) => runPipelinedProbes(failure),
  restoreWhileBusy,
};

declare global {
  interface Window {
    kelvoraData: typeof harness;
  }
}
window.kelvoraData = harness;
