// @vitest-environment jsdom
// The storefront payment-account calls of the front end's client against the stand-in.
import { beforeEach, describe, expect, it, vi } from "vitest";
import { apiClient } from "../frontend/sync";
import { pointClientAt, signedInOwner, useDevCloud } from "./testing";

const served = useDevCloud();

beforeEach(() => {
  pointClientAt(served.cloud);
  for (const level of ["warn", "error"] as const) vi.spyOn(console, level).mockImplementation(() => {});
});

const refusal = (call: Promise<unknown>) => call.then(() => null, (error: { status: number; message: string }) => [error.status, error.message]);

describe("online payment accounts", () => {
  it("lists a country's banks, names a known account and connects it onto the store's record", async () => {
    const { store } = signedInOwner(served.cloud);
    const nigeria = await apiClient.getPaymentBanks<{ banks: { code: string }[] }>(store.id, "nigeria");
    expect(nigeria.banks.map((bank) => bank.code)).toContain("058");
    expect(await apiClient.getPaymentBanks(store.id, "rwanda")).toEqual({ banks: [] });
    expect(served.cloud.test.requests({ path: `/stores/${store.id}/payment-banks` }).map((entry) => entry.query)).toEqual(["?country=nigeria", "?country=rwanda"]);

    const account = { account_number: "0123456789", bank_code: "058", country: "nigeria" };
    expect(await apiClient.resolvePaymentAccount(store.id, account)).toEqual({ account_name: "ADA OBI STORES LTD", verifiable: true });
    expect(await apiClient.resolvePaymentAccount(store.id, { ...account, account_number: "9999999999" })).toEqual({ account_name: null, verifiable: true });
    expect(await refusal(apiClient.createPaymentAccount(store.id, { ...account, account_number: "9999999999" }))).toEqual([422, "We couldn't verify this bank account."]);

    await apiClient.createPaymentAccount(store.id, { ...account, confirmed_unverifiable: false });
    const [record] = (await apiClient.getStores()) as unknown as Record<string, unknown>[];
    expect(record).toMatchObject({ paystack_bank_code: "058", paystack_account_number_last4: "6789", paystack_subaccount_country: "nigeria" });
    expect(record.paystack_subaccount_code).toMatch(/^ACCT_/);
    expect(await refusal(apiClient.createPaymentAccount(store.id, account))).toEqual([409, "This store already has a payment account. Contact support to change it."]);
  });

  it("connects an account it cannot check only once the owner confirmed it, and refuses other stores and staff", async () => {
    const { store } = signedInOwner(served.cloud);
    const account = { account_number: "5555", bank_code: "KE01", country: "kenya" };
    expect(await apiClient.resolvePaymentAccount(store.id, account)).toEqual({ account_name: null, verifiable: false });
    expect(await refusal(apiClient.createPaymentAccount(store.id, { ...account, confirmed_unverifiable: false }))).toEqual([
      422,
      "Please confirm that you have double-checked these details.",
    ]);
    await apiClient.createPaymentAccount(store.id, { ...account, confirmed_unverifiable: true });

    const other = signedInOwner(served.cloud);
    expect(await refusal(apiClient.getPaymentBanks(store.id, "nigeria"))).toEqual([404, "Store not found."]);
    expect(await refusal(apiClient.getPaymentBanks(other.store.id, "atlantis"))).toEqual([422, "This country is not supported for online payments."]);
    signedInOwner(served.cloud, { role: "sales_staff" });
    expect((await refusal(apiClient.getPaymentBanks(other.store.id, "nigeria")))?.[0]).toBe(403);
  });
});
