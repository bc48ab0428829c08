import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { execute, setCurrentUser, transaction } from "@/data/db";
import { ENGINES, type TestDatabase } from "@/data/testing/test-database";
import { insert, logAction, update } from "@/data/writes";
import { closeShop, openShop, STORE_ID } from "@/stock/test-fixtures";
import { getActivityLog, getDistinctActivityActions, getDistinctActivityUsers } from "./activity-log-reads";
import { changedFields, describeActionVerb, describeActivity, groupActivity } from "./activity-wording";

let test: TestDatabase | undefined;
afterEach(() => closeShop(test));

describe("activity wording", () => {
  it.each([
    [{ action: "INSERT", table_name: "sales" }, "Created a sale"],
    [{ action: "update", table_name: "users" }, "Updated a staff account"],
    [{ action: "INSERT", table_name: "feedback" }, "Created feedback"],
    [{ action: "DELETE", table_name: "odd_things" }, "Removed a odd things"],
    [{ action: "FACTORY_RESET", table_name: null }, "Factory Reset"],
    [{ action: "LOGIN_FAILED", table_name: "users" }, "Failed sign-in attempt"],
  ])("%j reads %s", (row, sentence) => expect(describeActivity(row)).toBe(sentence));

  it("labels actions for the filter", () => {
    expect(["LOGIN", "HARD_DELETE", "STOCK_ADJUSTMENT", "SYNC_FORCED"].map(describeActionVerb)).toEqual(["Signed in", "Permanently deleted", "Adjusted", "Sync Forced"]);
  });

  it("never shows a PIN, a secret, the store or bookkeeping, and reads field names as words", () => {
    const shown = changedFields(JSON.stringify({ id: "u1", pin: "$2b$hash", password: "x", store_id: "s", _synced: 0, first_name: "Ada", is_active: true, _note: "", total_amount: null }));
    expect(shown).toEqual({
      kind: "fields",
      fields: [
        { label: "First Name", value: "Ada" },
        { label: "Is Active", value: "Yes" },
        { label: "Note", value: "N/A" },
        { label: "Total Amount", value: "N/A" },
      ],
    });
    expect(changedFields("not json")).toEqual({ kind: "raw", text: "not json" });
    expect(changedFields(null)).toEqual({ kind: "none" });
  });

  it("groups neighbouring rows of one operation behind their sale row", () => {
    const rows = [
      { id: "1", correlation_id: "c1", table_name: "sale_items" },
      { id: "2", correlation_id: "c1", table_name: "sales" },
      { id: "3", correlation_id: "c1", table_name: "stock_movements" },
      { id: "4", correlation_id: null, table_name: "users" },
      { id: "5", correlation_id: "c1", table_name: "audit" },
    ];
    expect(groupActivity(rows).map((entry) => [entry.main.id, entry.related.map((row) => row.id)])).toEqual([
      ["2", ["1", "3"]],
      ["4", []],
      ["5", []],
    ]);
  });
});

describe.each(ENGINES)("the activity log on the %s engine", (engine) => {
  beforeEach(async () => {
    test = await openShop(engine);
    await execute("INSERT INTO users (id, first_name, last_name, username, role, store_id) VALUES ('cashier-1', 'Ada', 'Obi', 'ada', 'sales_staff', ?), ('boss', 'Tunde', NULL, 'tunde', 'admin', ?)", [STORE_ID, STORE_ID]);
  });

  it("reads one committed sale as one group, filters by user and role, and counts only what matches", async () => {
    await transaction(async (tx) => {
      const sale = await insert("sales", { transaction_number: "T-1", subtotal: 100, total_amount: 100 }, { tx, correlationId: "op-1" });
      await insert("sale_items", { sale_id: sale, product_id: "p", quantity: 1, unit_price: 100, total_price: 100 }, { tx, correlationId: "op-1" });
    });
    setCurrentUser({ id: "boss" });
    const customer = await insert("customers", { first_name: "Bisi" });
    await update("users", "cashier-1", { first_name: "Adaeze", pin: "$2b$secret" });
    await logAction("LOGIN", "users", "ghost", {}, STORE_ID, null, "ghost");

    const everything = await getActivityLog({ sortKey: "created_at", sortDirection: "asc" });
    expect(everything.total).toBe(5);
    const entries = groupActivity(everything.rows);
    expect(entries.map((entry) => [describeActivity(entry.main), entry.related.length])).toEqual([
      ["Created a sale", 1],
      ["Created a customer", 0],
      ["Updated a staff account", 0],
      ["Signed in", 0],
    ]);
    // A user who no longer exists has no name: the page shows "System".
    expect(everything.rows.at(-1)?.user_name).toBe("");
    expect(customer).toBeTruthy();

    const own = await getActivityLog({ userId: "cashier-1" });
    expect([own.total, own.rows.map((row) => row.table_name).sort()]).toEqual([2, ["sale_items", "sales"]]);
    expect((await getActivityLog({ role: "admin" })).total).toBe(2);
    expect(await getDistinctActivityActions()).toEqual(["INSERT", "LOGIN", "UPDATE"]);
    expect((await getDistinctActivityUsers()).map((user) => user.user_id)).toEqual(["ghost", "cashier-1", "boss"]);
  });

  it("sorts by the fixed columns only, newest first for anything else, and pages from 1", async () => {
    for (const action of ["B_ACTION", "A_ACTION", "C_ACTION"]) await logAction(action, "products", null, {}, STORE_ID);
    const actions = async (filters: Parameters<typeof getActivityLog>[0]) => (await getActivityLog(filters)).rows.map((row) => row.action);
    expect(await actions({ sortKey: "action", sortDirection: "asc" })).toEqual(["A_ACTION", "B_ACTION", "C_ACTION"]);
    expect(await actions({ sortKey: "action); DROP TABLE audit_logs; --" })).toEqual(["C_ACTION", "A_ACTION", "B_ACTION"]);
    expect(await actions({ sortKey: "action", sortDirection: "asc", page: 0, pageSize: 2 })).toEqual(["A_ACTION", "B_ACTION"]);
    expect(await actions({ sortKey: "action", sortDirection: "asc", page: 2, pageSize: 2 })).toEqual(["C_ACTION"]);
  });
});
