// The stand-in itself: where it listens, what it keeps apart, codes, tokens and CORS.
import { existsSync, readdirSync, readFileSync, statSync } from "node:fs";
import path from "node:path";
import { describe, expect, it } from "vitest";
import { startDevCloud, type DevCloud } from "./server";
import { useDevCloud } from "./testing";

const served = useDevCloud();
const REPO = path.resolve(import.meta.dirname, "..");

async function call(cloud: DevCloud, method: string, route: string, options: { token?: string; body?: unknown; headers?: Record<string, string> } = {}) {
  const response = await fetch(`${cloud.apiUrl}${route}`, {
    method,
    headers: { "Content-Type": "application/json", ...(options.token ? { Authorization: `Bearer ${options.token}` } : {}), ...options.headers },
    body: options.body === undefined ? undefined : JSON.stringify(options.body),
  });
  return { status: response.status, headers: response.headers, body: (await response.json().catch(() => null)) as Record<string, unknown> };
}

let businesses = 0;
function business(cloud: DevCloud) {
  businesses += 1;
  const seeded = cloud.test.seedAccount({ email: `boss${businesses}@example.test`, password: "password1", first_name: "Bola", store_name: `Shop ${businesses}` });
  return { ...seeded, token: cloud.test.issueToken(seeded.user.id, { deviceId: `KLV-B${businesses}` }).token };
}

function filesUnder(dir: string, skip: Set<string>): string[] {
  return readdirSync(dir).flatMap((name) => {
    const full = path.join(dir, name);
    if (skip.has(name)) return [];
    return statSync(full).isDirectory() ? filesUnder(full, skip) : [full];
  });
}

describe("where it runs", () => {
  it("listens on 127.0.0.1 only", async () => {
    await expect(startDevCloud({ host: "0.0.0.0" })).rejects.toThrow(/only on 127\.0\.0\.1/);
    expect(new URL(served.cloud.url).hostname).toBe("127.0.0.1");
  });

  it("is in neither the front end's sources nor its export", () => {
    const sources = filesUnder(path.join(REPO, "frontend"), new Set(["node_modules", ".next", "out"]));
    const exported = existsSync(path.join(REPO, "frontend/out")) ? filesUnder(path.join(REPO, "frontend/out"), new Set()) : [];
    const text = /\.(tsx?|jsx?|mjs|json|html|txt|css)$/;
    const traces = [...sources, ...exported].filter((file) => text.test(file) && /devcloud/i.test(readFileSync(file, "utf8")));
    expect(traces).toEqual([]);
  });
});

describe("accounts", () => {
  it("answers within the token's account only", async () => {
    const mine = business(served.cloud);
    const theirs = business(served.cloud);
    const stores = await call(served.cloud, "GET", "/stores", { token: theirs.token });
    expect((stores.body as unknown as { id: string }[]).map((store) => store.id)).toEqual([theirs.store.id]);
    const sessions = await call(served.cloud, "GET", "/sessions", { token: theirs.token });
    expect((sessions.body as unknown as { device_id: string }[]).map((session) => session.device_id)).toEqual([`KLV-B${businesses}`]);

    const [mySession] = (await call(served.cloud, "GET", "/sessions", { token: mine.token })).body as unknown as { id: string }[];
    expect((await call(served.cloud, "DELETE", `/sessions/${mySession.id}`, { token: theirs.token })).status).toBe(404);
    expect((await call(served.cloud, "PUT", `/stores/${mine.store.id}`, { token: theirs.token, body: { name: "Taken" } })).status).toBe(404);
    expect((await call(served.cloud, "POST", "/app/relink-code", { token: theirs.token, body: { store_id: mine.store.id } })).status).toBe(404);
    expect(((await call(served.cloud, "GET", "/stores", { token: mine.token })).body as unknown as unknown[])[0]).toMatchObject({ id: mine.store.id, name: mine.store.name });
  });

  it("registers a business once and signs its owner in", async () => {
    const fields = { first_name: "Ngozi", last_name: "Eze", email: "Ngozi@Example.test", username: "ngozi", pin: "1234", password: "long enough", store_name: "Eze Pharmacy", store_type: "pharmacy", phone: "08012345678" };
    const first = await call(served.cloud, "POST", "/register", { body: fields });
    expect(first.status).toBe(200);
    expect(first.body).toMatchObject({ token: expect.any(String), user: { id: expect.any(String), email: "ngozi@example.test", role: "store_owner" } });
    const again = await call(served.cloud, "POST", "/register", { body: fields });
    expect(again.status).toBe(422);
    expect(String(again.body.message)).toMatch(/email.*already.*taken/i);
    const login = await call(served.cloud, "POST", "/login", { body: { email: "ngozi@example.test", password: "long enough" } });
    expect(login.body.user).toMatchObject({ id: (first.body.user as { id: string }).id });
    expect((await call(served.cloud, "POST", "/login", { body: { email: "ngozi@example.test", password: "wrong" } })).status).toBe(422);
  });

  it("keeps a refreshed token's predecessor for 60 s", async () => {
    const { token } = business(served.cloud);
    const refreshed = await call(served.cloud, "POST", "/refresh", { token });
    expect(refreshed.body.token).toEqual(expect.any(String));
    served.cloud.test.setClock(Date.now() + 59_000);
    expect((await call(served.cloud, "GET", "/user", { token })).status).toBe(200);
    served.cloud.test.advanceClock(1_000);
    const old = await call(served.cloud, "GET", "/user", { token });
    expect(old).toMatchObject({ status: 401, body: { message: "Unauthenticated." } });
    expect((await call(served.cloud, "GET", "/user", { token: refreshed.body.token as string })).status).toBe(200);
    served.cloud.test.useRealClock();
  });
});

describe("re-link codes", () => {
  it("are made by the store's owner only, work once and expire after 15 minutes", async () => {
    const owner = business(served.cloud);
    const manager = served.cloud.test.seedStaff(owner.accountId, { email: `mgr${businesses}@example.test`, password: "password1", role: "manager", store_id: owner.store.id });
    const managerToken = served.cloud.test.issueToken(manager.id).token;
    const refused = await call(served.cloud, "POST", "/app/relink-code", { token: managerToken, body: { store_id: owner.store.id } });
    expect(refused.status).toBe(403);

    const made = await call(served.cloud, "POST", "/app/relink-code", { token: owner.token, body: { store_id: owner.store.id } });
    const { code, expires_at } = made.body as unknown as { code: string; expires_at: string };
    expect(code).toMatch(/^[A-Z2-9]{8}$/);
    expect(Date.parse(expires_at) - Date.now()).toBeGreaterThan(14 * 60_000);

    const spaced = `${code.slice(0, 4).toLowerCase()} ${code.slice(4)}`;
    const used = await call(served.cloud, "POST", "/app/relink-code/consume", { body: { code: spaced }, headers: { "X-Device-Id": "KLV-TILL2", "X-Device-Label": "Chrome on Linux" } });
    expect(used.body).toMatchObject({ token: expect.any(String), store_id: owner.store.id, user: { id: owner.user.id } });
    const sessions = (await call(served.cloud, "GET", "/sessions", { token: used.body.token as string })).body as unknown as { is_current: boolean }[];
    expect(sessions.find((session) => session.is_current)).toMatchObject({ device_id: "KLV-TILL2", name: "Chrome on Linux" });

    const reused = await call(served.cloud, "POST", "/app/relink-code/consume", { body: { code } });
    expect(reused).toMatchObject({ status: 422, body: { message: "Invalid or expired code." } });

    const late = served.cloud.test.mintRelinkCode(owner.store.id);
    served.cloud.test.setClock(Date.now() + 15 * 60_000 + 1);
    expect((await call(served.cloud, "POST", "/app/relink-code/consume", { body: { code: late.code } })).status).toBe(422);
    served.cloud.test.useRealClock();
  });
});

describe("sessions", () => {
  it("revokes one session or all the others, whose tokens then get 401", async () => {
    const owner = business(served.cloud);
    const other = served.cloud.test.issueToken(owner.user.id, { deviceId: "KLV-OTHER" });
    const third = served.cloud.test.issueToken(owner.user.id, { deviceId: "KLV-THIRD" });
    expect((await call(served.cloud, "DELETE", `/sessions/${other.sessionId}`, { token: owner.token })).body).toMatchObject({ message: "Session revoked" });
    expect((await call(served.cloud, "GET", "/user", { token: other.token })).status).toBe(401);
    await call(served.cloud, "POST", "/sessions/revoke-all", { token: owner.token });
    expect((await call(served.cloud, "GET", "/user", { token: third.token })).status).toBe(401);
    const left = (await call(served.cloud, "GET", "/sessions", { token: owner.token })).body;
    expect(left).toEqual([expect.objectContaining({ is_current: true })]);
  });
});

describe("CORS", () => {
  it.each([
    ["http://127.0.0.1:3000", true],
    ["http://localhost:41000", true],
    ["kelvora://localhost", true],
    ["https://evil.example", false],
    ["http://127.0.0.1.evil.example", false],
  ])("a page from %s is answered: %s", async (origin, allowed) => {
    const preflight = await fetch(`${served.cloud.apiUrl}/user`, {
      method: "OPTIONS",
      headers: { Origin: origin, "Access-Control-Request-Method": "GET", "Access-Control-Request-Headers": "authorization,x-device-id" },
    });
    expect(preflight.headers.get("access-control-allow-origin")).toBe(allowed ? origin : null);
    if (allowed) expect(preflight.headers.get("access-control-allow-headers")).toMatch(/X-Device-Id.*X-Acting-User-Id/);
  });
});

describe("store settings calls", () => {
  it("finds a slug free unless another live store of any account holds its normalised form", async () => {
    const mine = business(served.cloud);
    const theirs = business(served.cloud);
    const check = (slug: string, ignore?: string) =>
      call(served.cloud, "GET", `/stores/check-slug?${new URLSearchParams({ slug, ...(ignore ? { ignore_id: ignore } : {}) })}`, { token: mine.token });
    const theirSlug = theirs.store.slug as string;
    expect((await check(theirSlug.toUpperCase())).body).toEqual({ available: false, slug: theirSlug });
    expect((await check(mine.store.slug as string, mine.store.id)).body).toEqual({ available: true, slug: mine.store.slug });
    expect((await check("  Mama Put Kitchen! ")).body).toEqual({ available: true, slug: "mama-put-kitchen" });
    expect((await check(" ")).status).toBe(422);
    await call(served.cloud, "DELETE", `/stores/${theirs.store.id}`, { token: theirs.token });
    expect((await check(theirSlug)).body).toEqual({ available: true, slug: theirSlug });
  });

  it("answers the account's contact person, or nothing", async () => {
    const shop = business(served.cloud);
    expect((await call(served.cloud, "GET", "/account-manager", { token: shop.token })).body).toEqual({});
    served.cloud.test.setAccountManager(shop.accountId, { name: "Funmi Ade", email: "funmi@kelvora.test", phone: "0803 123 4567" });
    expect((await call(served.cloud, "GET", "/account-manager", { token: shop.token })).body).toEqual({ name: "Funmi Ade", email: "funmi@kelvora.test", phone: "0803 123 4567" });
    expect((await call(served.cloud, "GET", "/account-manager")).status).toBe(401);
  });
});
