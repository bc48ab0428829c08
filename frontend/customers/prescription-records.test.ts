import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { execute, query } from "@/data/db";
import { ENGINES, type TestDatabase } from "@/data/testing/test-database";
import { closeShop, openShop, STORE_ID } from "@/stock/test-fixtures";
import {
  createPrescription,
  getActivePrescriptions,
  getPrescriptionById,
  getPrescriptionItems,
  getPrescriptionItemsFor,
  hasRefillDue,
  savePrescriptionEdit,
  type PrescriptionFields,
  type PrescriptionItemFields,
  type PrescriptionItemRow,
} from ".";

const DAY_MS = 86_400_000;
const NOW = new Date("2026-05-04T09:30:00.123Z");

const PATIENT: PrescriptionFields = {
  patient_name: "Ada Obi",
  patient_phone: "08031234567",
  patient_age: 34,
  doctor_name: "Dr Bello",
  doctor_license: "MDCN/1234",
  priority: "urgent",
  insurance: null,
  notes: null,
};

const medication = (overrides: Partial<PrescriptionItemFields>): PrescriptionItemFields => ({
  product_name: "amoxicillin",
  strength: "500mg",
  dosage: "3 times daily",
  quantity: 10,
  instructions: null,
  unit_cost: 50,
  cost: 500,
  refills_authorized: 0,
  refill_interval_days: 30,
  ...overrides,
});

describe.each(ENGINES)("prescription records on the %s engine", (engine) => {
  let test: TestDatabase | undefined;
  beforeEach(async () => {
    test = await openShop(engine);
    vi.useFakeTimers({ toFake: ["Date"], now: NOW });
  });
  afterEach(() => {
    vi.useRealTimers();
    closeShop(test);
  });

  it("creates a pending prescription with its number, total and each item's next refill date", async () => {
    const id = await createPrescription(PATIENT, [
      medication({ refill_interval_days: 14, refills_authorized: 2 }),
      medication({ product_name: "paracetamol", strength: null, cost: 120.5 }),
    ]);
    const rx = await getPrescriptionById(id);
    expect(rx).toMatchObject({
      prescription_number: "RX-2026-123",
      status: "pending",
      user_id: "cashier-1",
      patient_age: 34,
      total_cost: 620.5,
      issued_at: NOW.toISOString(),
    });
    expect(rx?.prescription_number).toMatch(/^RX-\d{4}-\d{3}$/);
    const items = await getPrescriptionItems(id);
    expect(items.map((item) => [item.product_name, item.next_refill_date])).toEqual([
      ["amoxicillin", new Date(NOW.getTime() + 14 * DAY_MS).toISOString()],
      ["paracetamol", new Date(NOW.getTime() + 30 * DAY_MS).toISOString()],
    ]);
    // The number is only for display: a second one in the same millisecond is stored too.
    await createPrescription(PATIENT, [medication({})]);
    expect((await getActivePrescriptions()).map((row) => row.prescription_number)).toEqual(["RX-2026-123", "RX-2026-123"]);
  });

  it("writes neither the prescription nor any item when one item fails", async () => {
    const broken = medication({ product_name: null as unknown as string });
    await expect(createPrescription(PATIENT, [medication({}), broken])).rejects.toThrow();
    expect(await query("SELECT id FROM prescriptions")).toEqual([]);
    expect(await query("SELECT id FROM prescription_items")).toEqual([]);
  });

  it("reads the items of many prescriptions over several queries, and none for no ids", async () => {
    await execute(
      `WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 1000)
       INSERT INTO prescriptions (id, store_id) SELECT 'rx-' || x, ? FROM n`,
      [STORE_ID],
    );
    await execute(
      `INSERT INTO prescription_items (id, prescription_id, product_name, store_id, _deleted)
       SELECT 'item-' || id, id, 'x', ?, 0 FROM prescriptions
       UNION ALL SELECT 'gone-' || id, id, 'x', ?, 1 FROM prescriptions
       UNION ALL SELECT 'other-' || id, id, 'x', 'store-2', 0 FROM prescriptions`,
      [STORE_ID, STORE_ID],
    );
    const ids = Array.from({ length: 1000 }, (_, index) => `rx-${index + 1}`);
    const items = await getPrescriptionItemsFor(ids);
    expect(new Set(items.map((item) => item.id))).toEqual(new Set(ids.map((id) => `item-${id}`)));
    expect(await getPrescriptionItemsFor([])).toEqual([]);
  });

  it("keeps an edit whole: matched items keep their refills, a changed dosage is a new item, a failure changes nothing", async () => {
    const id = await createPrescription(PATIENT, [
      medication({ refills_authorized: 2 }),
      medication({ product_name: "paracetamol", strength: null, dosage: "twice daily", cost: 100 }),
    ]);
    const [amoxicillin, paracetamol] = await getPrescriptionItems(id);
    await execute("UPDATE prescription_items SET refills_used = 1 WHERE id = ?", [amoxicillin.id]);

    vi.setSystemTime(new Date(NOW.getTime() + 5 * DAY_MS));
    await savePrescriptionEdit(id, { ...PATIENT, notes: "allergic to sulfa" }, [
      medication({ refills_authorized: 3, quantity: 20, cost: 1000 }),
      // An empty strength matches the stored NULL one; only the dosage changed.
      medication({ product_name: "paracetamol", strength: "", dosage: "three times daily", cost: 100 }),
    ]);
    const items = await getPrescriptionItems(id);
    expect(items).toHaveLength(2);
    expect(items[0]).toMatchObject({ id: amoxicillin.id, refills_used: 1, refills_authorized: 3, quantity: 20, next_refill_date: amoxicillin.next_refill_date });
    expect(items[1].id).not.toBe(paracetamol.id);
    expect(items[1]).toMatchObject({ dosage: "three times daily", next_refill_date: new Date(NOW.getTime() + 35 * DAY_MS).toISOString() });
    expect(await getPrescriptionById(id)).toMatchObject({ total_cost: 1100, notes: "allergic to sulfa" });

    const before = await query("SELECT * FROM prescription_items WHERE prescription_id = ? ORDER BY id", [id]);
    const broken = medication({ product_name: null as unknown as string, dosage: "new" });
    await expect(savePrescriptionEdit(id, { ...PATIENT, notes: "lost" }, [medication({ cost: 5 }), broken])).rejects.toThrow();
    expect(await query("SELECT * FROM prescription_items WHERE prescription_id = ? ORDER BY id", [id])).toEqual(before);
    expect(await getPrescriptionById(id)).toMatchObject({ total_cost: 1100, notes: "allergic to sulfa" });
  });

  it("matches each stored item at most once when the edit repeats a medication", async () => {
    const id = await createPrescription(PATIENT, [medication({})]);
    const [original] = await getPrescriptionItems(id);
    await savePrescriptionEdit(id, PATIENT, [medication({}), medication({})]);
    const items = await getPrescriptionItems(id);
    expect(items).toHaveLength(2);
    expect(items.filter((item) => item.id === original.id)).toHaveLength(1);
  });
});

describe("refill due", () => {
  const item = (used: number, authorized: number, next: string | null): PrescriptionItemRow =>
    ({ id: "i", prescription_id: "rx", product_name: "x", refills_used: used, refills_authorized: authorized, next_refill_date: next }) as PrescriptionItemRow;
  const yesterday = new Date(NOW.getTime() - DAY_MS).toISOString();
  const tomorrow = new Date(NOW.getTime() + DAY_MS).toISOString();

  it.each([
    ["completed", 1, 2, yesterday, true],
    ["dispensed", 1, 2, yesterday, true],
    ["completed", 2, 2, yesterday, false],
    ["pending", 0, 2, yesterday, false],
    ["completed", 1, 2, tomorrow, false],
    ["completed", 0, 2, NOW.toISOString(), true],
    ["completed", 0, 2, null, false],
  ] as const)("%s with %i of %i refills used, next %s: due %s", (status, used, authorized, next, due) => {
    expect(hasRefillDue(status, [item(used, authorized, next)], NOW)).toBe(due);
  });
});
