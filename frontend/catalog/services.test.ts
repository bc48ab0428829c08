import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { execute, query, setActiveStoreId } from "@/data/db";
import { ENGINES, type TestDatabase } from "@/data/testing/test-database";
import { insert } from "@/data/writes";
import { closeShop, openSale, openShop, STORE_ID } from "@/stock/test-fixtures";
import { createService, deleteService, getSaleServices, getServices, updateServiceDetails } from ".";

let test: TestDatabase | undefined;
afterEach(() => closeShop(test));

const OTHER_STORE = "store-2";
const priceOf = async (id: string) => (await query<{ price: number; is_active: number }>("SELECT price, is_active FROM services WHERE id = ?", [id]))[0];

describe.each(ENGINES)("services on the %s engine", (engine) => {
  beforeEach(async () => {
    test = await openShop(engine);
  });

  it("refuses a service without a store and writes nothing", async () => {
    setActiveStoreId(null);
    await expect(createService({ name: "Massage", store_id: "" })).rejects.toThrow("Select a store before adding a service.");
    await expect(createService({ name: "Massage" })).rejects.toThrow("Select a store before adding a service.");
    expect(await query("SELECT COUNT(*) AS n FROM services")).toEqual([{ n: 0 }]);
  });

  it.each([
    { given: { price: -5 }, stored: { price: 0, is_active: 1 } },
    { given: { price: Number.NaN, is_active: false }, stored: { price: 0, is_active: 0 } },
    { given: { price: "12.5", is_active: true }, stored: { price: 12.5, is_active: 1 } },
    { given: {}, stored: { price: 0, is_active: 1 } },
  ])("createService stores $given as $stored", async ({ given, stored }) => {
    const id = await createService({ name: "Fitting", store_id: STORE_ID, ...(given as Record<string, number | boolean>) });
    expect(await priceOf(id)).toEqual(stored);
  });

  it("updateServiceDetails writes the given fields with price and switch normalised", async () => {
    const id = await createService({ name: "Fitting", store_id: STORE_ID, price: 500, code: "SRV-1" });
    await updateServiceDetails(id, { price: -1, is_active: 0 });
    expect(await query("SELECT name, code, price, is_active FROM services WHERE id = ?", [id])).toEqual([
      { name: "Fitting", code: "SRV-1", price: 0, is_active: 0 },
    ]);
  });

  it("lists live services by name with the store, status, category and literal search filters", async () => {
    const make = (name: string, extra: Record<string, string | number | null> = {}) => createService({ name, store_id: STORE_ID, ...extra });
    await make("Massage", { code: "SPA_1", category: "Spa" });
    await make("Haircut", { code: "SAL-1", category: "Salon" });
    await make("Old Facial", { category: "Spa", is_active: 0 });
    const gone = await make("Gone");
    await deleteService(gone);
    const shared = await insert("services", { name: "Delivery", price: 1000 });
    await execute("UPDATE services SET store_id = NULL, _deleted = NULL WHERE id = ?", [shared]);
    await createService({ name: "Elsewhere", store_id: OTHER_STORE });
    await execute("INSERT INTO services (id, name, store_id) VALUES ('x-other', 'Theirs 100%', ?)", [OTHER_STORE]);

    const names = async (filter: Parameters<typeof getServices>[0]) => (await getServices(filter)).map((s) => s.name);
    expect(await names({ storeId: STORE_ID })).toEqual(["Delivery", "Haircut", "Massage"]);
    expect(await names({ storeId: STORE_ID, activeOnly: false })).toEqual(["Delivery", "Haircut", "Massage", "Old Facial"]);
    expect(await names({ storeId: STORE_ID, activeOnly: false, category: "Spa" })).toEqual(["Massage", "Old Facial"]);
    expect(await names({ storeId: STORE_ID, category: "all" })).toEqual(["Delivery", "Haircut", "Massage"]);
    expect(await names({ storeId: STORE_ID, search: "  hair " })).toEqual(["Haircut"]);
    expect(await names({ storeId: STORE_ID, search: "sal-" })).toEqual(["Haircut"]);
    // The search looks at name and code only, and takes "%" and "_" as themselves.
    expect(await names({ storeId: STORE_ID, search: "spa" })).toEqual(["Massage"]);
    expect(await names({ storeId: STORE_ID, search: "A_1" })).toEqual(["Massage"]);
    expect(await names({ storeId: STORE_ID, search: "%" })).toEqual([]);
    expect(await names({ search: "100%" })).toEqual(["Theirs 100%"]);
  });

  it("answers a sale's service lines with the quantity returned, after the service is deleted too", async () => {
    const serviceId = await createService({ name: "Consultation", store_id: STORE_ID, price: 2000 });
    await openSale("S1");
    const line = await insert("sale_services", { sale_id: "S1", service_id: serviceId, service_name: "Consultation", quantity: 3, unit_price: 2000, total_price: 6000 });
    const other = await insert("sale_services", { sale_id: "S1", service_id: serviceId, service_name: "Consultation", quantity: 1, unit_price: 2000, total_price: 2000 });
    const dropped = await insert("sale_services", { sale_id: "S1", service_id: serviceId, service_name: "Dropped", quantity: 1, unit_price: 1, total_price: 1 });
    await execute("UPDATE sale_services SET _deleted = 1 WHERE id = ?", [dropped]);
    await insert("return_services", { return_id: "R1", sale_service_id: line, quantity: 1, refund_amount: 2000 });
    await insert("return_services", { return_id: "R2", sale_service_id: line, quantity: 1, refund_amount: 2000 });
    const withdrawn = await insert("return_services", { return_id: "R3", sale_service_id: line, quantity: 1, refund_amount: 2000 });
    await execute("UPDATE return_services SET _deleted = 1 WHERE id = ?", [withdrawn]);
    await deleteService(serviceId);

    const lines = await getSaleServices("S1");
    expect(lines.map((l) => [l.id, l.name, l.subtotal, l.quantity, l.returned_quantity])).toEqual([
      [line, "Consultation", 6000, 3, 2],
      [other, "Consultation", 2000, 1, 0],
    ]);
    expect(await getServices({ storeId: STORE_ID, activeOnly: false })).toEqual([]);
  });
});
