// The Data & Sync tab in the real program: the backup goes through the save dialog and the
// restore through the open dialog (both answered from a file the test writes); a restore reloads
// the window onto the restored data.
import { copyFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { afterEach, describe, expect, it } from "vitest";
import { prepareDeviceWithStoredUser } from "../lib/desktop-device";
import { sqlite3 } from "../lib/sqlite-shell";
import { DesktopSession, makeUserDirs } from "../lib/webdriver";

const ADA = { id: "u-ada", first_name: "Ada", last_name: "Obi", username: "ada", role: "admin", store_id: "store-1" };
const lockScreen = "return document.body.textContent.includes('Enter your PIN to unlock')";
const unlocked = "return document.querySelector('[data-slot=lock-overlay]') === null && document.querySelector('[data-slot=page-content]') !== null";
const clickButton = (label: string) => `const button = [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === ${JSON.stringify(label)});
  if (!button) return false; button.click(); return true;`;

describe("backup and restore from the Data & Sync tab", () => {
  let session: DesktopSession | undefined;
  afterEach(async () => {
    await session?.close();
    session = undefined;
    delete process.env.KELVORA_TEST_DIALOG_ANSWER;
  });

  it("saves a sound backup and restores a backup file, reloading onto its data", async () => {
    const dirs = makeUserDirs();
    await prepareDeviceWithStoredUser(
      dirs,
      ADA,
      `INSERT INTO stores (id, name, is_initialized) VALUES ('store-1', 'Lagos Main', 1);
       INSERT INTO users (id, first_name, last_name, username, pin, role, store_id, is_active) VALUES ('u-ada', 'Ada', 'Obi', 'ada', '1234', 'admin', 'store-1', 1);
       INSERT INTO products (id, name, store_id) VALUES ('p-kept', 'kept', 'store-1');`,
    );
    const answerFile = path.join(dirs.home, "dialog-answer");
    const backup = path.join(dirs.home, "shop backup.klv");
    writeFileSync(answerFile, backup);
    process.env.KELVORA_TEST_DIALOG_ANSWER = answerFile;
    session = await DesktopSession.start({ dirs });
    await session.waitFor(lockScreen, 20_000);
    await session.typeInto("[aria-label=PIN]", "1234");
    await session.waitFor(unlocked, 20_000);
    await session.execute("window.next.router.push('/settings/data')");
    await session.waitFor("return document.body.textContent.includes('Download Local Backup')", 20_000);

    await session.waitFor(clickButton("Download"));
    await session.waitFor("return document.body.textContent.includes('Backup saved to')", 20_000);
    expect(sqlite3(backup, "PRAGMA integrity_check; SELECT name FROM products;")).toBe("ok\nkept");

    // A copy of the backup with one more product is what the open dialog picks.
    const restored = path.join(dirs.home, "restored.klv");
    copyFileSync(backup, restored);
    sqlite3(restored, "INSERT INTO products (id, name, store_id) VALUES ('p-new', 'restored', 'store-1');");
    writeFileSync(answerFile, restored);
    // Gone once the window has reloaded.
    await session.execute("window.__beforeRestore = true");
    await session.waitFor(clickButton("Restore"));
    await session.waitFor(clickButton("Choose Backup File"));
    await session.waitFor("return document.body.textContent.includes('Database restored successfully. Restarting app...')", 20_000);
    await session.waitFor("return window.__beforeRestore === undefined && document.querySelector('[data-slot=page-content], [aria-label=PIN]') !== null", 20_000);
    const live = path.join(dirs.config, "com.brantwell.kelvora", "kelvora.db");
    expect(sqlite3(live, "SELECT name FROM products ORDER BY name;")).toBe("kept\nrestored");
  });
});
