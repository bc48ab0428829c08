// Which fonts the engine really drew an element's own text with, as chromium reports them: a
// family named in the style sheet can still fall back to a system font glyph by glyph.
import type { Page } from "playwright-core";

/**
 * The families used for the text of the first element matching `selector`, each once: the family
 * word of the font file's name ("Montserrat" for "Montserrat Thin"), marked " (system)" for a font
 * that did not come from the page.
 */
export async function drawnFamilies(page: Page, selector: string): Promise<string[]> {
  await page.evaluate(() => document.fonts.ready);
  const cdp = await page.context().newCDPSession(page);
  try {
    await cdp.send("DOM.enable");
    await cdp.send("CSS.enable");
    const { root } = await cdp.send("DOM.getDocument", { depth: -1 });
    const { nodeId } = await cdp.send("DOM.querySelector", { nodeId: root.nodeId, selector });
    const { fonts } = await cdp.send("CSS.getPlatformFontsForNode", { nodeId });
    return [...new Set(fonts.map((font) => `${font.familyName.split(" ")[0]}${font.isCustomFont ? "" : " (system)"}`))];
  } finally {
    await cdp.detach();
  }
}
