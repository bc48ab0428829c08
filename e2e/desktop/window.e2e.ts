import { afterEach, describe, expect, it } from "vitest";
import { singleInstanceOwner, until } from "../lib/single-instance";
import { AutomationRefused, DesktopSession, RELEASE_PROGRAM } from "../lib/webdriver";

describe("desktop program", () => {
  let session: DesktopSession | undefined;
  afterEach(async () => {
    await session?.close();
    session = undefined;
  });

  it("opens its window on the embedded start page", async () => {
    session = await DesktopSession.start();
    await session.waitFor("return document.readyState === 'complete'");
    expect(await session.url()).toBe("kelvora://localhost/index.html");
    expect(await session.title()).toBe("Kelvora - NextGen Retail & Store OS");
  });

  it("refuses to be driven in a release build", async () => {
    const starting = DesktopSession.start({ program: RELEASE_PROGRAM });
    const refused = expect(starting).rejects.toThrow(AutomationRefused);
    // The release program is up (it holds its single-instance name) while it leaves the driver out.
    await until(singleInstanceOwner, "the release program runs");
    await refused;
  });

  it("stays on the machine: a request for an outside address is refused and named when the session ends", async () => {
    const current = await DesktopSession.start();
    await current.waitFor("return document.readyState === 'complete'");
    const outcome = await current.executeAsync<string>(
      `const done = arguments[arguments.length - 1];
       fetch("https://example.com/ping").then((res) => done("answered " + res.status), () => done("refused"));`,
    );
    expect(outcome).toBe("refused");
    await expect(current.close()).rejects.toThrow(/leave the machine.*CONNECT example\.com:443/);
  });
});
