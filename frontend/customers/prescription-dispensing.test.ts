import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { query } from "@/data/db";
import { ENGINES, type TestDatabase } from "@/data/testing/test-database";
import { insert } from "@/data/writes";
import { closeShop, openShop } from "@/stock/test-fixtures";
import { dispensePrescriptionRefill, getPrescriptionItems, revertPrescriptionDispense, updatePrescriptionStatus } from ".";

const DAY_MS = 86_400_000;

describe.each(ENGINES)("prescription dispensing on the %s engine", (engine) => {
  let test: TestDatabase | undefined;
  let rxId: string;
  beforeEach(async () => {
    test = await openShop(engine);
    rxId = await insert("prescriptions", { patient_name: "Ada", status: "ready" });
  });
  afterEach(() => closeShop(test));

  const prescription = async () =>
    (await query<{ status: string; dispensed_at: string | null }>("SELECT status, dispensed_at FROM prescriptions WHERE id = ?", [rxId]))[0];
  const item = async (id: string) =>
    (await query<{ refills_used: number; next_refill_date: string | null }>(
      "SELECT refills_used, next_refill_date FROM prescription_items WHERE id = ?",
      [id],
    ))[0];

  it("completes a first dispensing and stamps its time; other statuses leave the time alone", async () => {
    await updatePrescriptionStatus(rxId, "in_progress");
    expect(await prescription()).toEqual({ status: "in_progress", dispensed_at: null });
    await updatePrescriptionStatus(rxId, "completed", { correlationId: "S1" });
    const done = await prescription();
    expect(done.status).toBe("completed");
    expect(Date.now() - Date.parse(done.dispensed_at ?? "")).toBeLessThan(60_000);
    const audited = await query("SELECT 1 FROM audit_logs WHERE table_name = 'prescriptions' AND correlation_id = 'S1'");
    expect(audited).toHaveLength(1);
  });

  it("counts a refill on every live item with refills left, by its own interval, and keeps the status", async () => {
    const withRefills = await insert("prescription_items", { prescription_id: rxId, product_name: "a", refills_authorized: 2, refills_used: 0, refill_interval_days: 14 });
    const defaultInterval = await insert("prescription_items", { prescription_id: rxId, product_name: "b", refills_authorized: 1, refills_used: 0, refill_interval_days: 0 });
    const none = await insert("prescription_items", { prescription_id: rxId, product_name: "c", refills_authorized: 0, refills_used: 0 });
    const used = await insert("prescription_items", { prescription_id: rxId, product_name: "d", refills_authorized: 1, refills_used: 1 });
    const deleted = await insert("prescription_items", { prescription_id: rxId, product_name: "e", refills_authorized: 3, refills_used: 0, _deleted: 1 });

    await dispensePrescriptionRefill(rxId, { correlationId: "S2" });

    const daysAhead = async (id: string) => Math.round((Date.parse((await item(id)).next_refill_date ?? "") - Date.now()) / DAY_MS);
    expect(Number((await item(withRefills)).refills_used)).toBe(1);
    expect(await daysAhead(withRefills)).toBe(14);
    expect(Number((await item(defaultInterval)).refills_used)).toBe(1);
    expect(await daysAhead(defaultInterval)).toBe(30);
    for (const untouched of [none, deleted]) expect(await item(untouched)).toMatchObject({ next_refill_date: null });
    expect(Number((await item(used)).refills_used)).toBe(1);
    expect(Number((await item(deleted)).refills_used)).toBe(0);
    expect(await prescription()).toMatchObject({ status: "ready", dispensed_at: expect.any(String) });
  });

  it("reverts a first dispensing to ready with no hand-out time, and a refill by one used refill per item", async () => {
    const first = await insert("prescription_items", { prescription_id: rxId, product_name: "a", strength: "5mg", refills_authorized: 2, refills_used: 0 });
    await insert("prescription_items", { prescription_id: rxId, product_name: "gone", _deleted: 1 });
    await updatePrescriptionStatus(rxId, "completed");
    expect((await getPrescriptionItems(rxId)).map((row) => row.id)).toEqual([first]);

    await revertPrescriptionDispense(rxId, false, { correlationId: "R1" });
    expect(await prescription()).toEqual({ status: "ready", dispensed_at: null });

    const second = await insert("prescription_items", { prescription_id: rxId, product_name: "b", refills_authorized: 1, refills_used: 0 });
    await updatePrescriptionStatus(rxId, "completed");
    await dispensePrescriptionRefill(rxId);
    await dispensePrescriptionRefill(rxId);
    // A refill return lowers every used count by one, never below 0, and leaves the status alone.
    await revertPrescriptionDispense(rxId, true);
    expect(Number((await item(first)).refills_used)).toBe(1);
    expect(Number((await item(second)).refills_used)).toBe(0);
    await revertPrescriptionDispense(rxId, true);
    await revertPrescriptionDispense(rxId, true);
    expect(Number((await item(first)).refills_used)).toBe(0);
    expect(Number((await item(second)).refills_used)).toBe(0);
    expect((await prescription()).status).toBe("completed");
  });

  it("treats a first-dispensing return as a refill return once a refill has been used", async () => {
    const used = await insert("prescription_items", { prescription_id: rxId, product_name: "a", refills_authorized: 2, refills_used: 1 });
    await updatePrescriptionStatus(rxId, "completed");
    await revertPrescriptionDispense(rxId, false);
    expect(Number((await item(used)).refills_used)).toBe(0);
    expect((await prescription()).status).toBe("completed");
  });

  const refillSale = (details: Record<string, unknown>) =>
    insert("sales", { transaction_number: `TXN-${Math.random()}`, subtotal: 0, total_amount: 0, prescription_id: rxId, payment_details: JSON.stringify(details) });
  const paymentDetails = async (saleId: string) =>
    JSON.parse((await query<{ payment_details: string }>("SELECT payment_details FROM sales WHERE id = ?", [saleId]))[0].payment_details);

  it("records on the refill's sale the items it raised, and a return of that sale undoes exactly them", async () => {
    const a = await insert("prescription_items", { prescription_id: rxId, product_name: "a", refills_authorized: 3, refills_used: 0, next_refill_date: "2026-01-01T00:00:00.000Z" });
    const b = await insert("prescription_items", { prescription_id: rxId, product_name: "b", refills_authorized: 1, refills_used: 0, next_refill_date: "2026-01-02T00:00:00.000Z" });
    await updatePrescriptionStatus(rxId, "completed");

    const first = await refillSale({ splits: [], accountId: null, is_refill: true });
    await dispensePrescriptionRefill(rxId, { correlationId: first }, first);
    const afterFirst = (await item(a)).next_refill_date;
    const second = await refillSale({ splits: [], accountId: null, is_refill: true });
    await dispensePrescriptionRefill(rxId, { correlationId: second }, second);

    const details = await paymentDetails(second);
    expect(Object.keys(details)).toEqual(["splits", "accountId", "is_refill", "refill_items"]);
    expect(details.refill_items).toEqual([{ id: a, previous_next_refill_date: afterFirst }]);
    expect((await paymentDetails(first)).refill_items).toEqual([
      { id: a, previous_next_refill_date: "2026-01-01T00:00:00.000Z" },
      { id: b, previous_next_refill_date: "2026-01-02T00:00:00.000Z" },
    ]);

    await revertPrescriptionDispense(rxId, true, { correlationId: second }, second);
    expect(await item(a)).toMatchObject({ refills_used: 1, next_refill_date: afterFirst });
    expect(Number((await item(b)).refills_used)).toBe(1);

    // A refill sale without the record (an older till) lowers every used count, as before.
    const older = await refillSale({ splits: [], is_refill: true });
    await revertPrescriptionDispense(rxId, true, {}, older);
    expect(Number((await item(a)).refills_used)).toBe(0);
    expect(Number((await item(b)).refills_used)).toBe(0);
  });
});
