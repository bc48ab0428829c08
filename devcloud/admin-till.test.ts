// @vitest-environment jsdom
// Admin till inspection and support hand-over against the stand-in: the 12-digit code sign-in, the
// read-only refusal of every write, the cloud's clock and end reasons, and the hand-over code.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { execute } from "../frontend/data/db";
import { createTestDatabase, type TestDatabase } from "../frontend/data/testing/test-database";
import { insert } from "../frontend/data/writes";
import { STORAGE_KEYS } from "../frontend/foundation/storage/keys";
import { apiClient } from "../frontend/sync";
import { endAdminTillSession, readInspectionServerClock } from "../frontend/identity/admin-till-client";
import { getTillInspectionSession, READ_ONLY_REFUSAL_MESSAGE } from "../frontend/identity/inspection-session";
import { logout } from "../frontend/identity/session/session-actions";
import { login } from "../frontend/identity/session/sign-in";
import { getSessionUser, resetSessionStore, useSessionStore } from "../frontend/identity/session/session-store";
import { pointClientAt, signedInOwner, useDevCloud } from "./testing";

const served = useDevCloud();
const lockout = () => JSON.parse(localStorage.getItem(STORAGE_KEYS.loginLockout) ?? "{}");
const inspectionRequests = () => served.cloud.test.requests({ path: "/app/admin-till-session" });

function setOnline(online: boolean) {
  Object.defineProperty(window.navigator, "onLine", { configurable: true, get: () => online });
}

describe("admin till inspection", () => {
  let db: TestDatabase;
  let storeId: string;

  beforeEach(async () => {
    pointClientAt(served.cloud);
    resetSessionStore();
    setOnline(true);
    db = createTestDatabase("browser");
    for (const level of ["warn", "error"] as const) vi.spyOn(console, level).mockImplementation(() => {});
    // The till is linked to its own account; the inspecting administrator has no account on it.
    const till = signedInOwner(served.cloud);
    storeId = till.store.id;
    localStorage.setItem(STORAGE_KEYS.activeStoreId, storeId);
    await execute("INSERT INTO stores (id, name) VALUES (?, 'Main')", [storeId]);
    await execute("INSERT INTO users (id, first_name, username, email, pin, role, store_id, is_active) VALUES ('u-ada', 'Ada', 'ada', 'ada@shop.ng', '1234', 'admin', ?, 1)", [storeId]);
  });
  afterEach(() => {
    vi.restoreAllMocks();
    db.cleanup();
  });

  it("opens a read-only session with an e-mail and a minted code, without the till's token", async () => {
    const { code, email } = served.cloud.test.mintTillCode(storeId, { sessionSeconds: 600 });
    const before = Date.now();
    await expect(login(email, code)).resolves.toBe(true);

    expect(getSessionUser()).toBeNull();
    expect(useSessionStore.getState()).toMatchObject({ isInspecting: true, isImpersonating: false });
    const session = getTillInspectionSession();
    expect(session).toMatchObject({ admin: { email }, storeId, deviceId: localStorage.getItem(STORAGE_KEYS.deviceId) });
    expect(Date.parse(session!.hardExpiresAt) - before).toBeGreaterThanOrEqual(600_000);
    expect(Date.parse(session!.hardExpiresAt) - before).toBeLessThan(605_000);
    expect(Date.parse(session!.idleExpiresAt) - before).toBeGreaterThanOrEqual(1_200_000);

    const [request] = inspectionRequests();
    expect(request.headers.authorization).toBeUndefined();
    expect(request.body).toEqual({ email, code, store_id: storeId, device_id: session!.deviceId });

    await expect(insert("customers", { name: "Walk-in" })).rejects.toThrow(READ_ONLY_REFUSAL_MESSAGE);

    // The code was single use.
    resetSessionStore();
    sessionStorage.clear();
    await expect(login(email, code)).rejects.toThrow("Wrong password.");
  });

  it("refuses offline before asking, a bad code as a counted failure, and a local username's 12 digits as a PIN", async () => {
    const { email } = served.cloud.test.mintTillCode(storeId);
    setOnline(false);
    await expect(login(email, "123456789012")).rejects.toThrow("Admin access needs an internet connection.");
    expect(inspectionRequests()).toEqual([]);
    expect(lockout()).toEqual({});

    setOnline(true);
    await expect(login(email, "123456789012")).rejects.toThrow("Wrong password.");
    expect(lockout()[email].failedAttempts).toBe(1);
    expect(getTillInspectionSession()).toBeNull();

    await expect(login("ada", "123456789012")).resolves.toBe(false);
    await expect(login("ada@shop.ng", "123456789012")).resolves.toBe(false);
    expect(inspectionRequests()).toHaveLength(1);
  });

  it("answers the clock while the session stands, and keeps the first end reason", async () => {
    const { code, email } = served.cloud.test.mintTillCode(storeId);
    await login(email, code);
    const { sessionId } = getTillInspectionSession()!;
    await expect(readInspectionServerClock(sessionId)).resolves.toBeInstanceOf(Date);
    await expect(readInspectionServerClock("no-such-session")).resolves.toBeNull();

    await logout();
    expect(getTillInspectionSession()).toBeNull();
    expect(useSessionStore.getState().isInspecting).toBe(false);
    await endAdminTillSession(sessionId, "closed");
    await expect(readInspectionServerClock(sessionId)).resolves.toBeNull();
    expect(served.cloud.test.adminTillSessions().find((row) => row.id === sessionId)).toMatchObject({ end_reason: "signed_out", device_id: expect.any(String) });
  });

  it("ends the session in the cloud once its hard expiry has passed", async () => {
    const { code, email } = served.cloud.test.mintTillCode(storeId, { sessionSeconds: 60 });
    await login(email, code);
    const { sessionId } = getTillInspectionSession()!;
    served.cloud.test.advanceClock(61_000);
    await expect(readInspectionServerClock(sessionId)).resolves.toBeNull();
  });
});

describe("the stand-in's till codes", () => {
  const open = (body: Record<string, unknown>) =>
    fetch(`${served.cloud.apiUrl}/app/admin-till-session`, { method: "POST", headers: { "Content-Type": "application/json" }, body: JSON.stringify(body) });

  it("opens a session only for the code's administrator and store, refusing every other pairing alike", async () => {
    const owner = served.cloud.test.seedAccount({ email: `inspector-${Date.now()}@example.test`, password: "correct horse", store_name: "Main" });
    const other = served.cloud.test.seedAccount({ email: `other-${Date.now()}@example.test`, password: "correct horse", store_name: "Elsewhere" });
    const { code, email } = served.cloud.test.mintTillCode(owner.store.id);
    const expired = served.cloud.test.mintTillCode(owner.store.id, { expiresAt: new Date(Date.now() - 1000).toISOString() });
    const refused = [
      { email: other.user.email, code, store_id: owner.store.id },
      { email, code, store_id: other.store.id },
      { email, code, store_id: null },
      { email, code: expired.code, store_id: owner.store.id },
    ];
    for (const body of refused) {
      const response = await open(body);
      expect([response.status, await response.json()]).toEqual([422, { message: "Invalid email or code." }]);
    }
    // None of those used the code up.
    const granted = await open({ email: email.toUpperCase(), code, store_id: owner.store.id });
    expect(granted.status).toBe(200);
    expect(await granted.json()).toMatchObject({ session_id: expect.any(String), expires_in: 3600, admin: { email } });
    const cashier = served.cloud.test.seedStaff(owner.accountId, { email: `cashier-${Date.now()}@example.test`, password: "x", role: "cashier" });
    expect(() => served.cloud.test.mintTillCode(owner.store.id, { userId: cashier.id })).toThrow("A cashier cannot inspect a till");
  });
});

describe("support hand-over code", () => {
  beforeEach(() => {
    pointClientAt(served.cloud);
    vi.spyOn(console, "warn").mockImplementation(() => {});
    vi.spyOn(console, "error").mockImplementation(() => {});
  });
  afterEach(() => vi.restoreAllMocks());

  it("trades a code once for a token of the store user and their record", async () => {
    const seeded = served.cloud.test.seedAccount({ email: `handoff-${Date.now()}@example.test`, password: "correct horse", first_name: "Bola", store_name: "Main" });
    const { code } = served.cloud.test.mintHandoffCode(seeded.user.id);
    const answer = await apiClient.consumeHandoffCode(code);
    expect(answer.user).toMatchObject({ id: seeded.user.id, email: seeded.user.email, first_name: "Bola", role: "store_owner" });
    expect((await fetch(`${served.cloud.apiUrl}/user`, { headers: { Authorization: `Bearer ${answer.token}` } })).status).toBe(200);
    const again = await fetch(`${served.cloud.apiUrl}/auth/handoff/consume`, { method: "POST", headers: { "Content-Type": "application/json" }, body: JSON.stringify({ code }) });
    expect(again.status).toBe(422);
  });
});
