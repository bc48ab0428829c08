// The usual set-up of a browser test file: pages served on loopback and headless chromium.
import type { Browser } from "playwright-core";
import { afterAll, beforeAll } from "vitest";
import { launchChromium } from "./chromium";
import { startStaticServer, type StaticServer } from "./static-server";

export interface ServedBrowser {
  /** Base address of the served pages, without a trailing slash. */
  readonly url: string;
  readonly browser: Browser;
}

/**
 * Serves `root` (the product's export when none is given; a test page's folder otherwise) and
 * launches chromium before the file's tests, and closes both after them.
 */
export function useServedBrowser(root?: () => Promise<string>): ServedBrowser {
  let server: StaticServer | undefined;
  let browser: Browser | undefined;
  beforeAll(async () => {
    server = await startStaticServer(root ? { root: await root() } : {});
    browser = await launchChromium();
  });
  afterAll(async () => {
    await browser?.close();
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
  };
}
