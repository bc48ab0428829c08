import { afterEach, describe, expect, it } from "vitest";
import { DesktopSession } from "../lib/webdriver";

// The router publishes the rendered page once it is mounted; a navigation asked for earlier
// would fall back to loading a new document.
const hydrated =
  "return document.readyState === 'complete' && window.next !== undefined && window.next.__internal_src_page !== undefined";

describe("front end in the desktop window", () => {
  let session: DesktopSession | undefined;
  afterEach(async () => {
    await session?.close();
    session = undefined;
  });

  it("runs the pages' inline scripts under the policy and moves between routes on their payloads", async () => {
    session = await DesktopSession.start();
    // The router only starts once every inline script of the page ran, so the page's hashes matched.
    await session.waitFor(hydrated);
    // WebKit keeps no resource timing for a custom scheme, so the page's fetches are recorded here.
    await session.execute(`
      window.__sameDocument = true;
      window.__payloads = [];
      const fetchFromPage = window.fetch;
      window.fetch = (...args) => fetchFromPage(...args).then((response) => {
        window.__payloads.push(response.url + " " + response.headers.get("content-type"));
        return response;
      });
      window.next.router.push("/auth/callback");
    `);
    // Without a hand-over code in the fragment the page stays, showing its refusal.
    await session.waitFor("return document.body.textContent.includes('Missing handoff code.')");
    expect(await session.execute("return location.pathname")).toBe("/auth/callback");
    expect(await session.execute("return window.__sameDocument === true")).toBe(true);
    const payloads = await session.execute<string[]>("return window.__payloads");
    expect(payloads.some((entry) => /^kelvora:\/\/localhost\/auth\/callback\.txt\?_rsc=\S+ text\/plain$/.test(entry))).toBe(true);
  });

  it("refuses an inline script that differs by one byte from the exported page", async () => {
    session = await DesktopSession.start();
    await session.waitFor(hydrated);
    const outcome = await session.executeAsync<{ ran: boolean; violation: string }>(`
      const done = arguments[arguments.length - 1];
      const original = [...document.querySelectorAll("script:not([src])")].map((s) => s.textContent).find((t) => t.length > 0);
      // An inline script that is let through runs inside appendChild, before the policy's report.
      document.addEventListener(
        "securitypolicyviolation",
        (e) => done({ ran: window.__changedRan === true, violation: e.violatedDirective }),
        { once: true },
      );
      const changed = document.createElement("script");
      changed.textContent = "window.__changedRan = true;" + original.slice(1);
      document.body.appendChild(changed);
    `);
    expect(outcome.ran).toBe(false);
    expect(outcome.violation).toMatch(/^script-src/);
  });
});
