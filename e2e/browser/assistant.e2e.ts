// The assistant's panel in chromium on the product's pages: opened from the header and from the
// account menu, a question answered word by word with its link, which closes the panel, and the
// conversation kept while the panel is closed.
import { describe, expect, it } from "vitest";
import { expectNoSeriousA11yViolationsInBothModes } from "../lib/a11y";
import { useServedBrowser } from "../lib/served-browser";
import { deviceImage, deviceUser, openSignedIn } from "../lib/signed-in-device";

const served = useServedBrowser();

describe("the assistant", () => {
  it("answers a question with its link, from the header and the account menu", async () => {
    const admin = deviceUser("admin");
    const { page, errors } = await openSignedIn(served, "/dashboard", { user: admin, database: deviceImage({ users: [admin] }), storage: { sidebar_collapsed: "false" } });
    await page.getByRole("button", { name: "Ask KelvoAI" }).click();
    const panel = page.getByRole("dialog", { name: /KelvoAI/ });
    await panel.getByText("Ask how to do something, or check your stock and sales.").waitFor();
    const input = panel.getByRole("textbox", { name: "Ask a question…" });
    await expect.poll(() => input.evaluate((element) => element === document.activeElement)).toBe(true);
    await panel.getByRole("button", { name: "How do i make a sale" }).waitFor();
    await expectNoSeriousA11yViolationsInBothModes(page, "assistant, empty");

    await input.fill("how do i add a customer");
    await panel.getByRole("button", { name: "Send" }).click();
    const log = panel.getByRole("log");
    await log.getByText("Add a customer: Go to Customers → Tap Add Customer → Fill in their details and save").waitFor();
    await log.getByRole("link", { name: "Add a customer" }).click();
    await page.waitForURL(/\/customers\?action=add$/);
    await panel.waitFor({ state: "detached" });
    // The customer form the link opened is closed again.
    await page.getByRole("dialog").first().waitFor();
    await page.keyboard.press("Escape");
    await page.getByRole("dialog").waitFor({ state: "detached" });

    await page.getByRole("button", { name: "Account menu" }).first().click();
    await page.getByRole("menuitem", { name: "Ask KelvoAI (Beta)" }).click();
    await panel.getByText("how do i add a customer").waitFor();
    expect(errors).toEqual([]);
    await page.context().close();
  });
});
