// Bundled only for the desktop tests and run inside the real program's page: the backup and
// restore of the data layer over the host's dialogs, file service and SQL service, handed to the
// test as `window.kelvoraBackup`.
import { execute, query } from "../../../frontend/data/db";
import { restoreFromFile, writeBackupFile } from "../../../frontend/data/backup/desktop";

type Outcome = { ok: true; value: unknown } | { ok: false; error: string };

const settle = (work: Promise<unknown>): Promise<Outcome> =>
  work.then(
    (value) => ({ ok: true, value }),
    (error: unknown) => ({ ok: false, error: error instanceof Error ? error.message : String(error) }),
  );

const harness = {
  backup: () => settle(writeBackupFile()),
  restore: () => settle(restoreFromFile()),
  execute: (sql: string, params: (string | number)[] = []) => settle(execute(sql, params)),
  query: (sql: string) => settle(query(sql)),
};

declare global {
  interface Window {
    kelvoraBackup: typeof harness;
  }
}
window.kelvoraBackup = harness;
