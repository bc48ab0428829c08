import type Database from "better-sqlite3";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { expectNoSeriousA11yViolationsInBothModes } from "../lib/a11y";
import { useServedBrowser } from "../lib/served-browser";
import { DEVICE_STORE_ID, deviceImage, deviceUser, openSignedIn, storedRows } from "../lib/signed-in-device";

const MANAGER = deviceUser("manager");
const CASHIER = deviceUser("sales_staff");
const DAY = 86_400_000;
const daysFromNow = (days: number) => new Date(Date.now() + days * DAY).toISOString();

/**
 * Two stocked products (amoxicillin 500mg, paracetamol without a strength) and a prescription in
 * each stage of the queue: pending and urgent, in progress, ready, filled with a refill due,
 * dispensed with no refills, and filled with its refill not yet due.
 */
function seed(db: Database.Database) {
  const product = db.prepare("INSERT INTO products (id, name, strength, selling_price, store_id) VALUES (?, ?, ?, ?, ?)");
  const batch = db.prepare("INSERT INTO stock_batches (id, product_id, batch_number, quantity, cost_price, is_active, store_id) VALUES (?, ?, ?, ?, 10, 1, ?)");
  product.run("p-amox", "amoxicillin", "500mg", 50, DEVICE_STORE_ID);
  batch.run("b-amox", "p-amox", "LOT-A", 40, DEVICE_STORE_ID);
  product.run("p-para", "paracetamol", null, 20, DEVICE_STORE_ID);
  batch.run("b-para", "p-para", "LOT-P", 100, DEVICE_STORE_ID);

  const rx = db.prepare(
    `INSERT INTO prescriptions (id, prescription_number, patient_name, patient_phone, doctor_name, doctor_license, status, priority, total_cost,
       issued_at, created_at, store_id, _deleted) VALUES (?, ?, ?, '0803', 'Dr Bello', 'MDCN/1', ?, ?, 500, ?, ?, ?, 0)`,
  );
  const item = db.prepare(
    `INSERT INTO prescription_items (id, prescription_id, product_name, strength, dosage, quantity, cost, unit_cost, refills_authorized, refills_used,
       refill_interval_days, next_refill_date, store_id, _deleted) VALUES (?, ?, 'amoxicillin', '500mg', 'twice daily', 10, 500, 50, ?, ?, 30, ?, ?, 0)`,
  );
  const stages = [
    ["rx-pending", "Bola Ade", "pending", "urgent", 0, 0, daysFromNow(30)],
    ["rx-progress", "Ngozi Okafor", "in_progress", "normal", 0, 0, daysFromNow(30)],
    ["rx-ready", "Efe Gold", "ready", "normal", 0, 0, daysFromNow(30)],
    ["rx-due", "Chidi Eze", "completed", "normal", 2, 1, daysFromNow(-1)],
    ["rx-dispensed", "Dayo Femi", "dispensed", "stat", 0, 0, daysFromNow(30)],
    ["rx-later", "Kemi Lawal", "completed", "normal", 2, 1, daysFromNow(1)],
  ] as const;
  stages.forEach(([id, patient, status, priority, authorized, used, next], index) => {
    const issued = daysFromNow(-10 + index);
    rx.run(id, `RX-2026-10${index}`, patient, status, priority, issued, issued, DEVICE_STORE_ID);
    item.run(`${id}-item`, id, authorized, used, next, DEVICE_STORE_ID);
  });
  // Kemi's prescription was filled by a till sale.
  db.prepare(
    `INSERT INTO sales (id, transaction_number, prescription_id, subtotal, total_amount, amount_paid, payment_method, payment_status, payment_details,
       transaction_date, created_at, store_id, _deleted) VALUES ('s-kemi', 'TXN-KEMI00000001', 'rx-later', 500, 500, 500, 'cash', 'completed', '{"splits":[]}', ?, ?, ?, 0)`,
  ).run(daysFromNow(-5), daysFromNow(-5), DEVICE_STORE_ID);
  db.prepare(
    `INSERT INTO sale_items (id, sale_id, product_id, stock_batch_id, quantity, unit_price, list_price, cost_price, total_price, store_id, created_at, _deleted)
     VALUES ('si-kemi', 's-kemi', 'p-amox', 'b-amox', 10, 50, 50, 10, 500, ?, ?, 0)`,
  ).run(DEVICE_STORE_ID, daysFromNow(-5));
}

const served = useServedBrowser();
const database = deviceImage({ users: [MANAGER, CASHIER], seed });

const queueRow = (page: Page, patient: string) => page.locator("[data-slot=prescription-row]").filter({ hasText: patient });
const detail = (page: Page) => page.locator("[data-slot=prescription-detail]");
const patients = async (page: Page) => (await page.locator("[data-slot=prescription-row] [data-slot=patient-name]").allTextContents()).sort();

async function toast(page: Page, text: string) {
  await page.locator("[data-sonner-toast]").filter({ hasText: text }).last().waitFor();
}

async function pick(page: Page, field: string, option: string) {
  await page.getByRole("combobox", { name: field }).click();
  await page.getByRole("option", { name: option, exact: true }).click();
}

describe("the prescriptions page", () => {
  it("creates a prescription of two medications, refusing incomplete medications and forms", async () => {
    const { page, errors } = await openSignedIn(served, "/prescriptions?action=add", { user: MANAGER, database });
    await page.getByRole("heading", { name: "Create New Prescription" }).waitFor();
    await expectNoSeriousA11yViolationsInBothModes(page, "prescription form");

    const addMedication = page.getByRole("button", { name: "Add Medication" });
    await addMedication.click();
    await toast(page, "Please fill in medication name and dosage");

    await pick(page, "Product Name *", "AMOXICILLIN");
    await pick(page, "Strength *", "500mg");
    await page.getByLabel("Dosage *").fill("3 times daily");
    await page.getByLabel("Quantity *").fill("");
    await addMedication.click();
    await toast(page, "Please enter a valid quantity");
    await page.getByLabel("Quantity *").fill("10");
    await page.getByLabel("Refills Authorized").fill("2");
    await addMedication.click();
    await page.getByText("Prescribed Medications (1)").waitFor();

    // Paracetamol is stocked without a strength: a typed strength matches nothing.
    await pick(page, "Product Name *", "PARACETAMOL");
    await page.getByLabel("Strength *").fill("1g");
    await page.getByLabel("Dosage *").fill("twice daily");
    await page.getByLabel("Quantity *").fill("6");
    await page.getByLabel("Unit Cost (₦)").fill("12.5");
    expect(await page.getByLabel("Total Cost (₦)").inputValue()).toBe("75.00");
    await addMedication.click();
    await toast(page, "Selected product not found");
    await page.getByLabel("Strength *").fill("");
    await addMedication.click();
    await page.getByText("Prescribed Medications (2)").waitFor();

    await page.getByRole("button", { name: "Create Prescription" }).click();
    await toast(page, "Please fill in all required fields and add at least one medication");

    await page.getByLabel("Patient Name *").fill("Tunde Bakare");
    await page.getByLabel("Phone Number *").fill("08031112222");
    await page.getByLabel("Age", { exact: true }).pressSequentially("150");
    expect(await page.getByLabel("Age", { exact: true }).inputValue()).toBe("120");
    await page.getByLabel("Doctor Name *").fill("Dr Musa");
    await page.getByLabel("License Number *").fill("MDCN/777");
    await page.getByRole("button", { name: "Create Prescription" }).click();
    await toast(page, "Prescription created successfully!");
    await page.waitForURL((url) => url.pathname === "/prescriptions" && url.search === "");
    expect(await page.locator("[data-slot=prescription-form]").count()).toBe(0);
    await queueRow(page, "Tunde Bakare").waitFor();

    await expect
      .poll(() =>
        storedRows(
          page,
          `SELECT p.prescription_number AS number, p.status, p.patient_age AS age, p.total_cost AS total, i.product_name AS name, i.strength, i.cost, i.refills_authorized AS refills
             FROM prescriptions p JOIN prescription_items i ON i.prescription_id = p.id WHERE p.patient_name = 'Tunde Bakare' ORDER BY i.product_name`,
        ),
      )
      .toEqual([
        { number: expect.stringMatching(/^RX-\d{4}-\d{3}$/), status: "pending", age: 120, total: 575, name: "amoxicillin", strength: "500mg", cost: 500, refills: 2 },
        { number: expect.stringMatching(/^RX-\d{4}-\d{3}$/), status: "pending", age: 120, total: 575, name: "paracetamol", strength: null, cost: 75, refills: 0 },
      ]);
    expect(errors).toEqual([]);
  });

  it("edits a prescription from its detail: a changed dosage replaces the medication, and the address returns to the queue", async () => {
    const { page, errors } = await openSignedIn(served, "/prescriptions", { user: MANAGER, database });
    await queueRow(page, "Bola Ade").click();
    await detail(page).getByRole("button", { name: "Edit" }).click();
    await page.getByRole("heading", { name: "Edit Prescription RX-2026-100" }).waitFor();
    expect(await page.getByLabel("Patient Name *").inputValue()).toBe("Bola Ade");
    await page.getByText("Prescribed Medications (1)").waitFor();

    await page.getByRole("button", { name: "Edit AMOXICILLIN" }).click();
    expect(await page.getByLabel("Dosage *").inputValue()).toBe("twice daily");
    await page.getByLabel("Dosage *").fill("three times daily");
    await page.getByRole("button", { name: "Add Medication" }).click();
    await page.getByText("Quantity: 10 • Dosage: three times daily").waitFor();
    await page.getByRole("button", { name: "Update Prescription" }).click();
    await toast(page, "Prescription updated successfully!");
    await page.waitForURL((url) => url.pathname === "/prescriptions" && url.search === "?tab=queue");

    await expect
      .poll(() => storedRows(page, "SELECT id, dosage, _deleted AS deleted FROM prescription_items WHERE prescription_id = 'rx-pending' ORDER BY _deleted DESC"))
      .toEqual([
        { id: "rx-pending-item", dosage: "twice daily", deleted: 1 },
        { id: expect.not.stringMatching(/^rx-pending-item$/), dosage: "three times daily", deleted: 0 },
      ]);
    expect(errors).toEqual([]);
  });

  it("moves a pending prescription through processing and readiness to the till", async () => {
    const { page, errors } = await openSignedIn(served, "/prescriptions", { user: MANAGER, database });
    await queueRow(page, "Bola Ade").click();
    await detail(page).getByRole("heading", { name: "Bola Ade" }).waitFor();
    await expectNoSeriousA11yViolationsInBothModes(page, "prescription queue and detail");

    await detail(page).getByRole("button", { name: "Process" }).click();
    await detail(page).locator("[data-slot=prescription-status]").filter({ hasText: "In progress" }).waitFor();
    await detail(page).getByRole("button", { name: "Mark Ready" }).click();
    await detail(page).locator("[data-slot=prescription-status]").filter({ hasText: "Ready for pickup" }).waitFor();
    await expect.poll(() => storedRows(page, "SELECT status FROM prescriptions WHERE id = 'rx-pending'")).toEqual([{ status: "ready" }]);

    const dispense = page.waitForURL((url) => url.pathname === "/pos" && url.searchParams.get("dispense_rx") === "rx-pending" && !url.searchParams.has("refill"));
    await detail(page).getByRole("button", { name: "Dispense", exact: true }).click();
    await dispense;
    await toast(page, "Prescription loaded into POS");
    expect(errors).toEqual([]);
  });

  it("hands a due refill to the till, and finds nothing to return without a linked sale", async () => {
    const { page, errors } = await openSignedIn(served, "/prescriptions", { user: MANAGER, database });
    await queueRow(page, "Dayo Femi").click();
    await detail(page).getByRole("heading", { name: "Dayo Femi" }).waitFor();
    expect(await detail(page).getByRole("button", { name: "Dispense Refill" }).count()).toBe(0);
    await detail(page).getByRole("button", { name: "Process Return" }).click();
    await toast(page, "No linked sale found for this prescription; nothing to return.");
    expect(new URL(page.url()).pathname).toBe("/prescriptions");

    await queueRow(page, "Chidi Eze").click();
    await detail(page).getByRole("heading", { name: "Chidi Eze" }).waitFor();
    const refill = page.waitForURL((url) => url.pathname === "/pos" && url.searchParams.get("dispense_rx") === "rx-due" && url.searchParams.get("refill") === "1");
    await detail(page).getByRole("button", { name: "Dispense Refill" }).click();
    await refill;
    await toast(page, "Refill loaded into POS");
    expect(errors).toEqual([]);
  });

  it("hands the return of a filled prescription's sale to the till", async () => {
    const { page, errors } = await openSignedIn(served, "/prescriptions", { user: MANAGER, database });
    await queueRow(page, "Kemi Lawal").click();
    await detail(page).getByRole("heading", { name: "Kemi Lawal" }).waitFor();
    expect(await detail(page).getByRole("button", { name: "Dispense Refill" }).count()).toBe(0);
    const handOver = page.waitForURL((url) => url.pathname === "/pos" && url.searchParams.get("tab") === "history" && url.searchParams.get("return_sale") === "s-kemi");
    await detail(page).getByRole("button", { name: "Process Return" }).click();
    await handOver;
    await page.getByRole("dialog", { name: "Process Return & Refund" }).waitFor();
    expect(errors).toEqual([]);
  });

  it("opens the selected prescription in a drawer on a phone, with the filters' short labels", async () => {
    const { page, errors } = await openSignedIn(served, "/prescriptions", { user: MANAGER, database, viewport: { width: 390, height: 800 } });
    const filters = page.getByRole("group", { name: "Status filters" });
    expect(await filters.getByRole("button").allTextContents()).toEqual(["All", "Needs Rx", "Refills", "Ready", "History"]);
    await queueRow(page, "Bola Ade").click();
    await page.getByRole("dialog", { name: "Prescription details" }).getByRole("heading", { name: "Bola Ade" }).waitFor();
    await expectNoSeriousA11yViolationsInBothModes(page, "prescription detail on a phone");
    expect(errors).toEqual([]);
  });

  it("filters the queue by stage, and keeps the form from users who may not manage prescriptions", async () => {
    const { page, errors } = await openSignedIn(served, "/prescriptions", { user: MANAGER, database });
    await queueRow(page, "Bola Ade").waitFor();
    const filters = page.getByRole("group", { name: "Status filters" });

    await filters.getByRole("button", { name: "History" }).click();
    await expect.poll(() => patients(page)).toEqual(["Chidi Eze", "Dayo Femi", "Kemi Lawal"]);
    await filters.getByRole("button", { name: "Refills due" }).click();
    await expect.poll(() => patients(page)).toEqual(["Chidi Eze"]);
    expect(await queueRow(page, "Chidi Eze").locator("[data-slot=refill-due]").count()).toBe(1);
    await filters.getByRole("button", { name: "Needs verification" }).click();
    await expect.poll(() => patients(page)).toEqual(["Bola Ade"]);
    await page.getByRole("searchbox", { name: "Search by patient or medication" }).fill("Chidi");
    await page.getByText("No prescriptions match").waitFor();
    await page.getByRole("link", { name: "Add Prescription" }).waitFor();
    expect(errors).toEqual([]);

    const clerk = await openSignedIn(served, "/prescriptions?action=add", { user: CASHIER, database });
    await queueRow(clerk.page, "Bola Ade").waitFor();
    expect(await clerk.page.locator("[data-slot=prescription-form]").count()).toBe(0);
    await queueRow(clerk.page, "Bola Ade").click();
    await detail(clerk.page).getByRole("heading", { name: "Bola Ade" }).waitFor();
    expect(await detail(clerk.page).getByRole("button").allTextContents()).toEqual([""]);
    await clerk.page.getByRole("searchbox", { name: "Search by patient or medication" }).fill("xqz");
    await clerk.page.getByText("No prescriptions match").waitFor();
    expect(await clerk.page.getByRole("link", { name: "Add Prescription" }).count()).toBe(0);
  });
});
