// @vitest-environment jsdom
// The front end's cloud client against the stand-in: token refresh, failures, headers, retries.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ApiError, apiClient, getToken, withNetworkRetry } from "../frontend/sync";
import { pointClientAt, signedInOwner, useDevCloud } from "./testing";

const DAY = 86_400_000;
const served = useDevCloud();
// Telemetry arrives in the background, so it is left out of the calls a test looks at.
const calls = () => served.cloud.test.requests().filter((entry) => entry.path !== "/logs/client-error");
const paths = () => calls().map((entry) => `${entry.method} ${entry.path}`);

beforeEach(() => {
  pointClientAt(served.cloud);
  for (const level of ["log", "warn", "error", "debug"] as const) vi.spyOn(console, level).mockImplementation(() => {});
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("proactive refresh", () => {
  it.each([
    { age: 7 * DAY + 1, call: () => apiClient.getProfile(), expected: ["POST /refresh", "GET /user"] },
    { age: 7 * DAY, call: () => apiClient.getProfile(), expected: ["GET /user"] },
    { age: 30 * DAY - 1, call: () => apiClient.login("nobody@example.test", "x").catch(() => null), expected: ["POST /login"] },
  ])("a token $age ms old: $expected", async ({ age, call, expected }) => {
    const owner = signedInOwner(served.cloud);
    vi.useFakeTimers({ toFake: ["Date"], now: Date.now() });
    localStorage.setItem("auth_token_issued_at", String(Date.now() - age));
    await call();
    expect(paths()).toEqual(expected);
    const refreshed = expected.includes("POST /refresh");
    expect(getToken() !== owner.token).toBe(refreshed);
  });
});

describe("a 401", () => {
  it("refreshes once and gives the caller the repeated answer with the new token stored", async () => {
    const owner = signedInOwner(served.cloud);
    const next = served.cloud.test.issueToken(owner.user.id).token;
    served.cloud.test.addFault({ kind: "status", method: "GET", path: "/user", status: 401, body: { message: "Unauthenticated." }, count: 1 });
    served.cloud.test.addFault({ kind: "status", path: "/refresh", status: 200, body: { token: next }, count: 1 });

    const profile = await apiClient.getProfile();

    expect(profile).toMatchObject({ id: owner.user.id, email: owner.email });
    expect(localStorage.getItem("auth_token")).toBe(next);
    expect(paths()).toEqual(["GET /user", "POST /refresh", "GET /user"]);
    expect(calls().at(-1)?.headers.authorization).toBe(`Bearer ${next}`);
  });

  it("clears the token when the repeated request is refused too", async () => {
    signedInOwner(served.cloud);
    served.cloud.test.addFault({ kind: "status", path: "/user", status: 401, body: { message: "Unauthenticated." }, count: 2 });
    const failure = await apiClient.getProfile().catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(ApiError);
    expect(failure).toMatchObject({ status: 401, message: "Unauthenticated." });
    expect(getToken()).toBeNull();
    expect(localStorage.getItem("auth_token")).toBeNull();
  });

  it("shares one refresh between requests refused at the same time", async () => {
    signedInOwner(served.cloud);
    served.cloud.test.addFault({ kind: "status", path: "/user", status: 401, body: { message: "Unauthenticated." }, count: 3 });
    const answers = await Promise.all([apiClient.getProfile(), apiClient.getProfile(), apiClient.getProfile()]);
    expect(answers.every((answer) => typeof answer.id === "string")).toBe(true);
    expect(paths().filter((path) => path === "POST /refresh")).toHaveLength(1);
  });

  it("keeps the token when the refresh fails for another reason, and the first refusal reaches the caller", async () => {
    const owner = signedInOwner(served.cloud);
    served.cloud.test.addFault({ kind: "status", path: "/user", status: 401, body: { message: "Unauthenticated." }, count: 1 });
    served.cloud.test.addFault({ kind: "status", path: "/refresh", status: 500, body: { message: "Server Error" }, count: 1 });
    await expect(apiClient.getProfile()).rejects.toMatchObject({ status: 401 });
    expect(getToken()).toBe(owner.token);
  });

  it("on /login clears the token without trying a refresh", async () => {
    signedInOwner(served.cloud);
    served.cloud.test.addFault({ kind: "status", path: "/login", status: 401, body: { message: "Unauthenticated." }, count: 1 });
    await expect(apiClient.login("a@b.test", "pw")).rejects.toMatchObject({ status: 401 });
    expect(paths()).toEqual(["POST /login"]);
    expect(getToken()).toBeNull();
  });

  it("that a refresh confirms (the token is no longer known) signs the device out", async () => {
    localStorage.setItem("auth_token", "revoked-elsewhere");
    await expect(apiClient.getSessions()).rejects.toMatchObject({ status: 401 });
    expect(paths()).toEqual(["GET /sessions", "POST /refresh"]);
    expect(getToken()).toBeNull();
  });
});

describe("failure answers", () => {
  it.each([
    [{ message: "Store not found." }, "Store not found.", undefined],
    [{ message: "Bad batch", error: { id: ["missing"] }, code: "VALIDATION" }, 'Bad batch - {"id":["missing"]}', "VALIDATION"],
    [{}, "HTTP error! status: 422", undefined],
  ])("%j is thrown as %j", async (body, message, code) => {
    signedInOwner(served.cloud);
    served.cloud.test.addFault({ kind: "status", path: "/stores", status: 422, body, count: 1 });
    await expect(apiClient.getStores()).rejects.toMatchObject({ name: "ApiError", status: 422, message, code });
  });

  it("reports failures as telemetry, except the expected refusals 401 and 410", async () => {
    signedInOwner(served.cloud);
    const { test } = served.cloud;
    test.addFault({ kind: "status", path: "/alerts", status: 410, body: { message: "Gone" }, count: 1 });
    test.addFault({ kind: "status", path: "/announcements", status: 401, body: { message: "Unauthenticated." } });
    test.addFault({ kind: "status", path: "/account-manager", status: 500, body: { message: "Server Error" }, count: 1 });
    for (const call of [() => apiClient.getNotifications(), () => apiClient.getBroadcasts(), () => apiClient.getAccountManager()]) {
      await call().catch(() => null);
    }
    // Telemetry goes out in the background; the last failure's record shows the earlier ones had their turn.
    await vi.waitFor(() => expect(test.clientErrors().some((record) => String(record.body.url).endsWith("/account-manager"))).toBe(true));
    const reported = test
      .clientErrors()
      .map((record) => [String(record.body.url).replace(served.cloud.apiUrl, ""), record.body.status])
      .filter(([route]) => ["/alerts", "/announcements", "/refresh", "/account-manager"].includes(String(route)));
    expect(reported).toEqual([["/account-manager", 500]]);
  });

  it("reports a 200 that is not JSON with its size and both ends", async () => {
    signedInOwner(served.cloud);
    const page = `<html>${"a".repeat(150)}é${"z".repeat(150)}</html>`;
    served.cloud.test.addFault({ kind: "non-json", path: "/user", body: page, count: 1 });
    const failure = (await apiClient.getProfile().catch((error: unknown) => error)) as Error;
    const url = `${served.cloud.apiUrl}/user`;
    expect(failure).not.toHaveProperty("status");
    expect(failure.message).toBe(
      `Expected JSON from ${url} but got a non-JSON 200 response (content-type: text/html, SyntaxError, ` +
        `${Buffer.byteLength(page)} bytes, starts ${JSON.stringify(page.slice(0, 120))}, ends ${JSON.stringify(page.slice(-120))})`,
    );
  });
});

describe("headers", () => {
  it("sends the device headers: no acting user or store before sign-in, both after", async () => {
    await apiClient.login("nobody@example.test", "wrong").catch(() => null);
    localStorage.setItem("kelvo_user", JSON.stringify({ id: "u-1", username: "ada" }));
    localStorage.setItem("kelvo_active_store_id", "s-1");
    await apiClient.login("nobody@example.test", "wrong").catch(() => null);

    const [before, after] = served.cloud.test.requests({ path: "/login" }).map((entry) => entry.headers);
    expect(before["x-device-id"]).toMatch(/^KLV-[0-9A-Z]{1,9}$/);
    expect(before["x-device-label"]).toMatch(/ on /);
    expect(before).not.toHaveProperty("x-acting-user-id");
    expect(before).not.toHaveProperty("x-store-id");
    expect(after).toMatchObject({ "x-acting-user-id": "u-1", "x-store-id": "s-1", "x-device-id": before["x-device-id"] });
    expect(served.cloud.test.requests({ path: "/login" })[0].body).toMatchObject({ device_name: "Client App", device_id: before["x-device-id"] });
  });

  it("sends only X-Store-ID with the broadcasts, and no device header with a plain call", async () => {
    signedInOwner(served.cloud);
    localStorage.setItem("kelvo_active_store_id", "s-1");
    await apiClient.getBroadcasts("s-9").catch(() => null);
    await apiClient.getStores();
    const [broadcasts, stores] = calls().map((entry) => entry.headers);
    expect(broadcasts["x-store-id"]).toBe("s-9");
    for (const headers of [broadcasts, stores]) {
      expect(Object.keys(headers).filter((name) => name.startsWith("x-") && name !== "x-store-id")).toEqual([]);
    }
    expect(stores).not.toHaveProperty("x-store-id");
  });
});

describe("withNetworkRetry", () => {
  it("retries network failures 500 and 1000 ms apart, and never an answered request", async () => {
    const owner = signedInOwner(served.cloud);
    served.cloud.test.addFault({ kind: "refuse", path: "/login", count: 2 });
    const answer = await withNetworkRetry(() => apiClient.login(owner.email, "correct horse"));
    expect(answer.token).toEqual(expect.any(String));
    const times = served.cloud.test.requests({ path: "/login" }).map((entry) => Date.parse(entry.at));
    expect(times).toHaveLength(3);
    expect(times[1] - times[0]).toBeGreaterThanOrEqual(495);
    expect(times[2] - times[1]).toBeGreaterThanOrEqual(995);

    served.cloud.test.clearRequests();
    await expect(withNetworkRetry(() => apiClient.login(owner.email, "wrong horse"))).rejects.toMatchObject({ status: 422 });
    expect(served.cloud.test.requests({ path: "/login" })).toHaveLength(1);
  });
});
