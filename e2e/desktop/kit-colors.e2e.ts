import { afterEach, describe, expect, it } from "vitest";
import {
  cascadeMismatches,
  colorQuery,
  computeColors,
  dropOklchRules,
  readColorSheet,
  themesOf,
  twinMismatches,
  type ColorSheet,
} from "../kit/colors";
import { DesktopSession } from "../lib/webdriver";

// The product page in the real window carries the same style sheet as the kit page in chromium;
// here the web view itself must resolve every variable, with and without OKLCH. Each test has its
// own window, since one of them rewrites the page's style sheets.
describe("theme colours in the desktop window", () => {
  let session: DesktopSession | undefined;
  afterEach(async () => {
    await session?.close();
    session = undefined;
  });

  async function open(): Promise<DesktopSession> {
    session = await DesktopSession.start();
    await session.waitFor("return document.readyState === 'complete' && document.styleSheets.length > 0");
    return session;
  }
  const readSheet = (current: DesktopSession) => current.execute<ColorSheet>(`return (${readColorSheet.toString()})();`);

  async function expectCascade(current: DesktopSession, notation: "hex" | "oklch") {
    const sheet = await readSheet(current);
    expect(sheet.hex.length).toBeGreaterThan(0);
    const blocks = notation === "hex" ? sheet.hex : [...sheet.hex, ...sheet.oklch];
    for (const theme of themesOf(sheet)) {
      for (const mode of ["light", "dark"] as const) {
        const computed = await current.execute<Parameters<typeof cascadeMismatches>[3]>(
          `return (${computeColors.toString()})(arguments[0]);`,
          colorQuery(blocks, theme, mode),
        );
        expect(cascadeMismatches(blocks, theme, mode, computed)).toEqual([]);
      }
    }
  }

  it("reads each hexadecimal colour and its OKLCH twin alike", async () => {
    const sheet = await readSheet(await open());
    expect(sheet.oklch.length).toBeGreaterThan(0);
    expect(twinMismatches(sheet)).toEqual([]);
  });

  it("resolves every variable to its OKLCH value in light, dark and each theme", async () => {
    await expectCascade(await open(), "oklch");
  });

  it("falls back to the hexadecimal values where OKLCH is not understood", async () => {
    const current = await open();
    expect(await current.execute<number>(`return (${dropOklchRules.toString()})();`)).toBeGreaterThan(0);
    await expectCascade(current, "hex");
  });
});
