// The account's destructive requests and the support inbox.
import { describe, expect, it } from "vitest";
import { useDevCloud } from "./testing";

const served = useDevCloud();
let businesses = 0;

async function call(route: string, options: { token?: string; body?: unknown; method?: string } = {}) {
  const response = await fetch(`${served.cloud.apiUrl}${route}`, {
    method: options.method ?? "POST",
    headers: { "Content-Type": "application/json", ...(options.token ? { Authorization: `Bearer ${options.token}` } : {}) },
    body: options.body === undefined ? undefined : JSON.stringify(options.body),
  });
  return { status: response.status, body: (await response.json()) as Record<string, unknown> };
}

function business(role?: string) {
  businesses += 1;
  const { test } = served.cloud;
  const seeded = test.seedAccount({ email: `owner${businesses}@example.test`, password: "secret-pw", store_name: `Shop ${businesses}` });
  test.seedSyncRecords(seeded.store.id, "sales", [{ id: `sale-${businesses}`, total: 10 }]);
  test.seedSyncRecords(seeded.store.id, "products", [{ id: `product-${businesses}`, name: "x" }]);
  const person = role
    ? test.seedStaff(seeded.accountId, { email: `staff${businesses}@example.test`, password: "secret-pw", role, store_id: seeded.store.id })
    : seeded.user;
  return { ...seeded, token: test.issueToken(person.id).token };
}

describe("cloud data resets", () => {
  it("clears only the chosen kind of the caller's account, after the password", async () => {
    const mine = business();
    const other = business();
    expect((await call("/dashboard/reset", { token: mine.token, body: { type: "sales", password: "wrong" } })).status).toBe(422);
    expect(served.cloud.test.syncRecords(mine.store.id, "sales")).toHaveLength(1);

    expect((await call("/dashboard/reset", { token: mine.token, body: { type: "sales", password: "secret-pw" } })).status).toBe(200);
    expect(served.cloud.test.syncRecords(mine.store.id, "sales")).toHaveLength(0);
    expect(served.cloud.test.syncRecords(mine.store.id, "products")).toHaveLength(1);
    expect(served.cloud.test.syncRecords(other.store.id, "sales")).toHaveLength(1);

    await call("/dashboard/reset", { token: mine.token, body: { type: "all", password: "secret-pw" } });
    expect(served.cloud.test.syncRecords(mine.store.id, "products")).toHaveLength(0);
    expect(served.cloud.test.dataResets().filter((reset) => reset.account_id === mine.accountId).map((reset) => reset.type)).toEqual(["sales", "all"]);
  });

  it("refuses unknown kinds and people who are not owners", async () => {
    const owner = business();
    expect((await call("/dashboard/reset", { token: owner.token, body: { type: "everything", password: "secret-pw" } })).status).toBe(422);
    const cashier = business("sales_staff");
    const refused = await call("/dashboard/reset", { token: cashier.token, body: { type: "sales", password: "secret-pw" } });
    expect(refused).toEqual({ status: 403, body: { message: "Only the store owner can reset cloud data." } });
    expect(served.cloud.test.syncRecords(cashier.store.id, "sales")).toHaveLength(1);
  });
});

describe("account deletion requests", () => {
  it("are shown on the profile until cancelled", async () => {
    const { token } = business();
    expect((await call("/profile/request-deletion", { token, body: { reason: " ", password: "secret-pw" } })).status).toBe(422);
    expect((await call("/profile/request-deletion", { token, body: { reason: "Closing", password: "nope" } })).status).toBe(422);
    expect((await call("/profile/request-deletion", { token, body: { reason: " Closing the shop ", password: "secret-pw" } })).status).toBe(200);
    const profile = (await call("/user", { token, method: "GET" })).body;
    expect(profile).toMatchObject({ role: "store_owner", deletion_reason: "Closing the shop" });
    expect(typeof profile.deletion_requested_at).toBe("string");

    expect((await call("/profile/cancel-deletion", { token })).status).toBe(200);
    expect((await call("/user", { token, method: "GET" })).body).toMatchObject({ deletion_requested_at: null, deletion_reason: null });
    expect((await call("/profile/cancel-deletion", { token })).status).toBe(422);
  });
});

describe("the support inbox", () => {
  it("keeps what it is sent, without a token", async () => {
    const sent = { name: "Till 1 (device report)", email: "help@example.test", subject: "Device report - Shop", message: "Kelvora device report" };
    expect((await call("/support", { body: sent })).status).toBe(200);
    expect((await call("/support", { body: { name: "x" } })).status).toBe(422);
    expect(served.cloud.test.supportReports().at(-1)).toMatchObject(sent);
  });
});
