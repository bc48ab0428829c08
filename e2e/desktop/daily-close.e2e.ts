// The daily close in the real program: its PDF lands in the user's Downloads, and its local backup
// goes through the save dialog (answered from a file the test writes) as a sound database.
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { format } from "date-fns";
import { afterEach, describe, expect, it } from "vitest";
import { prepareDeviceWithStoredUser } from "../lib/desktop-device";
import { sqlite3 } from "../lib/sqlite-shell";
import { DesktopSession, makeUserDirs } from "../lib/webdriver";

const ADA = { id: "u-ada", first_name: "Ada", last_name: "Obi", username: "ada", role: "manager", store_id: "store-1" };
const unlocked = "return document.querySelector('[data-slot=lock-overlay]') === null && document.querySelector('[data-slot=page-content]') !== null";

describe("the daily close in the desktop window", () => {
  let session: DesktopSession | undefined;
  afterEach(async () => {
    await session?.close();
    session = undefined;
    delete process.env.KELVORA_TEST_DIALOG_ANSWER;
  });

  it("saves the day's PDF into Downloads and a sound backup through the save dialog", async () => {
    const dirs = makeUserDirs();
    const now = new Date().toISOString();
    await prepareDeviceWithStoredUser(
      dirs,
      ADA,
      `INSERT INTO stores (id, name, is_initialized) VALUES ('store-1', 'Lagos Main', 1);
       INSERT INTO users (id, first_name, last_name, username, pin, role, store_id, is_active) VALUES ('u-ada', 'Ada', 'Obi', 'ada', '1234', 'manager', 'store-1', 1);
       INSERT INTO sales (id, transaction_number, user_id, subtotal, total_amount, amount_paid, payment_method, payment_status, transaction_date, created_at, store_id, _deleted)
         VALUES ('s-1', 'TXN-1', 'u-ada', 2500, 2500, 2500, 'cash', 'completed', '${now}', '${now}', 'store-1', 0);`,
    );
    const answerFile = path.join(dirs.home, "dialog-answer");
    const backup = path.join(dirs.home, "end of day.klv");
    writeFileSync(answerFile, backup);
    process.env.KELVORA_TEST_DIALOG_ANSWER = answerFile;
    session = await DesktopSession.start({ dirs });
    await session.waitFor("return document.body.textContent.includes('Enter your PIN to unlock')", 20_000);
    await session.typeInto("[aria-label=PIN]", "1234");
    await session.waitFor(unlocked, 20_000);
    await session.execute("window.next.router.push('/reports?tab=daily_close')");
    await session.waitFor("return document.querySelector('[data-slot=daily-close]')?.textContent.includes('Cash Expected') === true", 20_000);
    await session.waitFor("return [...document.querySelectorAll('[data-slot=metric-card-value]')].some((value) => value.textContent.includes('2,500'))", 20_000);
    // The menu opens from the keyboard, as it would for a user tabbing to it.
    await session.waitFor(`const trigger = [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Export');
      if (!trigger) return false; trigger.focus(); trigger.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true })); return true;`);
    await session.waitFor(`const item = [...document.querySelectorAll('[role=menuitem]')].find((i) => i.textContent.trim() === 'Export PDF');
      if (!item) return false; item.click(); return true;`);

    const saved = path.join(dirs.home, "Downloads", `DailyClose_${format(new Date(), "yyyy-MM-dd")}.pdf`);
    const deadline = Date.now() + 15_000;
    while (!existsSync(saved) && Date.now() < deadline) await new Promise((resolve) => setTimeout(resolve, 100));
    expect(readFileSync(saved).subarray(0, 5).toString()).toBe("%PDF-");
    const text = execFileSync("pdftotext", [saved, "-"], { encoding: "utf8" });
    expect(text).toContain("Daily Close Report");
    expect(text).toContain("NGN 2,500");

    await session.waitFor(`const button = [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Download Local Backup');
      if (!button) return false; button.click(); return true;`);
    await session.waitFor("return document.body.textContent.includes('Backup saved to')", 20_000);
    expect(sqlite3(backup, "PRAGMA integrity_check; SELECT total_amount FROM sales;")).toBe("ok\n2500.0");
  });
});
