import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { ENGINES, type TestDatabase } from "@/data/testing/test-database";
import { insert, softDelete } from "@/data/writes";
import { setActiveStoreId } from "@/data/db";
import { closeShop, openShop, STORE_ID } from "@/stock/test-fixtures";
import { splitsAfterTotalChange, tenderedAfterTotalChange, tenderedWhileOpen } from "./payment-amount-sync";
import { getPaymentAccounts, parseEnabledPaymentMethods } from "./payment-methods";
import { validDefaultAccount } from "./use-default-payment-accounts";

const ALL = ["cash", "card", "transfer", "credit", "mixed"];

describe("parseEnabledPaymentMethods", () => {
  it.each([
    { text: undefined, methods: ALL },
    { text: null, methods: ALL },
    { text: "", methods: ALL },
    { text: "[]", methods: [] },
    { text: '["cash"]', methods: ["cash"] },
    { text: '["transfer","cash"]', methods: ["transfer", "cash"] },
    { text: "oops", methods: ALL },
    { text: '{"cash":true}', methods: ALL },
  ])("$text gives $methods", ({ text, methods }) => {
    expect(parseEnabledPaymentMethods(text)).toEqual(methods);
  });
});

describe("the tendered amount and the splits follow the total", () => {
  it.each([
    { tendered: "", from: 500, to: 967.5, next: "967.5" },
    { tendered: "0", from: 500, to: 967.5, next: "967.5" },
    { tendered: "500", from: 500, to: 967.5, next: "967.5" },
    { tendered: "500.00", from: 500, to: 967.5, next: "967.5" },
    { tendered: "500", from: 500, to: 0, next: "" },
    { tendered: "1000", from: 500, to: 967.5, next: null },
    { tendered: "500", from: 500, to: 500, next: null },
  ])("a tendered $tendered as the total goes $from to $to becomes $next", ({ tendered, from, to, next }) => {
    expect(tenderedAfterTotalChange(tendered, from, to)).toBe(next);
  });

  it("moves exactly one split still at the old total or at 0, and leaves several alone", () => {
    expect(splitsAfterTotalChange([{ method: "card", amount: 500, accountId: "pa_1" }], 500, 800)).toEqual([{ method: "card", amount: 800, accountId: "pa_1" }]);
    expect(splitsAfterTotalChange([{ method: "cash", amount: 0 }], 500, 800)).toEqual([{ method: "cash", amount: 800 }]);
    expect(splitsAfterTotalChange([{ method: "cash", amount: 300 }], 500, 800)).toBeNull();
    expect(splitsAfterTotalChange([{ method: "cash", amount: 500 }, { method: "card", amount: 0 }], 500, 800)).toBeNull();
  });

  it("while open, refills a blank field and its own stale fill but keeps what the cashier typed", () => {
    expect(tenderedWhileOpen("", 967.5, null)).toEqual({ next: "967.5", fill: { amount: "967.5", total: 967.5 } });
    expect(tenderedWhileOpen("", 0, null).next).toBe("0");
    // A quick choice for the old total is the dialog's own fill: it gives way to the new total.
    expect(tenderedWhileOpen("2000", 1200, { amount: "2000", total: 967.5 }).next).toBe("1200");
    // ...but not while the total it was chosen for still stands.
    expect(tenderedWhileOpen("2000", 967.5, { amount: "2000", total: 967.5 }).next).toBeNull();
    expect(tenderedWhileOpen("1000", 1200, { amount: "967.5", total: 967.5 }).next).toBeNull();
    // Before any fill, an amount equal to the total counts as filled in.
    expect(tenderedWhileOpen("967.5", 967.5, null)).toEqual({ next: null, fill: { amount: "967.5", total: 967.5 } });
  });
});

describe("device default accounts", () => {
  const accounts = [
    { id: "pa_bank", account_type: "bank" },
    { id: "pa_pos", account_type: "pos_terminal" },
    { id: "pa_momo", account_type: "mobile_money" },
  ];
  it.each([
    { key: "s1_card", id: "pa_pos", method: "card" as const, found: "pa_pos" },
    { key: "s1_transfer", id: "pa_momo", method: "transfer" as const, found: "pa_momo" },
    // A transfer default that has since become a card terminal is not used.
    { key: "s1_transfer", id: "pa_pos", method: "transfer" as const, found: null },
    { key: "s1_card", id: "pa_bank", method: "card" as const, found: null },
    { key: "s1_card", id: "pa_gone", method: "card" as const, found: null },
    { key: "s2_card", id: "pa_pos", method: "card" as const, found: null },
  ])("$key = $id for $method gives $found", ({ key, id, method, found }) => {
    expect(validDefaultAccount({ [key]: id }, "s1", method, accounts)?.id ?? null).toBe(found);
  });
});

let test: TestDatabase | undefined;
afterEach(() => closeShop(test));

describe.each(ENGINES)("getPaymentAccounts on the %s engine", (engine) => {
  beforeEach(async () => {
    test = await openShop(engine);
  });

  it("lists the live accounts of the given, else the active, store newest first; every store's without one", async () => {
    const add = (name: string, store: string, created: string) =>
      insert("payment_accounts", { name, account_type: "bank", store_id: store, created_at: created });
    await add("Old Bank", STORE_ID, "2026-01-01T00:00:00.000Z");
    await add("New Bank", STORE_ID, "2026-02-01T00:00:00.000Z");
    await softDelete("payment_accounts", await add("Closed", STORE_ID, "2026-03-01T00:00:00.000Z"));
    await add("Elsewhere", "store-2", "2026-04-01T00:00:00.000Z");
    const names = async (storeId?: string) => (await getPaymentAccounts(storeId)).map((account) => account.name);
    expect(await names()).toEqual(["New Bank", "Old Bank"]);
    expect(await names("store-2")).toEqual(["Elsewhere"]);
    setActiveStoreId(null);
    expect(await names()).toEqual(["Elsewhere", "New Bank", "Old Bank"]);
  });
});
