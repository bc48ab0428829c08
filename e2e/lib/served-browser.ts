// The usual set-up of a browser test file: pages served on loopback and headless chromium.
import type { Browser, BrowserContextOptions } from "playwright-core";
import { afterAll, afterEach, beforeAll } from "vitest";
import { CHROMIUM_OWN_SERVICES, launchChromium } from "./chromium";
import { startOffMachineGuard, type OffMachineGuard } from "./off-machine-guard";
import { startStaticServer, type StaticServer } from "./static-server";

export interface ServedBrowser {
  /** Base address of the served pages, without a trailing slash. */
  readonly url: string;
  readonly browser: Browser;
  /** The refusing proxy every off-loopback request of the browser goes to. */
  readonly guard: OffMachineGuard;
}

/**
 * Pages and contexts of the browser keep the build's service worker out unless a test asks for it
 * (`serviceWorkers: "allow"`): a worker would answer from its cache what a test routes or changes.
 * They also start with the first-run tour done unless asked (`firstRunTour: true`).
 */
export function asTestBrowser(browser: Browser): Browser {
  const newPage = browser.newPage.bind(browser);
  const newContext = browser.newContext.bind(browser);
  browser.newPage = async (options) => {
    const { firstRunTour, ...rest } = (options ?? {}) as TestContextOptions;
    const page = await newPage({ serviceWorkers: "block", ...rest });
    if (!firstRunTour) await page.addInitScript(TOUR_DONE_SCRIPT);
    return page;
  };
  browser.newContext = async (options) => {
    const { firstRunTour, ...rest } = (options ?? {}) as TestContextOptions;
    const context = await newContext({ serviceWorkers: "block", ...rest });
    if (!firstRunTour) await context.addInitScript(TOUR_DONE_SCRIPT);
    return context;
  };
  return browser;
}

/** `firstRunTour: true` lets the first-run tour offer itself; without it every page starts with the tour done. */
export interface TestContextOptions extends BrowserContextOptions {
  firstRunTour?: boolean;
}

// The tour's overlay takes every click for its length, so pages of other tests start with it done.
const TOUR_DONE_SCRIPT = `try { if (localStorage.getItem("kelvo_client_tour_completed") === null) localStorage.setItem("kelvo_client_tour_completed", "true"); } catch {}`;

/**
 * Serves `root` (the product's export when none is given; a test page's folder otherwise) and
 * launches chromium before the file's tests, and closes both after them. A test whose pages asked for
 * an address off this machine fails after it, naming the address. `chromiumArgs` adds switches to
 * the launch (a fake camera, say); it is called once the file's set-up has run.
 */
export function useServedBrowser(root?: () => Promise<string>, chromiumArgs: () => readonly string[] = () => []): ServedBrowser {
  let server: StaticServer | undefined;
  let browser: Browser | undefined;
  let guard: OffMachineGuard | undefined;
  beforeAll(async () => {
    server = await startStaticServer(root ? { root: await root() } : {});
    guard = await startOffMachineGuard({ ownServices: CHROMIUM_OWN_SERVICES });
    browser = asTestBrowser(await launchChromium(guard, chromiumArgs()));
  });
  afterEach(() => guard?.assertStayedOnMachine());
  afterAll(async () => {
    await browser?.close();
    await guard?.close();
    await server?.close();
  });
  const started = <T>(value: T | undefined): T => {
    if (value === undefined) throw new Error("the served browser is used before its set-up ran");
    return value;
  };
  return {
    get url() {
      return started(server).url;
    },
    get browser() {
      return started(browser);
    },
    get guard() {
      return started(guard);
    },
  };
}
