import { afterEach, describe, expect, it } from "vitest";
import { alive, singleInstanceOwner as owner, until } from "../lib/single-instance";
import { DesktopSession } from "../lib/webdriver";

describe("process restart", () => {
  let session: DesktopSession | undefined;
  let restarted: number | undefined;
  afterEach(async () => {
    await session?.close();
    if (restarted !== undefined && alive(restarted)) process.kill(restarted, "SIGTERM");
  });

  it("ends the program cleanly and starts a new copy that takes over the bus name", async () => {
    session = await DesktopSession.start();
    await session.waitFor("return document.readyState === 'complete'");
    const first = await until(owner, "the program owns its bus name");

    // Asked for after this script has answered, so the driver's reply does not race the exit.
    await session.execute("setTimeout(() => window.__KELVORA_IPC__.invoke('plugin:process|restart'), 200); return null;");
    restarted = await until(() => {
      const now = owner();
      return now !== null && now !== first ? now : null;
    }, "a new copy owns the bus name");
    await until(() => !alive(first), "the first copy has ended");

    process.kill(restarted, "SIGTERM");
    await until(() => owner() === null, "the new copy released the name on its way out");
  });
});
