// Admin till inspection and the support hand-over in chromium, on the product's pages against the
// cloud stand-in: the inspection bar with its countdown and its ends as the cloud records them, and
// the hand-over page that trades the code in the address fragment for a store user's session.
import Database from "better-sqlite3";
import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startDevCloud, type DevCloud } from "../../devcloud/server";
import { SCHEMA_SQL } from "../../frontend/data/schema";
import { expectNoSeriousA11yViolationsInBothModes } from "../lib/a11y";
import { writeKeyval } from "../lib/keyval-store";
import { useServedBrowser } from "../lib/served-browser";

const served = useServedBrowser();
let cloud: DevCloud;
let store: { id: string; accountId: string; ownerId: string };
beforeAll(async () => {
  cloud = await startDevCloud();
  const seeded = cloud.test.seedAccount({ email: "owner@lagos.test", password: "correct horse", first_name: "Ada", store_name: "Lagos Main" });
  store = { id: seeded.store.id, accountId: seeded.accountId, ownerId: seeded.user.id };
});
afterAll(async () => {
  await cloud?.close();
});

const url = (path: string) => `${served.url}${path}`;
const T0 = Date.parse("2026-12-01T09:00:00Z");
const MINUTE = 60_000;

/** The device of the store, with one local account that is not the inspecting administrator. */
function deviceImage(): number[] {
  const db = new Database(":memory:");
  db.exec(SCHEMA_SQL);
  db.prepare("INSERT INTO stores (id, name, store_type) VALUES (?, 'Lagos Main', 'pharmacy')").run(store.id);
  db.prepare("INSERT INTO users (id, first_name, last_name, username, pin, role, store_id, is_active) VALUES ('u-tunde', 'Tunde', 'Bello', 'tunde', '1234', 'admin', ?, 1)").run(store.id);
  const bytes = Array.from(db.serialize());
  db.close();
  return bytes;
}

/** A session the stand-in opened for a minted code, as the till stores it when the request left at `requestedAt`. */
async function openSession(sessionSeconds: number, requestedAt = T0) {
  const { code, email } = cloud.test.mintTillCode(store.id, { sessionSeconds });
  const response = await fetch(`${cloud.apiUrl}/app/admin-till-session`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ email, code, store_id: store.id, device_id: "KLV-TEST" }),
  });
  const answer = (await response.json()) as { session_id: string; expires_in: number; admin: { email: string } };
  return {
    admin: answer.admin,
    sessionId: answer.session_id,
    hardExpiresAt: new Date(requestedAt + answer.expires_in * 1000).toISOString(),
    idleExpiresAt: new Date(requestedAt + 20 * MINUTE).toISOString(),
    storeId: store.id,
    deviceId: "KLV-TEST",
  };
}

type Record = Awaited<ReturnType<typeof openSession>>;

/** A tab of the device whose clock stands at T0 (timers run), with `inspection` stored for this browser session. */
async function deviceTab(inspection?: Record): Promise<Page> {
  const page = await (await served.browser.newContext({ viewport: { width: 1280, height: 800 }, timezoneId: "Africa/Lagos" })).newPage();
  await page.clock.setFixedTime(T0);
  await page.goto(url("/404.html"));
  await writeKeyval(page, "kelvora_db", deviceImage());
  await page.evaluate(
    ({ api, storeId, record }) => {
      localStorage.setItem("kelvo_api_url", api);
      localStorage.setItem("kelvo_active_store_id", storeId);
      if (record) sessionStorage.setItem("kelvo_till_inspection", record);
    },
    { api: cloud.apiUrl, storeId: store.id, record: inspection ? JSON.stringify(inspection) : null },
  );
  return page;
}

const endReason = (sessionId: string) => cloud.test.adminTillSessions().find((row) => row.id === sessionId)?.end_reason ?? null;
const storedInspection = (page: Page) => page.evaluate(() => sessionStorage.getItem("kelvo_till_inspection"));

async function waitForEndReason(sessionId: string, reason: string) {
  await expect.poll(() => endReason(sessionId), { timeout: 10_000 }).toBe(reason);
}

describe("admin till inspection", () => {
  it("sends a window without an inspection from /inspect to /login", async () => {
    const page = await deviceTab();
    await page.goto(url("/inspect"));
    await page.waitForURL(url("/login"));
    await page.context().close();
  });

  it("signs in an e-mail no local account has with a minted 12-digit code, refusing offline and a wrong code", async () => {
    const { code, email } = cloud.test.mintTillCode(store.id);
    const page = await deviceTab();
    await page.goto(url("/login"));
    await page.getByLabel("Username or Email").fill(email);
    const secret = page.getByLabel("PIN or Access code");
    const submit = page.getByRole("button", { name: "Authorize Entry" });
    const toast = (text: string) => page.locator("[data-sonner-toast]", { hasText: text }).waitFor();
    cloud.test.clearRequests();

    await page.context().setOffline(true);
    await secret.fill(code);
    await submit.click();
    await toast("Admin access needs an internet connection.");
    await page.context().setOffline(false);
    expect(cloud.test.requests({ path: "/app/admin-till-session" })).toEqual([]);

    await secret.fill("000000000000");
    await submit.click();
    await toast("Wrong password.");
    const lockout = await page.evaluate(() => JSON.parse(localStorage.getItem("kelvo_login_lockout") ?? "{}"));
    expect(lockout).toEqual({ [email]: expect.objectContaining({ failedAttempts: 1 }) });

    await secret.fill(code);
    await submit.click();
    await page.waitForURL(url("/inspect"));
    await page.getByText(`Read-only admin inspection · ${email} · Lagos Main`).waitFor();
    expect(await page.evaluate(() => localStorage.getItem("kelvo_user"))).toBeNull();
    const requests = cloud.test.requests({ path: "/app/admin-till-session" });
    expect(requests.map((request) => (request.body as { store_id: string }).store_id)).toEqual([store.id, store.id]);
    await page.context().close();
  });

  it("shows the bar over the diagnostics, warns in the last two minutes, stays on request and ends at the hard expiry", async () => {
    const session = await openSession(25 * 60);
    const page = await deviceTab(session);
    await page.goto(url("/inspect"));
    const bar = page.locator("[data-slot=till-inspection-banner]");
    await bar.getByText(`Read-only admin inspection · ${session.admin.email} · Lagos Main`).waitFor();
    await page.getByRole("heading", { name: "Device diagnostics" }).waitFor();
    await page.getByText("What this till believes about its own sync. Read from its local database; nothing is changed by opening this page.").waitFor();
    expect(await bar.getByText(/Ending in/).count()).toBe(0);
    await expectNoSeriousA11yViolationsInBothModes(page, "inspection page");

    // 119 s before the idle deadline, with no activity since the session began.
    const warnedAt = T0 + 20 * MINUTE - 118_600;
    await page.clock.setFixedTime(warnedAt);
    await bar.getByText("Ending in 119s").waitFor();
    await expectNoSeriousA11yViolationsInBothModes(page, "inspection warning");
    await bar.getByRole("button", { name: "Stay signed in" }).click();
    await bar.getByText(/Ending in/).waitFor({ state: "detached" });
    const extended = JSON.parse((await storedInspection(page))!) as Record;
    expect(Date.parse(extended.idleExpiresAt)).toBe(warnedAt + 20 * MINUTE);

    // The hard deadline ends it, though the idle one lies ahead.
    await page.clock.setFixedTime(T0 + 25 * MINUTE + 1_000);
    await page.waitForURL(url("/login"));
    await waitForEndReason(session.sessionId, "expired");
    expect(await storedInspection(page)).toBeNull();
    await page.context().close();
  });

  it("tells the cloud when the page closes or the user ends it, and leaves a session the cloud has ended", async () => {
    const closed = await openSession(3600);
    const page = await deviceTab(closed);
    await page.goto(url("/inspect"));
    // The bar asks for the cloud's clock in the same step that starts listening for the page closing.
    const clockAsked = () =>
      cloud.test.requests({ path: "/app/admin-till-session/server-time" }).some((request) => (request.body as { session_id: string }).session_id === closed.sessionId);
    await expect.poll(clockAsked, { timeout: 10_000 }).toBe(true);
    await page.goto(url("/404.html"));
    await waitForEndReason(closed.sessionId, "closed");

    // The cloud no longer knows the session: its clock check ends it here.
    await page.goto(url("/inspect"));
    await page.waitForURL(url("/login"));
    expect(await storedInspection(page)).toBeNull();

    const ended = await openSession(3600);
    await page.evaluate((record) => sessionStorage.setItem("kelvo_till_inspection", record), JSON.stringify(ended));
    await page.goto(url("/inspect"));
    await page.getByRole("button", { name: "End Session" }).click();
    await page.waitForURL(url("/login"));
    await waitForEndReason(ended.sessionId, "signed_out");
    await page.context().close();
  });
});

describe("support hand-over", () => {
  it("takes the code from the fragment at once, opens the store user's session and keeps the return code", async () => {
    const { code } = cloud.test.mintHandoffCode(store.ownerId);
    const fault = cloud.test.addFault({ kind: "delay", ms: 1_500, path: "/auth/handoff/consume" });
    const page = await deviceTab();
    await page.goto(url(`/auth/callback#code=${code}&return_code=back-to-console`));
    await page.getByText("Signing you in…").waitFor();
    // The fragment goes while the hand-over is still held back by the stand-in, before any redirect.
    await expect.poll(() => page.url()).toBe(url("/auth/callback"));
    await page.waitForURL(url("/dashboard"));
    cloud.test.removeFault(fault);
    await page.getByText("Impersonation Mode").waitFor();
    const stored = await page.evaluate(() => ({
      user: JSON.parse(localStorage.getItem("kelvo_impersonated_user") ?? "null") as { id: string; email: string } | null,
      returnCode: localStorage.getItem("impersonator_handoff_return_code"),
      signedInUser: localStorage.getItem("kelvo_user"),
    }));
    expect(stored).toEqual({ user: expect.objectContaining({ id: store.ownerId, email: "owner@lagos.test" }), returnCode: "back-to-console", signedInUser: null });

    // The code was single use.
    await page.goto(url(`/auth/callback#code=${code}`));
    await page.getByRole("alert").getByText("Invalid or expired handoff code.").waitFor();
    await page.getByText("The link may have expired. Please try again from where you came from.").waitFor();
    await expectNoSeriousA11yViolationsInBothModes(page, "hand-over refused");
    await page.context().close();
  });

  it("signs nobody in without a code", async () => {
    const page = await deviceTab();
    await page.goto(url("/auth/callback"));
    await page.getByRole("alert").getByText("Missing handoff code.").waitFor();
    expect(await page.evaluate(() => localStorage.getItem("kelvo_impersonated_user"))).toBeNull();
    await page.context().close();
  });
});
