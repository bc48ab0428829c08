// The first run of the real program restored from a backup file: the setup's "Restore from Backup"
// picks the file through the host's open dialog and the window comes back on the sign-in page with
// the restored staff.
import { writeFileSync } from "node:fs";
import path from "node:path";
import Database from "better-sqlite3";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { SCHEMA_SQL } from "../../frontend/data/schema";
import { sqlite3 } from "../lib/sqlite-shell";
import { DesktopSession, makeUserDirs } from "../lib/webdriver";

describe("first-run restore in the desktop program", () => {
  const dirs = makeUserDirs();
  const answerFile = path.join(dirs.home, "dialog-answer");
  const backup = path.join(dirs.home, "shop backup.klv");
  let session: DesktopSession | undefined;

  beforeAll(() => {
    const db = new Database(backup);
    db.exec(SCHEMA_SQL);
    db.prepare("INSERT INTO stores (id, name, is_initialized) VALUES ('store-1', 'Lagos Main', 1)").run();
    db.prepare("INSERT INTO users (id, first_name, username, pin, role, store_id, is_active) VALUES ('u-ada', 'Ada', 'ada', '1234', 'admin', 'store-1', 1)").run();
    db.close();
    writeFileSync(answerFile, backup);
    process.env.KELVORA_TEST_DIALOG_ANSWER = answerFile;
  });
  afterAll(async () => {
    await session?.close();
    delete process.env.KELVORA_TEST_DIALOG_ANSWER;
  });

  it("restores through the host's dialog and lands on the sign-in page with the restored staff", async () => {
    session = await DesktopSession.start({ dirs });
    await session.waitForFrameStart();
    const start = new URL(await session.url());
    await session.navigate(new URL("/login?tab=setup&step=backup", start).href);
    await session.waitFor("return document.body.textContent.includes('Click to select backup file')", 20_000);
    await session.execute(
      "[...document.querySelectorAll('[role=button]')].find((element) => element.textContent.includes('Click to select backup file')).click()",
    );
    await session.waitFor(
      "return location.pathname.replace(/\\/$/, '') === '/login' && location.search === '' && [...document.querySelectorAll('h1')].some((h) => h.textContent === 'Sign In')",
      30_000,
    );
    // The device is not linked, so the sign-in page says once that the cloud link did not come back.
    await session.waitFor("return document.body.textContent.includes(\"Your data is back, but this device isn't linked to cloud sync yet.\")");
    const live = path.join(dirs.config, "com.brantwell.kelvora", "kelvora.db");
    expect(sqlite3(live, "SELECT username FROM users")).toBe("ada");
  });
});
