import { existsSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { bundlePageScript } from "../lib/test-page";
import { sqlite3 } from "../lib/sqlite-shell";
import { DesktopSession, makeUserDirs } from "../lib/webdriver";

type Outcome = { ok: true; value: unknown } | { ok: false; error: string };
/** A statement's outcome as it crosses WebDriver: no value comes back as null. */
const WRITTEN = { ok: true, value: null };

const bundleHarness = () => bundlePageScript(path.join(import.meta.dirname, "backup-harness/backup-harness.ts"));


// Backup and restore in the real program: its native dialogs answer from a file the test writes.
describe("backup and restore in the desktop program", () => {
  const dirs = makeUserDirs();
  const answerFile = path.join(dirs.home, "dialog-answer");
  const liveFile = path.join(dirs.config, "com.brantwell.kelvora", "kelvora.db");
  let session: DesktopSession;

  const call = (operation: "backup" | "restore") =>
    session.executeAsync<Outcome>(
      `const done = arguments[arguments.length - 1]; window.kelvoraBackup[arguments[0]]().then(done);`,
      operation,
    );
  const sql = (kind: "execute" | "query", text: string) =>
    session.executeAsync<Outcome>(
      `const done = arguments[arguments.length - 1]; window.kelvoraBackup[arguments[0]](arguments[1]).then(done);`,
      kind,
      text,
    );
  const answerDialog = (answer: string) => writeFileSync(answerFile, answer);

  beforeAll(async () => {
    const harness = await bundleHarness();
    writeFileSync(answerFile, "");
    process.env.KELVORA_TEST_DIALOG_ANSWER = answerFile;
    session = await DesktopSession.start({ dirs });
    await session.waitForFrameStart();
    await session.execute(harness);
  });
  afterAll(async () => {
    await session?.close();
  });

  it("writes a backup, refuses bad targets and files, and restores with a safety copy", async () => {
    for (const [id, name] of [["p1", "amoxicillin"], ["p2", "zinc"]]) {
      expect(await sql("execute", `INSERT INTO products (id, name) VALUES ('${id}', '${name}')`)).toEqual(WRITTEN);
    }

    const backup = path.join(dirs.home, "owner's backup.klv");
    answerDialog(backup);
    expect(await call("backup")).toEqual({ ok: true, value: { success: true, path: backup } });
    expect(sqlite3(backup, "PRAGMA integrity_check; SELECT count(*) FROM products;")).toBe("ok\n2");

    // An existing non-empty file is left alone, with SQLite's own message.
    const notes = path.join(dirs.home, "notes.db");
    writeFileSync(notes, "opening float: 5000\n");
    answerDialog(notes);
    const refused = await call("backup");
    expect(refused.ok).toBe(false);
    expect(!refused.ok && refused.error).toMatch(/file is not a database/);
    expect(readFileSync(notes, "utf8")).toBe("opening float: 5000\n");

    // A file that is not SQLite changes nothing, not even the safety copy.
    answerDialog(notes);
    expect(await call("restore")).toEqual({ ok: false, error: "This file doesn't look like a valid SQLite database." });
    expect(existsSync(liveFile + ".pre-restore-backup")).toBe(false);
    expect(existsSync(liveFile + ".restore-incoming")).toBe(false);

    // Committed after the backup: the restore drops it, the safety copy keeps it.
    expect(await sql("execute", "INSERT INTO products (id, name) VALUES ('p3', 'vitamin c')")).toEqual(WRITTEN);
    answerDialog(backup);
    expect(await call("restore")).toEqual({ ok: true, value: { success: true } });
    expect(sqlite3(liveFile + ".pre-restore-backup", "SELECT count(*) FROM products;")).toBe("3");
    expect(existsSync(liveFile + ".restore-incoming")).toBe(false); // the staged copy became the database

    // The program goes on: the next statements open the restored database.
    expect(await sql("query", "SELECT name FROM products ORDER BY name")).toEqual({
      ok: true,
      value: [{ name: "amoxicillin" }, { name: "zinc" }],
    });
    expect(await sql("execute", "INSERT INTO products (id, name) VALUES ('p4', 'ors')")).toEqual(WRITTEN);
    expect(await sql("query", "SELECT count(*) AS n FROM products")).toEqual({ ok: true, value: [{ n: 3 }] });
  });
});
