// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { execute, query } from "@/data/db";
import { createTestDatabase, ENGINES, type TestDatabase } from "@/data/testing/test-database";
import { STORAGE_KEYS } from "@/foundation/storage/keys";
import { getRecentUsers } from "../session-storage";
import { useAutoLockStore } from "../auto-lock";
import { formatLockoutRemaining } from "../lockout";
import { logout } from "./session-actions";
import { login, MULTI_STORE_MATCH_MESSAGE, OFFLINE_CLOUD_PASSWORD_MESSAGE, signInAfterCloudRestore } from "./sign-in";
import { getSessionUser, resetSessionStore } from "./session-store";

const HASH = /^\$2b\$10\$[./A-Za-z0-9]{53}$/;

async function addUser(id: string, fields: { username?: string; email?: string; pin?: string; store_id?: string; role?: string }) {
  await execute("INSERT INTO users (id, first_name, username, email, pin, role, store_id, is_active) VALUES (?, ?, ?, ?, ?, ?, ?, 1)", [
    id,
    `First ${id}`,
    fields.username ?? id,
    fields.email ?? null,
    fields.pin ?? "1234",
    fields.role ?? "sales_staff",
    fields.store_id ?? null,
  ]);
}

const storedPin = async (id: string) => (await query<{ pin: string }>("SELECT pin FROM users WHERE id = ?", [id]))[0]?.pin;
const lockoutMap = () => JSON.parse(window.localStorage.getItem(STORAGE_KEYS.loginLockout) ?? "{}");
const loginAudits = () =>
  query<{ action: string; record_id: string; details: string }>(
    "SELECT action, record_id, details FROM audit_logs WHERE action IN ('LOGIN', 'LOGIN_FAILED') ORDER BY created_at",
  );

/** Background writes (the PIN re-hash, audit rows) finish after the sign-in answered; bcrypt is slow on a loaded machine. */
const eventually = (check: () => Promise<void>) => vi.waitFor(check, { timeout: 10_000 });

function setOnline(online: boolean) {
  Object.defineProperty(window.navigator, "onLine", { configurable: true, get: () => online });
}

describe.each(ENGINES)("PIN sign-in (%s engine)", (engine) => {
  let db: TestDatabase;

  beforeEach(async () => {
    window.localStorage.clear();
    window.sessionStorage.clear();
    resetSessionStore();
    setOnline(true);
    db = createTestDatabase(engine);
    await execute("INSERT INTO stores (id, name) VALUES ('store-1', 'Main'), ('store-2', 'Annex')");
  });
  afterEach(() => {
    vi.useRealTimers();
    db.cleanup();
  });

  it("locks an identifier after five wrong PINs and a success clears its count", async () => {
    await addUser("u-ada", { username: "ada", pin: "1234" });
    vi.useFakeTimers({ now: new Date("2026-03-02T10:00:00Z"), toFake: ["Date"] });
    for (let attempt = 1; attempt <= 5; attempt++) await expect(login(" Ada ", "9999")).resolves.toBe(false);
    expect(lockoutMap().ada).toMatchObject({ failedAttempts: 5 });

    // Locked: even the right PIN is refused before the accounts are read.
    await expect(login("ada", "1234")).rejects.toThrow("Too many failed attempts. Try again in 30s.");
    expect(getSessionUser()).toBeNull();

    vi.setSystemTime(new Date("2026-03-02T10:00:31Z"));
    await expect(login("ada", "0000")).resolves.toBe(false);
    // The 6th failure locks for 60 s.
    vi.setSystemTime(new Date("2026-03-02T10:01:30Z"));
    await expect(login("ada", "1234")).rejects.toThrow("Too many failed attempts. Try again in 1s.");

    vi.setSystemTime(new Date("2026-03-02T10:01:32Z"));
    await expect(login("ada", "1234")).resolves.toBe(true);
    expect(lockoutMap()).toEqual({});
  });

  it("signs in with a plain PIN, stores it hashed once and remembers the user", async () => {
    await addUser("u-bola", { username: "bola", pin: "1234", store_id: "store-2" });
    useAutoLockStore.getState().lock();
    await expect(login("bola", "1234")).resolves.toBe(true);
    await eventually(async () => expect(await storedPin("u-bola")).toMatch(HASH));
    const hash = await storedPin("u-bola");

    expect(getSessionUser()).toEqual({ id: "u-bola", first_name: "First u-bola", last_name: "", username: "bola", role: "sales_staff", store_id: "store-2" });
    expect(window.localStorage.getItem(STORAGE_KEYS.activeStoreId)).toBe("store-2");
    expect(window.sessionStorage.getItem("kelvo_session_authenticated")).toBe("1");
    expect(useAutoLockStore.getState().isLocked).toBe(false);
    expect(getRecentUsers().map((user) => user.username)).toEqual(["bola"]);

    await logout();
    await expect(login("bola", "1234")).resolves.toBe(true);
    expect(await storedPin("u-bola")).toBe(hash);
    await eventually(async () => expect((await loginAudits()).filter((row) => row.action === "LOGIN")).toHaveLength(2));
  });

  it("refuses a username and PIN that match staff of two stores and counts one failure", async () => {
    await addUser("u-1", { username: "chi", pin: "4321", store_id: "store-1" });
    await addUser("u-2", { username: "CHI", pin: "4321", store_id: "store-2" });
    await expect(login("chi", "4321")).rejects.toThrow(MULTI_STORE_MATCH_MESSAGE);
    expect(lockoutMap().chi.failedAttempts).toBe(1);
    await eventually(async () => {
      const [audit] = await loginAudits();
      expect(JSON.parse(audit.details)).toEqual({ username: "chi", reason: "ambiguous_multi_store_match", matchedStoreIds: "store-1,store-2" });
    });
  });

  it("creates the bootstrap admin only on an empty device", async () => {
    await expect(login("ADMIN", "0000")).resolves.toBe(true);
    const [admin] = await query("SELECT id, username, role, pin FROM users");
    expect(admin).toMatchObject({ id: "default-admin", username: "admin", role: "admin" });
    expect(admin.pin).toMatch(HASH);

    await logout();
    await execute("UPDATE users SET _deleted = 1");
    await addUser("u-dan", { username: "dan" });
    await expect(login("admin", "0000")).resolves.toBe(false);
    expect(lockoutMap()).toEqual({});
    await eventually(async () => {
      const failed = (await loginAudits()).filter((row) => row.action === "LOGIN_FAILED");
      expect(failed.map((row) => JSON.parse(row.details).reason)).toEqual(["default_admin_blocked_users_exist"]);
    });
  });

  it("asks for a connection before a cloud password offline; four characters stay a PIN check", async () => {
    setOnline(false);
    await expect(login("owner@shop.ng", "secret")).rejects.toThrow(OFFLINE_CLOUD_PASSWORD_MESSAGE);
    await expect(login("owner@shop.ng", "1234")).resolves.toBe(false);
  });

  it("signs nobody in without a secret; the restore entry needs the token it just stored", async () => {
    await addUser("u-eve", { username: "eve", email: "eve@shop.ng" });
    await expect(login("eve@shop.ng")).resolves.toBe(false);
    await expect(signInAfterCloudRestore("eve@shop.ng", "tok-1")).resolves.toBe(false);
    window.localStorage.setItem(STORAGE_KEYS.authToken, "tok-1");
    await expect(signInAfterCloudRestore("eve@shop.ng", "tok-1")).resolves.toBe(true);
    expect(getSessionUser()).toMatchObject({ id: "u-eve", email: "eve@shop.ng" });
  });
});

describe("formatLockoutRemaining", () => {
  it.each([
    [30_000, "30s"],
    [400, "1s"],
    [59_001, "1m"],
    [61_000, "2m"],
    [1_800_000, "30m"],
  ])("%d ms reads %s", (ms, text) => expect(formatLockoutRemaining(ms)).toBe(text));
});
