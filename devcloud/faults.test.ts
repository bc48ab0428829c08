// @vitest-environment jsdom
// Each fault switch once, as the front end's cloud client meets it.
import { beforeEach, describe, expect, it, vi } from "vitest";
import { apiClient, getDeviceId, type CloudSession } from "../frontend/sync";
import { pointClientAt, signedInOwner, useDevCloud } from "./testing";

const served = useDevCloud();
const apiCalls = (route: string) => served.cloud.test.requests({ path: route });

beforeEach(() => {
  pointClientAt(served.cloud);
  for (const level of ["log", "warn", "error"] as const) vi.spyOn(console, level).mockImplementation(() => {});
});

describe("fault switches", () => {
  it("refuses the connection, and a network failure carries no status", async () => {
    signedInOwner(served.cloud);
    served.cloud.test.addFault({ kind: "refuse" });
    const failure = await apiClient.getStores().catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(TypeError);
    expect(failure).not.toHaveProperty("status");
    served.cloud.test.clearFaults();
    await expect(apiClient.getStores()).resolves.toHaveLength(1);
  });

  it("answers a chosen status and body without applying, for the given count", async () => {
    signedInOwner(served.cloud);
    served.cloud.test.addFault({ kind: "status", method: "POST", path: "/stores", status: 503, body: { message: "Down for maintenance" }, count: 1 });
    await expect(apiClient.createStore({ name: "Branch" })).rejects.toMatchObject({ status: 503, message: "Down for maintenance" });
    expect(await apiClient.getStores()).toHaveLength(1);
    await apiClient.createStore({ name: "Branch" });
    expect(await apiClient.getStores()).toHaveLength(2);
  });

  it("delays an answer", async () => {
    signedInOwner(served.cloud);
    served.cloud.test.addFault({ kind: "delay", path: "/user", ms: 300 });
    const started = Date.now();
    await apiClient.getProfile();
    expect(Date.now() - started).toBeGreaterThanOrEqual(290);
  });

  it("answers a non-JSON 200", async () => {
    signedInOwner(served.cloud);
    served.cloud.test.addFault({ kind: "non-json", path: "/user" });
    await expect(apiClient.getProfile()).rejects.toThrow(/^Expected JSON from .* non-JSON 200 response \(content-type: text\/html/);
  });

  it.each([
    ["drop-before", 1],
    ["drop-after", 2],
  ] as const)("%s: the call fails on the way and the store count is then %i", async (kind, stores) => {
    signedInOwner(served.cloud);
    served.cloud.test.addFault({ kind, method: "POST", path: "/stores", count: 1 });
    await expect(apiClient.createStore({ name: "Branch" })).rejects.toBeInstanceOf(TypeError);
    expect(await apiClient.getStores()).toHaveLength(stores);
  });

  it("applies a request twice", async () => {
    signedInOwner(served.cloud);
    served.cloud.test.addFault({ kind: "apply-twice", method: "POST", path: "/stores", count: 1 });
    await apiClient.createStore({ name: "Branch" });
    expect((await apiClient.getStores()).map((store) => store.name).sort()).toEqual(["Branch", "Branch", expect.stringMatching(/^Store /)]);
  });

  it("repeats and shuffles a page's rows", async () => {
    const owner = signedInOwner(served.cloud);
    for (const name of ["B", "C"]) served.cloud.test.seedStore(owner.accountId, { name });
    const plain = (await apiClient.getStores()).map((store) => store.name);
    served.cloud.test.addFault({ kind: "repeat-rows", path: "/stores", count: 1 });
    expect((await apiClient.getStores()).map((store) => store.name)).toEqual([...plain, ...plain]);
    served.cloud.test.addFault({ kind: "shuffle-rows", path: "/stores", count: 1 });
    const shuffled = (await apiClient.getStores()).map((store) => store.name);
    expect(shuffled).not.toEqual(plain);
    expect([...shuffled].sort()).toEqual([...plain].sort());
  });

  it("holds requests and answers them out of order", async () => {
    signedInOwner(served.cloud);
    served.cloud.test.addFault({ kind: "hold", method: "POST", path: "/stores", count: 3 });
    const finished: string[] = [];
    await Promise.all(
      ["first", "second", "third"].map(async (name, index) => {
        await new Promise((resolve) => setTimeout(resolve, index * 30));
        await apiClient.createStore({ name });
        finished.push(name);
      }),
    );
    expect(finished).toEqual(["third", "second", "first"]);
  });

  it("cuts one device off until it is healed", async () => {
    const owner = signedInOwner(served.cloud);
    const deviceId = getDeviceId();
    served.cloud.test.cutDevice(deviceId);
    await expect(apiClient.login(owner.email, "correct horse")).rejects.toBeInstanceOf(TypeError);
    const otherDevice = await fetch(`${served.cloud.apiUrl}/login`, {
      method: "POST",
      headers: { "Content-Type": "application/json", "X-Device-Id": "KLV-OTHER" },
      body: JSON.stringify({ email: owner.email, password: "correct horse" }),
    });
    expect(otherDevice.status).toBe(200);
    served.cloud.test.healDevice(deviceId);
    await expect(apiClient.login(owner.email, "correct horse")).resolves.toMatchObject({ token: expect.any(String) });
    expect(apiCalls("/login").map((entry) => entry.status)).toEqual(["dropped", 200, 200]);
    const sessions: CloudSession[] = await apiClient.getSessions();
    expect(sessions.some((session) => session.device_id === deviceId)).toBe(true);
  });
});
