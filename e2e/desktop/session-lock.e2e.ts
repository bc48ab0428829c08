// The signed-in session across a restart of the real program: a stored user with one recent user
// opens locked on their PIN entry, the PIN typed in the window unlocks it (a LOGIN audit row in
// kelvora.db), Ctrl+L locks it again.
import { afterEach, describe, expect, it } from "vitest";
import { prepareDeviceWithStoredUser } from "../lib/desktop-device";
import { sqlite3 } from "../lib/sqlite-shell";
import { DesktopSession, makeUserDirs } from "../lib/webdriver";

const ADA = { id: "u-ada", first_name: "Ada", last_name: "Obi", username: "ada", role: "admin", store_id: "store-1" };
const pinEntryShown = "return document.body.textContent.includes('Enter your PIN to unlock')";
const unlocked = "return document.querySelector('[data-slot=lock-overlay]') === null && document.querySelector('[data-slot=page-content]') !== null";

describe("session lock in the desktop window", () => {
  let session: DesktopSession | undefined;
  afterEach(async () => {
    await session?.close();
    session = undefined;
  });

  it("opens locked after a restart with a stored user, unlocks with the PIN and locks again on Ctrl+L", async () => {
    const dirs = makeUserDirs();
    const database = await prepareDeviceWithStoredUser(
      dirs,
      ADA,
      `INSERT INTO stores (id, name, is_initialized) VALUES ('store-1', 'Lagos Main', 1);
       INSERT INTO users (id, first_name, last_name, username, pin, role, store_id, is_active) VALUES ('u-ada', 'Ada', 'Obi', 'ada', '1234', 'admin', 'store-1', 1);`,
    );

    session = await DesktopSession.start({ dirs });
    await session.waitFor(pinEntryShown, 20_000);
    expect(await session.execute("return document.querySelector('[data-slot=page-content]')?.children.length ?? 0")).toBe(0);
    await session.typeInto("[aria-label=PIN]", "1234");
    await session.waitFor(unlocked, 20_000);
    expect(await session.execute("return location.pathname")).toBe("/dashboard");

    await session.typeInto("#main-content", "\uE009l\uE000");
    await session.waitFor(pinEntryShown);
    expect(await session.execute("return document.querySelector('[data-slot=page-content]')?.children.length ?? 0")).toBe(0);
    expect(await session.invoke("set_nav_bar_light", { isLight: false })).toEqual({ ok: true, value: null });

    // The PIN sign-in is in the program's own database file.
    await session.close();
    session = undefined;
    expect(sqlite3(database, "SELECT action, table_name, record_id FROM audit_logs WHERE action = 'LOGIN'")).toBe("LOGIN|users|u-ada");
  });
});
