import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { query } from "@/data/db";
import { ENGINES, type TestDatabase } from "@/data/testing/test-database";
import { closeShop, openShop, STORE_ID } from "@/stock/test-fixtures";
import { ACCOUNT_NAME_REQUIRED_MESSAGE, deletePaymentAccount, savePaymentAccount } from "./payment-account-writes";
import { getPaymentAccounts } from "./payment-methods";

describe.each(ENGINES)("payment account writes on the %s engine", (engine) => {
  let test: TestDatabase | undefined;
  beforeEach(async () => {
    test = await openShop(engine);
  });
  afterEach(() => closeShop(test));

  it("adds an account for the store and user, edits it, and refuses a blank name", async () => {
    const id = await savePaymentAccount(null, { name: "  Front Till POS ", account_type: "pos_terminal", account_number: "", bank_name: " Moniepoint " });
    expect(id).toMatch(/^pa_\d+$/);
    expect(await getPaymentAccounts()).toEqual([
      expect.objectContaining({ id, name: "Front Till POS", account_type: "pos_terminal", account_number: null, bank_name: "Moniepoint", store_id: STORE_ID, user_id: "cashier-1" }),
    ]);
    await savePaymentAccount(id, { name: "Till 2", account_type: "bank", account_number: "0123456789", bank_name: "" });
    expect(await getPaymentAccounts()).toEqual([expect.objectContaining({ id, name: "Till 2", account_type: "bank", account_number: "0123456789", bank_name: null })]);
    await expect(savePaymentAccount(id, { name: "  ", account_type: "bank", account_number: "", bank_name: "" })).rejects.toThrow(ACCOUNT_NAME_REQUIRED_MESSAGE);
  });

  it("takes a deleted account off the lists but keeps its name for the takings that name it", async () => {
    const id = await savePaymentAccount(null, { name: "Zenith Main", account_type: "bank", account_number: "", bank_name: "" });
    await deletePaymentAccount(id);
    expect(await getPaymentAccounts()).toEqual([]);
    expect(await query("SELECT name, _deleted FROM payment_accounts WHERE id = ?", [id])).toEqual([{ name: "Zenith Main", _deleted: 1 }]);
  });
});
