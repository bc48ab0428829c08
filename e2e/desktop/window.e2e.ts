import { afterEach, describe, expect, it } from "vitest";
import { DesktopSession, RELEASE_PROGRAM } from "../lib/webdriver";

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
    await expect(DesktopSession.start({ program: RELEASE_PROGRAM })).rejects.toThrow();
  });
});
