/**
 * Backup and restore of a large database through the real desktop program: the page's own backup
 * and restore (the data layer, over the host's dialogs, file service and SQL service) on a
 * database of 200 MB. Aims: the restore under 10 s, and the host's peak memory during it under
 * three times the file's size. Run through bench/restore/run, which provides a display.
 */
import { readFileSync, statSync, writeFileSync } from "node:fs";
import path from "node:path";
import { performance } from "node:perf_hooks";
import Database from "better-sqlite3";
import { singleInstanceOwner, until } from "../../e2e/lib/single-instance";
import { bundlePageScript } from "../../e2e/lib/test-page";
import { DesktopSession, makeUserDirs } from "../../e2e/lib/webdriver";

const TARGET_MB = Number(process.argv[2] ?? 200);
const ROW_BYTES = 4000;
const AIM_RESTORE_S = 10;
const AIM_MEMORY_FACTOR = 3;

type Outcome = { ok: true; value: unknown } | { ok: false; error: string };

const dirs = makeUserDirs();
const liveFile = path.join(dirs.config, "com.brantwell.kelvora", "kelvora.db");
const answerFile = path.join(dirs.home, "dialog-answer");
writeFileSync(answerFile, "");
process.env.KELVORA_TEST_DIALOG_ANSWER = answerFile;

async function openProgram(): Promise<DesktopSession> {
  const session = await DesktopSession.start({ dirs });
  await session.waitFor("return document.readyState === 'complete'");
  // The frame opens kelvora.db itself; its last start step leaves this marker once it is done.
  await session.waitFor("return localStorage.getItem('kelvo_orphan_requeue_v1') !== null", 120_000);
  return session;
}

/** Peak resident memory of a process in bytes, and resetting it so the next phase is measured alone. */
const peakMemory = (pid: number) => Number(/VmHWM:\s+(\d+) kB/.exec(readFileSync(`/proc/${pid}/status`, "utf8"))![1]) * 1024;
const resetPeakMemory = (pid: number) => writeFileSync(`/proc/${pid}/clear_refs`, "5");

async function timed(session: DesktopSession, operation: "backup" | "restore"): Promise<number> {
  const start = performance.now();
  const outcome = await session.executeAsync<Outcome>(
    `const done = arguments[arguments.length - 1]; window.kelvoraBackup[arguments[0]]().then(done);`,
    operation,
  );
  if (!outcome.ok) throw new Error(`${operation} failed: ${outcome.error}`);
  return (performance.now() - start) / 1000;
}

async function main(): Promise<void> {
  // The program lays out the schema; the filler then brings the file to size.
  await (await openProgram()).close();
  const db = new Database(liveFile);
  db.exec("CREATE TABLE IF NOT EXISTS bench_filler (id INTEGER PRIMARY KEY, payload BLOB)");
  const rows = Math.ceil((TARGET_MB * 1024 * 1024) / ROW_BYTES);
  db.transaction(() => {
    const insert = db.prepare("INSERT INTO bench_filler (payload) VALUES (randomblob(?))");
    for (let i = 0; i < rows; i++) insert.run(ROW_BYTES);
  })();
  db.pragma("wal_checkpoint(TRUNCATE)");
  db.close();

  const session = await openProgram();
  try {
    await session.execute(await bundlePageScript(path.resolve(import.meta.dirname, "../../e2e/desktop/backup-harness/backup-harness.ts")));
    const pid = await until(singleInstanceOwner, "the program owns its bus name");

    const backupFile = path.join(dirs.home, "large.klv");
    writeFileSync(answerFile, backupFile);
    const backupSeconds = await timed(session, "backup");
    const size = statSync(backupFile).size;

    resetPeakMemory(pid);
    writeFileSync(answerFile, backupFile);
    const restoreSeconds = await timed(session, "restore");
    const peak = peakMemory(pid);
    if (statSync(liveFile).size !== size) throw new Error("the restored file differs in size from the backup");

    const mb = (bytes: number) => (bytes / 1024 / 1024).toFixed(0);
    console.log(`database file                  ${mb(size).padStart(8)} MB`);
    console.log(`backup (VACUUM INTO)           ${backupSeconds.toFixed(2).padStart(8)} s`);
    console.log(`restore                        ${restoreSeconds.toFixed(2).padStart(8)} s     aim < ${AIM_RESTORE_S} s`);
    console.log(
      `host peak memory in restore    ${mb(peak).padStart(8)} MB    aim < ${mb(AIM_MEMORY_FACTOR * size)} MB (${AIM_MEMORY_FACTOR}x the file), ${(peak / size).toFixed(2)}x`,
    );
    console.log(`restore: ${restoreSeconds.toFixed(2)} s`);
  } finally {
    await session.close();
  }
}

main().catch((error: unknown) => {
  console.error(error);
  process.exit(1);
});
