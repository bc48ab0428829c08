// Shared count sessions and the peer freshness of the store's other devices.
import { describe, expect, it } from "vitest";
import type { DevCloud } from "./server";
import { useDevCloud } from "./testing";

const served = useDevCloud();

let businesses = 0;
function business(cloud: DevCloud) {
  businesses += 1;
  const seeded = cloud.test.seedAccount({ email: `counts${businesses}@example.test`, password: "password1", store_name: `Counts ${businesses}` });
  return { ...seeded, token: cloud.test.issueToken(seeded.user.id).token };
}

type Answer = { status: number; body: Record<string, any> };

function tillOf(cloud: DevCloud, token: string, storeId: string, deviceId: string) {
  return async (method: string, route: string, body?: unknown): Promise<Answer> => {
    const response = await fetch(`${cloud.apiUrl}${route}`, {
      method,
      headers: {
        "Content-Type": "application/json",
        Authorization: `Bearer ${token}`,
        "X-Store-Id": storeId,
        "X-Device-Id": deviceId,
        "X-Device-Label": `Till ${deviceId}`,
      },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    return { status: response.status, body: (await response.json()) as Record<string, any> };
  };
}

const item = (productId: string, counted: number | null) => ({ product_id: productId, system_quantity: 5, counted_quantity: counted, counted: counted !== null });

describe("count sessions", () => {
  it("keeps one open session per store, held under a lease that a take-over moves on", async () => {
    const { token, store } = business(served.cloud);
    const a = tillOf(served.cloud, token, store.id, "KLV-A");
    const b = tillOf(served.cloud, token, store.id, "KLV-B");
    expect((await a("GET", "/app/audit-sessions/active?include_items=1")).body).toEqual({ session: null });

    const started = await a("POST", "/app/audit-sessions", { items: [item("p1", null), item("p2", null)] });
    expect(started.status).toBe(200);
    const session = started.body.session;
    expect(session).toMatchObject({ status: "in_progress", active_till_id: "KLV-A", active_till_name: "Till KLV-A", lease_version: 1, total_items_count: 2, counted_items_count: 0 });

    const second = await b("POST", "/app/audit-sessions", { items: [] });
    expect(second.status).toBe(409);
    expect(second.body.session.id).toBe(session.id);
    expect(second.body.message).toEqual(expect.any(String));

    // Items upsert by product; a till that does not hold the lease is refused with the session.
    expect((await a("POST", `/app/audit-sessions/${session.id}/sync-items`, { till_id: "KLV-A", lease_version: 1, items: [item("p1", 4)] })).status).toBe(200);
    const refused = await b("POST", `/app/audit-sessions/${session.id}/sync-items`, { till_id: "KLV-B", lease_version: 1, items: [item("p2", 9)] });
    expect([refused.status, refused.body.session.active_till_id]).toEqual([409, "KLV-A"]);

    const taken = await b("POST", `/app/audit-sessions/${session.id}/takeover`, { till_id: "KLV-B", till_name: "Back office" });
    expect(taken.body.session).toMatchObject({ active_till_id: "KLV-B", active_till_name: "Back office", lease_version: 2, counted_items_count: 1 });
    expect(taken.body.session.items).toEqual([item("p1", 4), item("p2", null)]);

    // The former holder's renewal and an old lease version both conflict.
    expect((await a("POST", `/app/audit-sessions/${session.id}/heartbeat`, { till_id: "KLV-A", lease_version: 1 })).status).toBe(409);
    expect((await b("POST", `/app/audit-sessions/${session.id}/heartbeat`, { till_id: "KLV-B", lease_version: 1 })).status).toBe(409);
    const beat = await b("POST", `/app/audit-sessions/${session.id}/heartbeat`, { till_id: "KLV-B", lease_version: 2 });
    expect(beat.body).toEqual({ lease_expires_at: expect.any(String), lease_version: 2 });

    expect((await b("POST", `/app/audit-sessions/${session.id}/complete`, { till_id: "KLV-B", lease_version: 2, submitted_stock_audit_id: "audit-1" })).status).toBe(200);
    expect(served.cloud.test.auditSessions(store.id)[0]).toMatchObject({ status: "completed", submitted_stock_audit_id: "audit-1" });
    expect((await b("POST", `/app/audit-sessions/${session.id}/heartbeat`, { till_id: "KLV-B", lease_version: 2 })).status).toBe(410);
    expect((await b("POST", "/app/audit-sessions/no-such-session/abandon", { reason: "x" })).status).toBe(404);
    expect((await a("GET", "/app/audit-sessions/active?include_items=0")).body).toEqual({ session: null });
  });

  it("grants nothing on a store outside the token's account, whatever till it names", async () => {
    const mine = business(served.cloud);
    const theirs = business(served.cloud);
    const owner = tillOf(served.cloud, theirs.token, theirs.store.id, "KLV-T");
    const { body } = await owner("POST", "/app/audit-sessions", { items: [] });
    const intruder = tillOf(served.cloud, mine.token, theirs.store.id, "KLV-T");
    expect((await intruder("GET", "/app/audit-sessions/active")).status).toBe(403);
    expect((await intruder("POST", `/app/audit-sessions/${body.session.id}/abandon`, { reason: "x", till_id: "KLV-T", lease_version: 1 })).status).toBe(403);
    // Through its own store the session of another account is unknown.
    const ownStore = tillOf(served.cloud, mine.token, mine.store.id, "KLV-T");
    expect((await ownStore("POST", `/app/audit-sessions/${body.session.id}/abandon`, { reason: "x" })).status).toBe(404);
    expect(served.cloud.test.auditSessions(theirs.store.id)[0]).toMatchObject({ status: "in_progress" });
  });
});

describe("peer freshness", () => {
  it("lists the store's other devices whose last pull is 15 minutes old or more", async () => {
    const { token, store } = business(served.cloud);
    const me = tillOf(served.cloud, token, store.id, "KLV-ME");
    served.cloud.test.setClock(Date.parse("2026-12-20T12:00:00Z"));
    try {
      served.cloud.test.setDevicePull(store.id, "KLV-OLD", "2026-12-20T10:30:00Z", "Front till");
      served.cloud.test.setDevicePull(store.id, "KLV-NEW", "2026-12-20T11:50:00Z", "Back till");
      served.cloud.test.setDevicePull(store.id, "KLV-ME", "2026-12-20T09:00:00Z");
      expect((await me("POST", "/app/sync/pull", {})).status).toBe(200);
      served.cloud.test.setDevicePull(store.id, "KLV-EDGE", "2026-12-20T11:45:00Z");
      expect((await me("GET", "/app/sync/peer-freshness")).body.stale_devices).toEqual([
        { device_id: "KLV-OLD", device_label: "Front till", last_pull_at: "2026-12-20T10:30:00Z", minutes_behind: 90 },
        { device_id: "KLV-EDGE", device_label: null, last_pull_at: "2026-12-20T11:45:00Z", minutes_behind: 15 },
      ]);
    } finally {
      served.cloud.test.useRealClock();
    }
  });
});
