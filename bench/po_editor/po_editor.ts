/**
 * The order editor's edit page (/procurement/edit?id=) in chromium on the browser build, signed in
 * as the store's admin, over 20,000 offered products: a pending immediate purchase of 200 lines
 * beside one of a single line. Timed in the page, from the key event to the frame painted after the
 * change shows:
 * - a key in one line's quantity (a digit, then Backspace, in turn) to the new estimated total;
 * - a key in the item picker, typing a product's name, to its results.
 * Medians of several keys each. Aim: the 200-line figures within 2x of the 1-line ones, and under
 * 50 ms (quantity) and 100 ms (picker).
 */
import type { Page } from "playwright-core";
import { CHROMIUM_OWN_SERVICES, launchChromium } from "../../e2e/lib/chromium";
import { startOffMachineGuard } from "../../e2e/lib/off-machine-guard";
import { asTestBrowser, type ServedBrowser } from "../../e2e/lib/served-browser";
import { deviceImage, deviceUser, openSignedIn } from "../../e2e/lib/signed-in-device";
import { startStaticServer } from "../../e2e/lib/static-server";
import { formatCurrency } from "../../frontend/foundation/format/currency";
import { loadAverageLine } from "../lib/load";
import { median } from "../lib/timing";
import { cartonCost, LINE_CARTONS, LONG_ORDER, OFFERED_PRODUCTS, orderProducts, productName, seedCatalog, SHORT_ORDER } from "./catalog";

const AIM = { quantityMs: 50, pickerMs: 100, ratio: 2 };
/** Keys timed per figure, after the unmeasured ones that warm the page up. */
const QUANTITY_KEYS = 21;
const PICKER_WORDS = 4;
const WARM_UP_KEYS = 4;
/** A key whose change never shows is a fault, not a slow figure. */
const SHOWN_WITHIN_MS = 15_000;
const TOTAL = "[data-slot=po-estimated-total]";
const PICKER_LABEL = "Search item by name, SKU or barcode";
const ADMIN = deviceUser("admin");

interface Figures {
  quantityMs: number;
  pickerMs: number;
  pickerKeys: number;
}

type Watch = { kind: "total"; expected: string } | { kind: "picker"; typed: string };

/**
 * Arms the page for the next key: the key event's time, then, once what the key should change
 * shows, the frame after it is painted (requestAnimationFrame, then a task after that frame).
 * `window.__keyToPaint` settles with the milliseconds between them. Kept as page source, since the
 * bundler's helpers do not exist in the page.
 */
const ARM_KEY_TO_PAINT = `({ watch, total, within }) => {
  const shown = () => {
    if (watch.kind === "total") return document.querySelector(total)?.textContent === watch.expected;
    const options = document.querySelectorAll("[role=listbox] [role=option]");
    // The picker's first entry echoes the text its results were found for.
    return options.length > 1 && (options[0].textContent ?? "").includes("\u201c" + watch.typed + "\u201d");
  };
  window.__keyToPaint = new Promise((resolve, reject) => {
    let keyAt = Number.NaN;
    const observer = new MutationObserver(() => {
      if (Number.isNaN(keyAt) || !shown()) return;
      observer.disconnect();
      clearTimeout(timer);
      requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - keyAt), 0));
    });
    const timer = setTimeout(() => {
      observer.disconnect();
      reject(new Error("nothing showed " + JSON.stringify(watch) + " within " + within + " ms of the key"));
    }, within);
    addEventListener("keydown", () => (keyAt = performance.now()), { capture: true, once: true });
    observer.observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });
  });
}`;

function armKeyToPaint(page: Page, watch: Watch): Promise<void> {
  return page.evaluate(`(${ARM_KEY_TO_PAINT})(${JSON.stringify({ watch, total: TOTAL, within: SHOWN_WITHIN_MS })})`);
}

const keyToPaint = (page: Page) => page.evaluate("window.__keyToPaint") as Promise<number>;

/**
 * Types in the quantity of the order's middle line, a digit then Backspace in turn, each to the new
 * total painted. The picker's list must be closed: open, it lies over the first lines, and a click
 * meant for the only line of a 1-line order would wait on it for ever.
 */
async function quantityToTotal(page: Page, products: readonly number[]): Promise<number[]> {
  const middle = products[Math.floor(products.length / 2)];
  // Found by attribute: the label and role engines walk the whole page before every key.
  const input = page.locator(`input[aria-label="Quantity of ${productName(middle)}"]`);
  await input.click();
  await input.evaluate((element: HTMLInputElement) => element.setSelectionRange(element.value.length, element.value.length));
  const others = products.reduce((sum, index) => sum + (index === middle ? 0 : LINE_CARTONS * cartonCost(index)), 0);
  const times: number[] = [];
  for (let key = 0; key < WARM_UP_KEYS + QUANTITY_KEYS; key++) {
    const typing = key % 2 === 0;
    const cartons = typing ? LINE_CARTONS * 10 + 7 : LINE_CARTONS;
    await armKeyToPaint(page, { kind: "total", expected: formatCurrency(others + cartons * cartonCost(middle)) });
    await input.press(typing ? "7" : "Backspace");
    const ms = await keyToPaint(page);
    if (key >= WARM_UP_KEYS) times.push(ms);
  }
  return times;
}

/** Types products' names into the item picker, each key to its results painted, clearing it between names. */
async function pickerToResults(page: Page): Promise<number[]> {
  const picker = page.locator(`[role=combobox][aria-label="${PICKER_LABEL}"]`);
  await picker.click();
  await page.locator("[role=listbox] [role=option]").nth(1).waitFor();
  const times: number[] = [];
  let keys = 0;
  for (let word = 0; word <= PICKER_WORDS; word++) {
    // Part of a name, as a buyer types it: a few letters of the product, then its strength.
    const [name, strength] = productName(word * 1234 + 7).split(" ");
    const text = `${name.slice(0, 4)} ${strength}`;
    for (let length = 1; length <= text.length; length++) {
      const typed = text.slice(0, length);
      if (typed.endsWith(" ")) {
        await picker.press(" ");
        continue;
      }
      await armKeyToPaint(page, { kind: "picker", typed });
      await picker.press(typed.at(-1) ?? "");
      const ms = await keyToPaint(page);
      if (keys++ >= WARM_UP_KEYS) times.push(ms);
    }
    await picker.press("Control+A");
    await picker.press("Backspace");
    await page.getByRole("option", { name: "Create New Product" }).waitFor();
  }
  await picker.press("Escape");
  await page.getByRole("listbox").waitFor({ state: "detached" });
  return times;
}

async function measure(served: ServedBrowser, database: number[], order: { id: string; lines: number }): Promise<Figures> {
  const { page, errors } = await openSignedIn(served, `/procurement/edit?id=${order.id}`, { user: ADMIN, database, viewport: { width: 1280, height: 900 } });
  try {
    await page.getByRole("heading", { name: "Edit Purchase Order", level: 2 }).waitFor({ timeout: 120_000 });
    const products = orderProducts(order.lines);
    await page.locator("[data-slot=po-line]").nth(order.lines - 1).waitFor({ timeout: 60_000 });
    const quantity = await quantityToTotal(page, products);
    const picker = await pickerToResults(page);
    if (errors.length > 0) throw new Error(`the page failed: ${errors.join("; ")}`);
    return { quantityMs: median(quantity), pickerMs: median(picker), pickerKeys: picker.length };
  } finally {
    await page.context().close();
  }
}

const database = deviceImage({ users: [ADMIN], seed: seedCatalog });
const server = await startStaticServer();
const guard = await startOffMachineGuard({ ownServices: CHROMIUM_OWN_SERVICES });
const browser = asTestBrowser(await launchChromium(guard));
try {
  const served: ServedBrowser = { url: server.url, browser, guard };
  const short = await measure(served, database, SHORT_ORDER);
  const long = await measure(served, database, LONG_ORDER);
  guard.assertStayedOnMachine();

  const verdict = (ok: boolean) => (ok ? "ok" : "MISSED");
  const row = (label: string, longMs: number, shortMs: number, aimMs: number) => {
    const ratio = longMs / shortMs;
    console.log(
      `  ${label}: ${LONG_ORDER.lines} lines ${longMs.toFixed(1)} ms (aim under ${aimMs} ms) ${verdict(longMs < aimMs)}   ${SHORT_ORDER.lines} line ${shortMs.toFixed(1)} ms   ratio ${ratio.toFixed(2)} (aim at most ${AIM.ratio}) ${verdict(ratio <= AIM.ratio)}`,
    );
  };
  console.log(`order editor's edit page in chromium, ${OFFERED_PRODUCTS.toLocaleString("en")} offered products, medians of ${QUANTITY_KEYS} quantity keys and ${long.pickerKeys} picker keys`);
  row("quantity key to the new total painted", long.quantityMs, short.quantityMs, AIM.quantityMs);
  row("picker key to its results painted", long.pickerMs, short.pickerMs, AIM.pickerMs);
  console.log(`  ${loadAverageLine()}`);
  console.log(`po_editor: ${long.quantityMs.toFixed(1)} ms`);
} finally {
  await browser.close();
  await guard.close();
  await server.close();
}
