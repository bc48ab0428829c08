import { describe, expect, it } from "vitest";
import { useServedBrowser } from "../lib/served-browser";

describe("browser tests stay on the machine", () => {
  const served = useServedBrowser();

  it("refuses a page's request for an outside address and names it to the harness", async () => {
    const page = await served.browser.newPage();
    await page.goto(`${served.url}/`);
    const outcomes = await page.evaluate(async () => {
      const attempt = (url: string) =>
        fetch(url).then(
          (res) => `answered ${res.status}`,
          () => "refused",
        );
      return [await attempt("http://example.com/ping"), await attempt("https://example.org/")];
    });
    // A plain request gets the proxy's refusal (a cross-origin answer the page cannot read); a
    // secure one never gets its tunnel.
    expect(outcomes).toEqual(["refused", "refused"]);
    expect(() => served.guard.assertStayedOnMachine()).toThrow(
      /leave the machine.*GET http:\/\/example\.com\/ping.*CONNECT example\.org:443/,
    );
    await page.close();
  });
});
