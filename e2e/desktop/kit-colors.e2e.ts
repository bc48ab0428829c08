import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { computeColors, dropOklchRules, expectedPalette, THEMES } from "../kit/colors";
import { DesktopSession } from "../lib/webdriver";

// The product page in the real window carries the same style sheet as the kit page in chromium;
// here the web view itself must resolve every variable, with and without OKLCH.
describe("theme colours in the desktop window", () => {
  let session: DesktopSession;

  beforeAll(async () => {
    session = await DesktopSession.start();
    await session.waitFor("return document.readyState === 'complete' && document.styleSheets.length > 0");
  });
  afterAll(async () => {
    await session?.close();
  });

  async function expectPalettes(notation: "hex" | "oklch") {
    for (const theme of Object.keys(THEMES)) {
      for (const mode of ["light", "dark"] as const) {
        const colors = await session.execute<Record<string, [string, string]>>(
          `return (${computeColors.toString()})(arguments[0]);`,
          { theme, mode, expected: expectedPalette(theme, mode, notation) },
        );
        for (const [name, [actual, wanted]] of Object.entries(colors)) {
          expect(actual, `${notation} ${theme} ${mode} --${name}`).toBe(wanted);
        }
      }
    }
  }

  it("resolves every variable to its OKLCH value in light, dark and each theme", async () => {
    await expectPalettes("oklch");
  });

  it("falls back to the hexadecimal values where OKLCH is not understood", async () => {
    expect(await session.execute<number>(`return (${dropOklchRules.toString()})();`)).toBeGreaterThan(0);
    await expectPalettes("hex");
  });
});
