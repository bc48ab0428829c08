// The help page in chromium on the product's pages: the guides opened outside without an opener,
// the assistant launched, and feedback stored as a queued row of its own.
import { describe, expect, it } from "vitest";
import { expectNoSeriousA11yViolationsInBothModes } from "../lib/a11y";
import { useServedBrowser } from "../lib/served-browser";
import { deviceImage, deviceUser, openSignedIn, storedRows } from "../lib/signed-in-device";

const served = useServedBrowser();

describe("the help page", () => {
  it("opens the guides outside, launches the assistant and stores feedback", async () => {
    const user = { ...deviceUser("manager"), username: "ada" };
    const { page, errors } = await openSignedIn(served, "/help", { user, database: deviceImage({ users: [user] }) });
    await page.getByRole("heading", { name: "Help & Support Hub" }).waitFor();
    await expectNoSeriousA11yViolationsInBothModes(page, "help page");

    await page.evaluate(() => {
      const opened: unknown[][] = [];
      (window as unknown as { opened: unknown[][] }).opened = opened;
      window.open = (...args: unknown[]) => (opened.push(args), null);
    });
    await page.getByRole("button", { name: "Watch Video Guides" }).click();
    const [[url, target, features]] = await page.evaluate(() => (window as unknown as { opened: string[][] }).opened);
    expect([url.endsWith("/guides"), target, features]).toEqual([true, "_blank", "noopener,noreferrer"]);

    await page.getByRole("button", { name: "Launch Assistant" }).click();
    await page.getByRole("dialog", { name: /KelvoAI/ }).waitFor();
    await page.keyboard.press("Escape");

    const details = page.getByLabel("Details");
    await details.fill("   ");
    await page.getByRole("button", { name: "Submit Feedback" }).click();
    await page.locator("[data-sonner-toast]", { hasText: "Please provide some feedback details" }).waitFor();
    await page.getByLabel("What kind of feedback?").click();
    await page.getByRole("option", { name: "Suggest a Feature" }).click();
    await details.fill(" Add dark receipts ");
    await page.getByRole("button", { name: "Submit Feedback" }).click();
    await page.locator("[data-sonner-toast]", { hasText: "Thank you for your feedback! It will sync automatically." }).waitFor();
    expect(await details.inputValue()).toBe("");

    await expect
      .poll(() => storedRows(page, "SELECT type, content, status, contact_email, _synced, id FROM feedback"), { timeout: 15_000 })
      .toEqual([expect.objectContaining({ type: "feature", content: "Add dark receipts", status: "pending", contact_email: "Ada", _synced: 0 })]);
    const [row] = await storedRows<{ id: string }>(page, "SELECT id FROM feedback");
    expect(await storedRows(page, "SELECT operation FROM _sync_queue WHERE table_name = 'feedback' AND record_id = ?", [row.id])).toEqual([{ operation: "INSERT" }]);
    expect(await storedRows(page, "SELECT 1 FROM audit_logs WHERE record_id = ?", [row.id])).toEqual([]);
    expect(errors).toEqual([]);
    await page.context().close();
  });
});
