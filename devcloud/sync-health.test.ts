// @vitest-environment jsdom
// The daily health check against the stand-in's counts, the audit prune's cut-off, and the
// quantity reconcile's correction movements.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { execute, query } from "../frontend/data/db";
import type { TestDatabase } from "../frontend/data/testing/test-database";
import { setLastSyncTime } from "../frontend/foundation/storage/named-keys";
import { pruneAuditLog } from "../frontend/sync/audit-prune";
import { checkSyncHealth, reconcileStockQuantities } from "../frontend/sync/health-check";
import { sync } from "../frontend/sync/sync-run";
import { closeOwnerTill, openOwnerTill } from "./sync-testing";
import { type signedInOwner, useDevCloud } from "./testing";

const served = useDevCloud();
const cloud = () => served.cloud;

let db: TestDatabase;
let owner: ReturnType<typeof signedInOwner>;

describe("health check, audit prune and quantity reconcile", () => {
  beforeEach(async () => {
    ({ db, owner } = await openOwnerTill(cloud(), "browser"));
  });

  afterEach(() => closeOwnerTill(db));

  it("resyncs while a deficit shrinks or is new, counts checks that do not improve, and gives up at the second", async () => {
    setLastSyncTime(new Date());
    // Every resync fails at its pull, so the deficit stays; each resync shows as one pull asked for.
    cloud().test.addFault({ kind: "status", status: 500, path: "/app/sync/pull" });
    const resyncs = () => cloud().test.requests({ path: "/app/sync/pull" }).length;
    const serverProducts = (n: number) =>
      cloud().test.seedSyncRecords(owner.store.id, "products", Array.from({ length: n }, (_, i) => ({ id: `p-${i}`, name: `p ${i}`, store_id: owner.store.id })));
    const check = async () => {
      localStorage.removeItem("kelvo_last_sync_health_check");
      await checkSyncHealth();
      return JSON.parse(localStorage.getItem("kelvo_sync_health_deficit_state") ?? "null");
    };
    serverProducts(3);
    expect(await check()).toEqual({ gaps: { products: 3 }, nonImprovingCount: 0 });
    expect(await check()).toEqual({ gaps: { products: 3 }, nonImprovingCount: 1 });
    expect(resyncs()).toBe(2);
    expect(await check()).toEqual({ gaps: { products: 3 }, nonImprovingCount: 2 });
    expect(resyncs()).toBe(2); // given up
    await execute("INSERT INTO products (id, name, store_id) VALUES ('p-0', 'p 0', ?)", [owner.store.id]);
    expect(await check()).toEqual({ gaps: { products: 2 }, nonImprovingCount: 0 });
    expect(resyncs()).toBe(3);
    await execute("INSERT INTO products (id, name, store_id) VALUES ('p-1', 'p 1', ?), ('p-2', 'p 2', ?)", [owner.store.id, owner.store.id]);
    expect(await check()).toBeNull();
    // Within a day of the last check nothing is asked.
    cloud().test.clearRequests();
    await checkSyncHealth();
    expect(cloud().test.requests({ path: "/app/sync/counts" })).toEqual([]);
  });

  it("prunes synced audit rows older than 730 days before the earlier of now and the newest pull stamp, in chunks", async () => {
    const now = Date.parse("2027-06-01T00:00:00.000Z"); // a clock a year ahead of the server
    const stamp = "2026-06-01T00:00:00.000Z";
    await execute("INSERT INTO _sync_state (store_id, table_name, last_synced_at) VALUES (?, 'audit_logs', ?)", [owner.store.id, stamp]);
    const old = "2024-05-01T00:00:00.000Z"; // older than 730 days before the stamp
    const between = "2025-01-01T00:00:00.000Z"; // older than 730 days before now, not before the stamp
    for (let n = 0; n < 450; n++) await execute("INSERT INTO audit_logs (id, action, created_at, _synced) VALUES (?, 'X', ?, 1)", [`old-${n}`, old]);
    await execute("INSERT INTO audit_logs (id, action, created_at, _synced) VALUES ('between', 'X', ?, 1), ('unsynced', 'X', ?, 0), ('queued', 'X', ?, 1)", [between, old, old]);
    await execute("INSERT INTO _sync_queue (table_name, record_id, operation, payload, created_at) VALUES ('audit_logs', 'queued', 'INSERT', '{}', ?)", [old]);
    expect(await pruneAuditLog({ now })).toBe(450);
    expect(await query("SELECT id FROM audit_logs ORDER BY id")).toEqual([{ id: "between" }, { id: "queued" }, { id: "unsynced" }]);
    expect(localStorage.getItem("kelvo_last_audit_log_prune")).toBe(stamp);
    expect(await pruneAuditLog({ now })).toBe(0); // once a day
  });

  it("reconciles after a good sync: the stand-in's correction movements are stored as synced", async () => {
    cloud().test.seedSyncRecords(owner.store.id, "products", [{ id: "p-1", name: "p", store_id: owner.store.id }]);
    cloud().test.seedSyncRecords(owner.store.id, "stock_batches", [{ id: "b-1", product_id: "p-1", store_id: owner.store.id }]);
    cloud().test.seedSyncRecords(owner.store.id, "stock_movements", [{ id: "m-1", stock_batch_id: "b-1", product_id: "p-1", movement_type: "purchase", quantity: 10, store_id: owner.store.id }]);
    expect(await sync()).toMatchObject({ success: true });
    // The shelf holds 7: the batch was corrected here without a movement.
    await execute("UPDATE stock_batches SET quantity = 7 WHERE id = 'b-1'");
    expect(await reconcileStockQuantities()).toEqual({ reconciled: 1, checked: 1 });
    expect(await query("SELECT stock_batch_id, quantity, movement_type, _synced FROM stock_movements WHERE id <> 'm-1'")).toEqual([
      { stock_batch_id: "b-1", quantity: -3, movement_type: "adjustment", _synced: 1 },
    ]);
    expect(await reconcileStockQuantities()).toEqual({ reconciled: 0, checked: 1 });
  });
});
