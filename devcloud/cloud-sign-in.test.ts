// @vitest-environment jsdom
// The till's sign-in and linking against the stand-in: the cloud password of an e-mail with no local
// account, the link with a password or a re-link code, and the widget's figures.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { execute } from "../frontend/data/db";
import { createTestDatabase, type TestDatabase } from "../frontend/data/testing/test-database";
import { STORAGE_KEYS } from "../frontend/foundation/storage/keys";
import { apiClient } from "../frontend/sync";
import { pointClientAt, useDevCloud } from "./testing";
import { hasPermission } from "../frontend/identity/permissions/has-permission";
import { buildWidgetSnapshot, type WidgetAnswer } from "../frontend/identity/store/widget-snapshot";
import { linkCloudAccount, linkWithRelinkCode } from "../frontend/identity/session/cloud-link";
import { login } from "../frontend/identity/session/sign-in";
import { getSessionUser, resetSessionStore } from "../frontend/identity/session/session-store";

const served = useDevCloud();
const PASSWORD = "correct horse";
const lockout = () => JSON.parse(localStorage.getItem(STORAGE_KEYS.loginLockout) ?? "{}");

describe("cloud sign-in and link", () => {
  let db: TestDatabase;
  let accountId: string;
  let storeId: string;

  beforeEach(() => {
    pointClientAt(served.cloud);
    resetSessionStore();
    db = createTestDatabase("browser");
    for (const level of ["warn", "error"] as const) vi.spyOn(console, level).mockImplementation(() => {});
    const seeded = served.cloud.test.seedAccount({ email: `owner-${Date.now()}@example.test`, password: PASSWORD, first_name: "Ada", store_name: "Main" });
    accountId = seeded.accountId;
    storeId = seeded.store.id;
  });
  afterEach(() => {
    vi.restoreAllMocks();
    db.cleanup();
  });

  it("signs in an e-mail with no local account by its cloud password; a role-less answer gives staff", async () => {
    const email = `member-${Date.now()}@example.test`;
    served.cloud.test.seedStaff(accountId, { email, password: PASSWORD, role: "", first_name: "Chidi", last_name: "Okafor Nwosu" });

    await expect(login(email, "not the password")).resolves.toBe(false);
    expect(lockout()[email].failedAttempts).toBe(1);
    expect(localStorage.getItem(STORAGE_KEYS.authToken)).toBeNull();

    await expect(login(email, PASSWORD)).resolves.toBe(true);
    const user = getSessionUser();
    expect(user).toMatchObject({ first_name: "Chidi", last_name: "Okafor Nwosu", username: email.split("@")[0], email, role: "staff" });
    expect(hasPermission(user, null, "process_sales")).toBe(false);
    expect(localStorage.getItem(STORAGE_KEYS.authToken)).toEqual(expect.any(String));
    expect(lockout()).toEqual({});
  });

  it("signs in the local account of the e-mail once the cloud accepts its password", async () => {
    const email = `manager-${Date.now()}@example.test`;
    served.cloud.test.seedStaff(accountId, { email, password: PASSWORD, role: "manager", store_id: storeId });
    await execute("INSERT INTO users (id, first_name, username, email, pin, role, is_active) VALUES ('u-local', 'Bayo', 'bayo', ?, '1234', 'manager', 1)", [email]);
    await expect(login(email, PASSWORD)).resolves.toBe(true);
    expect(getSessionUser()).toMatchObject({ id: "u-local", username: "bayo", role: "manager" });
  });

  it("refuses to link another e-mail than the signed-in user's and stores no token", async () => {
    await execute("INSERT INTO users (id, first_name, username, email, pin, role, is_active) VALUES ('u-1', 'Ada', 'ada', 'ada@shop.ng', '1234', 'admin', 1)");
    await expect(login("ada", "1234")).resolves.toBe(true);
    await expect(linkCloudAccount("someone@else.ng", PASSWORD)).resolves.toEqual({
      success: false,
      message: "Account mismatch. This device is already linked to ada@shop.ng. Please use that account.",
    });
    expect(localStorage.getItem(STORAGE_KEYS.authToken)).toBeNull();
  });

  it("links with a password or a re-link code typed in lower case", async () => {
    const owner = served.cloud.test.seedAccount({ email: `linker-${Date.now()}@example.test`, password: PASSWORD, store_name: "Annex" });
    await expect(linkCloudAccount(owner.user.email, "wrong password")).resolves.toMatchObject({ success: false });
    await expect(linkCloudAccount(owner.user.email, PASSWORD)).resolves.toEqual({ success: true, message: "Cloud account linked successfully!" });

    localStorage.removeItem(STORAGE_KEYS.authToken);
    const { code } = served.cloud.test.mintRelinkCode(owner.store.id);
    await expect(linkWithRelinkCode(` ${code.toLowerCase()} `)).resolves.toEqual({ success: true, message: "Till re-linked to Kelvora Cloud!" });
    await expect(linkWithRelinkCode(code)).resolves.toMatchObject({ success: false });
  });

  it("turns the cloud's widget figures into the widget's snapshot", async () => {
    const owner = served.cloud.test.seedAccount({ email: `widget-${Date.now()}@example.test`, password: PASSWORD, store_name: "Main" });
    served.cloud.test.setStoreFigures(owner.store.id, { sales_total: 12500, low_stock_count: 3, expiring_count: 2 });
    await linkCloudAccount(owner.user.email, PASSWORD);
    const answer = await apiClient.getWidgetSnapshot<WidgetAnswer>();
    expect(buildWidgetSnapshot(answer, true, 1000)).toEqual({
      linked: true,
      updatedAtEpochMs: 1000,
      fleet: { todaySalesFormatted: "NGN 12,500.00", lowStockCount: 3, expiringCount: 2 },
      stores: [{ id: owner.store.id, name: "Main", todaySalesFormatted: "NGN 12,500.00", lowStockCount: 3, expiringCount: 2 }],
    });
    expect(buildWidgetSnapshot(answer, false, 1000)).toEqual({ linked: false, updatedAtEpochMs: 1000 });
  });
});
