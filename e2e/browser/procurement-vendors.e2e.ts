// The vendors tab of /procurement/vendors, signed in by PIN: what is owed and to whom, the quick
// rating edit, a supplier added from the address with its duplicate name refused, and the two
// delete dialogs of the supplier panel.
import type Database from "better-sqlite3";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { expectNoSeriousA11yViolationsInBothModes } from "../lib/a11y";
import { useServedBrowser } from "../lib/served-browser";
import { DEVICE_STORE_ID, deviceImage, deviceUser, openSignedIn, storedRows } from "../lib/signed-in-device";

const ADMIN = deviceUser("admin");

function seed(db: Database.Database) {
  const supplier = db.prepare(
    "INSERT INTO suppliers (id, name, contact_person, email, phone, address, rating, created_at, store_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
  );
  supplier.run("s-owed", "Emzor Depot", "Ngozi Obi", null, "0803", "Ikeja", 4, "2026-12-01T09:00:00.000Z", DEVICE_STORE_ID);
  supplier.run("s-clear", "Fidson Traders", null, "sales@fidson.test", null, null, null, "2026-12-02T09:00:00.000Z", DEVICE_STORE_ID);
  const order = db.prepare(
    `INSERT INTO purchase_orders (id, supplier_id, status, type, payment_status, total_amount, amount_paid, created_at, order_date, store_id, _deleted)
     VALUES (?, ?, 'received', 'standard', ?, ?, ?, ?, ?, ?, 0)`,
  );
  order.run("o-1", "s-owed", "partial", 5000, 2000, "2026-12-03T09:00:00.000Z", "2026-12-03T09:00:00.000Z", DEVICE_STORE_ID);
  order.run("o-2", "s-clear", "paid", 3000, 3000, "2026-12-04T09:00:00.000Z", "2026-12-04T09:00:00.000Z", DEVICE_STORE_ID);
}

const served = useServedBrowser();
const database = deviceImage({ users: [ADMIN], seed });

async function toast(page: Page, text: string) {
  await page.locator("[data-sonner-toast]").filter({ hasText: text }).last().waitFor();
}

describe("the vendors tab", () => {
  it("sums what is owed, clamps a quick rating edit and refuses to delete a supplier still owed money", async () => {
    const { page, errors } = await openSignedIn(served, "/procurement/vendors", { user: ADMIN, database });
    const owedRow = page.getByRole("row", { name: /Emzor Depot/ });
    await owedRow.waitFor();
    expect(await page.locator("[data-slot=owed-summary]").innerText()).toBe("₦3,000 owed to 1 supplier");
    expect(await owedRow.innerText()).toMatch(/Emzor Depot\s+Owed ₦3,000\s+Ngozi Obi\s+Ikeja\s+1\s+★★★★☆/);
    expect(await page.getByRole("row", { name: /Fidson Traders/ }).innerText()).toContain("sales@fidson.test");
    await expectNoSeriousA11yViolationsInBothModes(page, "supplier directory");

    await page.getByRole("button", { name: "Has debt" }).click();
    await page.getByRole("row", { name: /Fidson Traders/ }).waitFor({ state: "detached" });
    await page.getByRole("button", { name: "All" }).click();

    await owedRow.getByRole("button", { name: "Quick edit rating" }).click();
    await owedRow.getByLabel("Rating of Emzor Depot").fill("7");
    await owedRow.getByRole("button", { name: "Save rating" }).click();
    await toast(page, "Emzor Depot updated");
    await expect.poll(() => storedRows(page, "SELECT rating FROM suppliers WHERE id = 's-owed'")).toEqual([{ rating: 5 }]);
    await owedRow.getByText("★★★★★").waitFor();

    await owedRow.getByRole("button", { name: /Emzor Depot/ }).click();
    const panel = page.locator("[data-slot=supplier-detail-panel]");
    expect(await panel.locator("[data-slot=supplier-debt]").innerText()).toMatch(/Outstanding Debt\s+From unpaid purchase orders\s+₦3,000/);
    expect(await panel.getByRole("button", { name: "Record Payment" }).isDisabled()).toBe(true);
    await expectNoSeriousA11yViolationsInBothModes(page, "supplier panel");
    await panel.getByRole("button", { name: "Delete Supplier" }).click();
    const refusal = page.getByRole("dialog", { name: "Can't Delete Supplier" });
    expect(await refusal.innerText()).toContain("You still owe Emzor Depot ₦3,000 across unpaid purchase orders.");
    expect(await refusal.getByRole("button").allInnerTexts()).toEqual(["OK"]);
    await refusal.getByRole("button", { name: "OK" }).click();
    expect(await storedRows(page, "SELECT _deleted FROM suppliers WHERE id = 's-owed'")).toEqual([{ _deleted: 0 }]);
    expect(errors).toEqual([]);
  });

  it("adds a supplier from the address, refusing a name already taken, and deletes a supplier owed nothing", async () => {
    const { page, errors } = await openSignedIn(served, "/procurement/vendors?action=add", { user: ADMIN, database, viewport: { width: 400, height: 800 } });
    const form = page.getByRole("dialog", { name: "Add New Supplier" });
    await form.getByText("Add a new supplier or distributor to your database.").waitFor();
    await page.waitForURL((url) => url.pathname === "/procurement/vendors" && url.search === "");
    await expectNoSeriousA11yViolationsInBothModes(page, "supplier form");
    await form.getByRole("button", { name: "Add Supplier" }).click();
    await page.getByRole("dialog", { name: "Validation Error" }).getByText("Please fill in the supplier name").waitFor();
    await page.getByRole("dialog", { name: "Validation Error" }).getByRole("button", { name: "OK" }).click();
    await form.getByLabel("Supplier Name *").fill("fidson TRADERS");
    await form.getByRole("button", { name: "Add Supplier" }).click();
    await page.getByRole("dialog", { name: "Validation Error" }).getByText('A supplier with the name "fidson TRADERS" already exists.').waitFor();
    await page.getByRole("dialog", { name: "Validation Error" }).getByRole("button", { name: "OK" }).click();
    await form.getByLabel("Supplier Name *").fill("May Baker Wholesale");
    await form.getByLabel("Payment Terms").fill("14");
    await form.getByRole("button", { name: "Add Supplier" }).click();
    const panel = page.locator("[data-slot=supplier-detail-panel]");
    await panel.getByRole("heading", { name: "May Baker Wholesale" }).waitFor();
    expect(await storedRows(page, "SELECT payment_terms, is_active FROM suppliers WHERE name = 'May Baker Wholesale'")).toEqual([{ payment_terms: 14, is_active: 1 }]);
    await page.keyboard.press("Escape");
    await panel.waitFor({ state: "detached" });

    await page.locator("[data-slot=supplier-row]").filter({ hasText: "Fidson Traders" }).click();
    await panel.getByRole("button", { name: "Delete Supplier" }).click();
    const ask = page.getByRole("dialog", { name: "Delete Supplier" });
    expect(await ask.innerText()).toContain("Their past purchase orders stay on record.");
    await ask.getByRole("button", { name: "Delete Supplier" }).click();
    await toast(page, "Supplier deleted");
    await expect.poll(() => storedRows(page, "SELECT _deleted FROM suppliers WHERE id = 's-clear'")).toEqual([{ _deleted: 1 }]);
    expect(errors).toEqual([]);
  });
});
