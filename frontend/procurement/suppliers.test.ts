import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { execute, query } from "@/data/db";
import { ENGINES, type TestDatabase } from "@/data/testing/test-database";
import { closeShop, openShop, STORE_ID } from "@/stock/test-fixtures";
import {
  createSupplier,
  deleteSupplier,
  getActiveSuppliersForPO,
  getSupplierOutstandingBalance,
  getSuppliers,
  SUPPLIER_STILL_OWED_MESSAGE,
  updateSupplier,
  updateSupplierRating,
} from "./suppliers";

let test: TestDatabase | undefined;
afterEach(() => closeShop(test));

async function addOrder(id: string, supplierId: string, fields: { total: number; paid: number; payment: string | null; status?: string; store?: string; deleted?: number; date?: string }) {
  await execute(
    `INSERT INTO purchase_orders (id, supplier_id, total_amount, amount_paid, payment_status, status, store_id, _deleted, order_date, created_at)
     VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
    [id, supplierId, fields.total, fields.paid, fields.payment, fields.status ?? "sent", fields.store ?? STORE_ID, fields.deleted ?? 0, fields.date ?? "2026-05-01T10:00:00.000Z", "2026-05-01T10:00:00.000Z"],
  );
}

describe.each(ENGINES)("suppliers on the %s engine", (engine) => {
  beforeEach(async () => {
    test = await openShop(engine);
  });

  it("owes a supplier what is unpaid on its orders that are not paid, pending ones too, and refuses to delete it", async () => {
    const id = await createSupplier({ name: "Emzor Depot" });
    await addOrder("po-unpaid", id, { total: 5000, paid: 2000, payment: "unpaid", status: "pending", date: "2026-05-02T10:00:00.000Z" });
    await addOrder("po-paid", id, { total: 3000, paid: 3000, payment: "paid" });
    await addOrder("po-gone", id, { total: 900, paid: 0, payment: "unpaid", deleted: 1 });

    const [supplier] = (await getSuppliers()).data;
    expect(supplier).toMatchObject({ id, total_debt: 3000, total_orders: 2, total_value: 8000, last_order_date: "2026-05-02T10:00:00.000Z", payment_terms: 30, is_active: 1 });
    expect(await getSupplierOutstandingBalance(id)).toBe(3000);
    await expect(deleteSupplier(id)).rejects.toThrow(SUPPLIER_STILL_OWED_MESSAGE);
    expect(await query("SELECT _deleted FROM suppliers WHERE id = ?", [id])).toEqual([{ _deleted: 0 }]);
  });

  it("counts a missing payment status as unpaid, floors an overpaid balance at 0 and then deletes softly", async () => {
    const id = await createSupplier({ name: "Fidson" });
    await addOrder("po-null", id, { total: 1000, paid: 400, payment: null });
    expect(await getSupplierOutstandingBalance(id)).toBe(600);
    await execute("UPDATE purchase_orders SET amount_paid = 1500 WHERE id = 'po-null'");
    expect(await getSupplierOutstandingBalance(id)).toBe(0);

    await deleteSupplier(id);
    expect(await query("SELECT _deleted FROM suppliers WHERE id = ?", [id])).toEqual([{ _deleted: 1 }]);
    expect((await getSuppliers()).data).toEqual([]);
  });

  it("lists the active store's live suppliers newest first, with figures from that store's orders only", async () => {
    const older = await createSupplier({ name: "Older", phone: "0801" });
    await execute("UPDATE suppliers SET created_at = '2026-01-01T00:00:00.000Z' WHERE id = ?", [older]);
    const newer = await createSupplier({ name: "Newer", payment_terms: 14 });
    await execute("INSERT INTO suppliers (id, name, store_id, _deleted) VALUES ('s-other', 'Elsewhere', 'store-2', 0)");
    await addOrder("po-here", older, { total: 100.1, paid: 0, payment: "unpaid" });
    await addOrder("po-here-2", older, { total: 200.2, paid: 0, payment: "partial" });
    await addOrder("po-there", older, { total: 700, paid: 0, payment: "unpaid", store: "store-2" });

    const listed = (await getSuppliers()).data;
    expect(listed.map((s) => [s.name, s.total_debt, s.total_orders, s.payment_terms])).toEqual([
      ["Newer", 0, 0, 14],
      ["Older", 300.3, 2, 30],
    ]);
    expect(listed[0].last_order_date).toBeNull();
    expect(await getActiveSuppliersForPO()).toEqual([
      { id: newer, name: "Newer" },
      { id: older, name: "Older" },
    ]);
  });

  it("edits the given fields and the rating alone through the record writes", async () => {
    const id = await createSupplier({ name: "Juhel", email: "a@juhel.ng" });
    await updateSupplier(id, { phone: "0802" });
    await updateSupplierRating(id, 4.5);
    expect(await query("SELECT name, email, phone, rating, store_id FROM suppliers WHERE id = ?", [id])).toEqual([
      { name: "Juhel", email: "a@juhel.ng", phone: "0802", rating: 4.5, store_id: STORE_ID },
    ]);
    const queued = await query<{ payload: string }>("SELECT payload FROM _sync_queue WHERE record_id = ? ORDER BY id", [id]);
    expect(Object.keys(JSON.parse(queued.at(-1)!.payload)).filter((key) => !key.startsWith("_") && key !== "updated_at")).toEqual(["rating"]);
  });
});
