import path from "node:path";
import { afterEach, describe, expect, it } from "vitest";
import { sqlite3 } from "../lib/sqlite-shell";
import { DesktopSession, makeUserDirs } from "../lib/webdriver";

const IDENTIFIER = "com.brantwell.kelvora";

const sqlite = (file: string, sql: string): string[] => sqlite3(file, sql).split("\n");

describe("local database of the desktop program", () => {
  let session: DesktopSession | undefined;
  afterEach(async () => {
    await session?.close();
    session = undefined;
  });

  it("creates kelvora.db in the configuration directory, in WAL mode, with the full schema", async () => {
    const dirs = makeUserDirs();
    session = await DesktopSession.start({ dirs });
    await session.waitFor("return typeof window.diagnoseLegacySchema === 'function'");
    const diagnosis = await session.executeAsync<{ clean?: boolean; error?: string }>(
      "const done = arguments[arguments.length - 1];" +
        "window.diagnoseLegacySchema().then((d) => done(d), (e) => done({ error: String(e) }));",
    );
    expect(diagnosis).toMatchObject({ clean: true });
    await session.close();
    session = undefined;

    const file = path.join(dirs.config, IDENTIFIER, "kelvora.db");
    expect(sqlite(file, "PRAGMA journal_mode")).toEqual(["wal"]);
    expect(sqlite(file, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'")).toEqual(["40"]);
    expect(sqlite(file, "PRAGMA integrity_check")).toEqual(["ok"]);
  });

  it("is opened by the frame itself at start, with no database error on the page", async () => {
    const dirs = makeUserDirs();
    session = await DesktopSession.start({ dirs });
    await session.waitForFrameStart();
    expect(await session.execute("return document.body.innerText.includes('Database Error')")).toBe(false);
    await session.close();
    session = undefined;

    const file = path.join(dirs.config, IDENTIFIER, "kelvora.db");
    expect(sqlite(file, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'")).toEqual(["40"]);
  });
});
