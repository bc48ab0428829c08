// The System tab of the settings area in the real program's window: no browser installation help
// and no download links, and the environment named as the desktop program.
import { afterEach, describe, expect, it } from "vitest";
import { prepareDeviceWithStoredUser } from "../lib/desktop-device";
import { DesktopSession, makeUserDirs } from "../lib/webdriver";

const ADA = { id: "u-ada", first_name: "Ada", last_name: "Obi", username: "ada", role: "admin", store_id: "store-1" };
const unlocked = "return document.querySelector('[data-slot=lock-overlay]') === null && document.querySelector('[data-slot=page-content]') !== null";

describe("settings in the desktop window", () => {
  let session: DesktopSession | undefined;
  afterEach(async () => {
    await session?.close();
    session = undefined;
  });

  it("shows the System tab without installation help or downloads, naming the desktop program", async () => {
    const dirs = makeUserDirs();
    await prepareDeviceWithStoredUser(
      dirs,
      ADA,
      `INSERT INTO stores (id, name, is_initialized) VALUES ('store-1', 'Lagos Main', 1);
       INSERT INTO users (id, first_name, last_name, username, pin, role, store_id, is_active) VALUES ('u-ada', 'Ada', 'Obi', 'ada', '1234', 'admin', 'store-1', 1);`,
    );

    session = await DesktopSession.start({ dirs });
    await session.waitFor("return document.body.textContent.includes('Enter your PIN to unlock')", 20_000);
    await session.typeInto("[aria-label=PIN]", "1234");
    await session.waitFor(unlocked, 20_000);
    await session.execute("window.next.router.push('/settings/system')");
    await session.waitFor("return document.querySelector('[data-slot=system-rows]') !== null", 20_000);
    const shown = (await session.execute("return document.querySelector('[data-slot=settings-content]').innerText")) as string;
    expect(shown).toMatch(/Environment\s+Kelvora Desktop/);
    expect(shown).not.toContain("Install on iPhone/iPad");
    expect(shown).not.toContain("Install App");
    expect(shown).not.toContain("on Other Devices");
    expect(await session.execute("return document.querySelectorAll('[data-slot=download-links]').length")).toBe(0);
  });
});
