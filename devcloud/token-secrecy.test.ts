// @vitest-environment jsdom
// The bearer token never leaves through the diagnostics: not in the API log ring, a console line,
// a crash row or a telemetry body, whatever way a call fails.
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { query } from "../frontend/data/db";
import { createTestDatabase, type TestDatabase } from "../frontend/data/testing/test-database";
import { logCrash, resetCrashLogMemory } from "../frontend/foundation/crash-log/crash-log";
import { apiClient } from "../frontend/sync";
import { pointClientAt, signedInOwner, useDevCloud } from "./testing";

const served = useDevCloud();
let database: TestDatabase;
const consoleLines: string[] = [];

beforeEach(() => {
  database = createTestDatabase("browser");
  resetCrashLogMemory();
  pointClientAt(served.cloud);
  consoleLines.length = 0;
  for (const level of ["log", "info", "warn", "error", "debug"] as const) {
    vi.spyOn(console, level).mockImplementation((...args: unknown[]) => {
      consoleLines.push(args.map((arg) => (arg instanceof Error ? `${arg.message} ${arg.stack}` : typeof arg === "string" ? arg : JSON.stringify(arg))).join(" "));
    });
  }
});

afterEach(() => {
  database.cleanup();
  vi.restoreAllMocks();
});

it("stays out of every record after a 500, a non-JSON answer, a network failure and a 401", async () => {
  const { token } = signedInOwner(served.cloud);
  const { test } = served.cloud;
  // A careless server echoing the token in its failure body.
  test.addFault({ kind: "status", path: "/user", status: 500, body: { message: "Server Error", token }, count: 1 });
  test.addFault({ kind: "non-json", path: "/sessions", count: 1 });
  test.addFault({ kind: "refuse", path: "/stores", count: 1 });
  test.addFault({ kind: "status", path: "/dashboard/stats", status: 401, body: { message: "Unauthenticated." }, count: 1 });
  test.addFault({ kind: "status", path: "/refresh", status: 401, body: { message: "Unauthenticated." }, count: 1 });

  const calls = [() => apiClient.getProfile(), () => apiClient.getSessions(), () => apiClient.getStores(), () => apiClient.getFleetStats()];
  for (const call of calls) {
    const failure = await call().then(
      () => null,
      (error: unknown) => error,
    );
    expect(failure).toBeInstanceOf(Error);
    expect(String((failure as Error).message)).not.toContain(token);
    await logCrash(failure, false, { area: "sync-test", failure });
  }
  expect(localStorage.getItem("auth_token")).toBeNull();

  // Request telemetry for the 500, the non-JSON answer and the network failure, and crash reports.
  await vi.waitFor(() => expect(test.clientErrors().length).toBeGreaterThanOrEqual(5));
  const crashRows = await query<{ content: string }>("SELECT content FROM feedback WHERE type = 'bug'");
  expect(crashRows.length).toBeGreaterThanOrEqual(3);

  const records = {
    apiLog: JSON.stringify(window.__KLV_API_LOGS__),
    console: consoleLines.join("\n"),
    crashRows: JSON.stringify(crashRows),
    telemetry: JSON.stringify(test.requests({ path: "/logs/client-error" }).map((entry) => entry.body)),
  };
  expect(records.apiLog).toContain("/dashboard/stats");
  for (const [name, text] of Object.entries(records)) expect({ name, leaked: text.includes(token) }).toEqual({ name, leaked: false });
  // The token goes to the API base only, as the bearer of the telemetry calls.
  expect(test.requests({ path: "/logs/client-error" }).every((entry) => !entry.headers.authorization || entry.headers.authorization === `Bearer ${token}`)).toBe(true);
});
