import { describe, expect, it } from "vitest";
import { useServedBrowser } from "../lib/served-browser";

const BANNER = "Read-only tab: Kelvora is already open elsewhere. Switch to that window, or close it, to make changes here.";

// The frame's banner in a second tab of the same profile, and the hand-over it asks for.
describe("read-only banner", () => {
  const served = useServedBrowser();

  it("shows in the second tab and moves the writer role there on \"Use this window instead\"", async () => {
    const context = await served.browser.newContext();
    const first = await context.newPage();
    await first.goto(`${served.url}/`);
    await first.waitForFunction(() => localStorage.getItem("kelvo_orphan_requeue_v1") !== null);
    const second = await context.newPage();
    await second.goto(`${served.url}/`);

    await second.getByText(BANNER).waitFor();
    expect(await first.getByText(BANNER).count()).toBe(0);

    await second.getByRole("button", { name: "Use this window instead" }).click();
    await second.getByText("This tab can now save changes.").waitFor();
    await expect.poll(() => second.getByText(BANNER).count()).toBe(0);
    await first.getByText(BANNER).waitFor();
    await context.close();
  });
});
