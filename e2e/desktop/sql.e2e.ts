import path from "node:path";
import { afterEach, describe, expect, it } from "vitest";
import { sqlite3 } from "../lib/sqlite-shell";
import { DesktopSession, makeUserDirs } from "../lib/webdriver";

type Outcome = { ok: true; value: unknown } | { ok: false; error: unknown };

// Runs SQL service commands from the page in order, as the database core sends them; each answer
// is the page's own JSON text of the value, so key order and number forms are what the page sees.
function runInPage(session: DesktopSession, calls: Array<[string, object]>): Promise<Array<{ ok: boolean; text: string }>> {
  return session.executeAsync(
    `const [calls, done] = [arguments[0], arguments[arguments.length - 1]];
     (async () => {
       const answers = [];
       for (const [command, args] of calls) {
         try { answers.push({ ok: true, text: JSON.stringify(await window.__KELVORA_IPC__.invoke(command, args)) }); }
         catch (error) { answers.push({ ok: false, text: typeof error === "string" ? error : "not a string: " + String(error) }); }
       }
       return answers;
     })().then(done);`,
    calls,
  );
}

describe("SQL service from the desktop window", () => {
  let session: DesktopSession | undefined;
  afterEach(async () => {
    await session?.close();
    session = undefined;
  });

  it("writes in a transaction, reads values back by storage class, and leaves a sound kelvora.db", async () => {
    const dirs = makeUserDirs();
    session = await DesktopSession.start({ dirs });
    await session.waitForFrameStart();
    const db = "sqlite:kelvora.db";
    const exec = (query: string, values: unknown[] = []): [string, object] => ["plugin:sql|execute", { db, query, values }];
    const select = (query: string, values: unknown[] = []): [string, object] => ["plugin:sql|select", { db, query, values }];

    const answers = await runInPage(session, [
      ["plugin:sql|load", { db }],
      exec("CREATE TABLE value_probe (id TEXT PRIMARY KEY, transaction_number TEXT UNIQUE, total REAL, items INTEGER, note TEXT, paid INTEGER, raw BLOB)"),
      exec("BEGIN"),
      exec("INSERT INTO value_probe (id, transaction_number, total, items, note, paid) VALUES (?, ?, ?, ?, ?, ?)", ["s1", "TXN-1", 3, 2, 42, true]),
      exec("INSERT INTO value_probe (id, transaction_number, total, items, raw) VALUES (?, ?, ?, ?, x'0102ff')", ["s2", "TXN-2", 12.5, 9007199254740993]),
      exec("COMMIT"),
      exec("BEGIN"),
      exec("INSERT INTO value_probe (id, transaction_number) VALUES (?, ?)", ["s3", "TXN-3"]),
      exec("ROLLBACK"),
      exec("INSERT INTO value_probe (id, transaction_number) VALUES (?, ?)", ["s9", "TXN-1"]),
      select("SELECT id, total, items, note, paid, raw FROM value_probe ORDER BY id"),
    ]);
    const failed = answers.filter((answer) => !answer.ok);
    expect(failed).toEqual([
      { ok: false, text: "error returned from database: (code: 2067) UNIQUE constraint failed: value_probe.transaction_number" },
    ]);
    expect(answers[0]).toEqual({ ok: true, text: JSON.stringify(db) });
    expect(answers[3]).toEqual({ ok: true, text: "[1,1]" });
    expect(answers.at(-1)).toEqual({
      ok: true,
      text:
        '[{"id":"s1","total":3,"items":2,"note":"42.0","paid":"true","raw":null},' +
        '{"id":"s2","total":12.5,"items":9007199254740992,"note":null,"paid":null,"raw":[1,2,255]}]',
    });

    await session.close();
    session = undefined;
    const file = path.join(dirs.config, "com.brantwell.kelvora", "kelvora.db");
    const shell = (sql: string) => sqlite3(file, sql);
    expect(shell("PRAGMA integrity_check")).toBe("ok");
    expect(shell("PRAGMA journal_mode")).toBe("wal");
    expect(shell("SELECT id || ':' || typeof(total) || ':' || note FROM value_probe WHERE id = 's1'")).toBe("s1:real:42.0");
  });

  it("runs statements sent without waiting in the order they were sent, past a full queue", async () => {
    session = await DesktopSession.start();
    await session.waitForFrameStart();
    const order = await session.executeAsync<number[]>(
      `const done = arguments[arguments.length - 1];
       const db = "sqlite:kelvora.db";
       const invoke = (command, args) => window.__KELVORA_IPC__.invoke(command, args);
       (async () => {
         await invoke("plugin:sql|execute", { db, query: "CREATE TABLE order_probe (n INTEGER)", values: [] });
         const sent = [];
         for (let n = 0; n < 300; n++) sent.push(invoke("plugin:sql|execute", { db, query: "INSERT INTO order_probe VALUES (?)", values: [n] }));
         await Promise.all(sent);
         const rows = await invoke("plugin:sql|select", { db, query: "SELECT n FROM order_probe ORDER BY rowid", values: [] });
         return rows.map((row) => row.n);
       })().then(done, (error) => done(String(error)));`,
    );
    expect(order).toEqual(Array.from({ length: 300 }, (_, n) => n));
  });
});
