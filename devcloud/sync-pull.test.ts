// @vitest-environment jsdom
// The pull against the stand-in, on both engines: the request a device sends, the windows it
// keeps across pages and failures, queued local changes, stock deltas waiting for their batch,
// uniqueness clashes and the retirement of stores an account no longer has.
import { randomUUID } from "node:crypto";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { execute, query } from "../frontend/data/db";
import { ENGINES, type TestDatabase } from "../frontend/data/testing/test-database";
import { setStoredUser } from "../frontend/foundation/storage/named-keys";
import { apiClient } from "../frontend/sync";
import { pullChanges, type SyncPullPage, type SyncPullRequest } from "../frontend/sync/pull";
import { closeOwnerTill, openOwnerTill } from "./sync-testing";
import { type signedInOwner, useDevCloud } from "./testing";

const served = useDevCloud();
const cloud = () => served.cloud;

let db: TestDatabase;
let owner: ReturnType<typeof signedInOwner>;

const windows = () => query<{ table_name: string; last_synced_at: string | null; server_cursor: string | null }>(
  "SELECT table_name, last_synced_at, server_cursor FROM _sync_state WHERE store_id = ? ORDER BY table_name",
  [owner.store.id],
);
const windowOf = async (table: string) => (await windows()).find((window) => window.table_name === table);
const sentRequests = () => cloud().test.requests({ method: "POST", path: "/app/sync/pull" }).map((entry) => entry.body as SyncPullRequest);

/**
 * Watches the client's pull calls: `before(n)` runs before the n-th request (1-based), and each
 * answered page is kept; the stand-in's clock moves a minute after every page.
 */
function watchPages(before: (call: number) => Promise<void> | void = () => {}) {
  const pages: SyncPullPage[] = [];
  const original = apiClient.pullChanges.bind(apiClient);
  vi.spyOn(apiClient, "pullChanges").mockImplementation(async (...args) => {
    await before(pages.length + 1);
    const page = (await original(...args)) as SyncPullPage;
    pages.push(page);
    cloud().test.advanceClock(60_000);
    return page as never;
  });
  return pages;
}

const seed = (table: string, rows: Record<string, unknown>[]) => cloud().test.seedSyncRecords(owner.store.id, table, rows);
const product = (id: string, name = `Product ${id}`) => ({ id, name, store_id: owner.store.id });

// Each test's clock stands still a day after the last one's, past every stamp given before it.
let days = 0;

describe.each(ENGINES)("pull on the %s engine", (engine) => {
  beforeEach(async () => {
    ({ db, owner } = await openOwnerTill(cloud(), engine));
    cloud().test.setClock(Date.now() + ++days * 86_400_000);
  });

  afterEach(() => closeOwnerTill(db));

  it("starts an empty device from nothing and stamps every window with the first page's time", async () => {
    cloud().test.setPullPageSize(2);
    seed("sales", [1, 2, 3].map((n) => ({ id: `s-${n}`, transaction_number: `TXN-${n}`, subtotal: n, total_amount: n, store_id: owner.store.id })));
    const pages = watchPages();
    const result = await pullChanges();
    expect(sentRequests()[0]).toEqual({ last_synced: {}, page_offset: {}, page_cursor: {} });
    expect(pages).toHaveLength(2);
    expect(pages[0].server_timestamp).not.toBe(pages[1].server_timestamp);
    expect(await windows()).toEqual(
      ["sales", "stores", "users"].map((table) => ({ table_name: table, last_synced_at: pages[0].server_timestamp, server_cursor: null })),
    );
    expect(sentRequests()[1]).toMatchObject({ page_offset: { sales: 2, stores: 1, users: 1 }, page_cursor: { sales: { id: "s-2" } } });
    expect(result).toMatchObject({ pulled: 5, updatedTables: expect.arrayContaining(["sales", "stores", "users"]) });
    expect(await query("SELECT id, _synced, _version FROM sales ORDER BY id")).toEqual(["s-1", "s-2", "s-3"].map((id) => ({ id, _synced: 1, _version: 1 })));
  });

  it("resumes an interrupted first pull at its cursor, without a stamp for the unfinished table", async () => {
    cloud().test.setPullPageSize(2);
    seed("sales", [1, 2, 3, 4, 5, 6].map((n) => ({ id: `s-${n}`, transaction_number: `TXN-${n}`, subtotal: n, total_amount: n, store_id: owner.store.id })));
    let failed = false;
    watchPages((call) => {
      if (call !== 3 || failed) return;
      failed = true;
      cloud().test.addFault({ kind: "status", status: 500, path: "/app/sync/pull", count: 1 });
    });
    await expect(pullChanges()).rejects.toThrow();
    const cursor = JSON.parse((await windowOf("sales"))!.server_cursor!);
    expect(cursor).toEqual({ id: "s-4", updated_at: expect.any(String) });
    expect(await windowOf("sales")).toMatchObject({ last_synced_at: null });
    expect(await query("SELECT COUNT(*) AS n FROM sales")).toEqual([{ n: 4 }]);

    cloud().test.clearRequests();
    await pullChanges();
    const [resumed] = sentRequests();
    expect(resumed.page_cursor).toEqual({ sales: cursor });
    expect(resumed.last_synced).not.toHaveProperty("sales");
    expect(Object.keys(resumed.last_synced).sort()).toEqual(["stores", "users"]);
    expect(await query("SELECT COUNT(*) AS n FROM sales")).toEqual([{ n: 6 }]);
    expect(await windowOf("sales")).toMatchObject({ last_synced_at: expect.any(String), server_cursor: null });
  });

  it("brings every write once when writes share a millisecond, and misses none made after a pull", async () => {
    // The stand-in's clock stands still here, so the stamps of these writes run ahead of it.
    seed("products", [product("p-1"), product("p-2"), product("p-3")]);
    await pullChanges();
    expect((await pullChanges()).updatedTables).toEqual(["stores"]);
    await apiClient.updateProfile({ first_name: "Ada", last_name: "Renamed", phone: null });
    seed("products", [product("p-4")]);
    const pulled = await pullChanges();
    expect(pulled.updatedTables.sort()).toEqual(["products", "stores", "users"]);
    expect(pulled.pulled).toBe(3);
    expect(await query("SELECT last_name FROM users WHERE id = ?", [owner.user.id])).toEqual([{ last_name: "Renamed" }]);
  });

  it("keeps a local row with a queued change and the window of its table where it was", async () => {
    seed("products", [product("p-1", "server name"), product("p-2", "other")]);
    await pullChanges();
    const stamp = (await windowOf("products"))!.last_synced_at;
    seed("products", [product("p-1", "server rename"), product("p-2", "other renamed")]);
    await execute("UPDATE products SET name = 'local edit' WHERE id = 'p-1'");
    await execute("INSERT INTO _sync_queue (table_name, record_id, operation, payload, created_at) VALUES ('products', 'p-1', 'UPDATE', '{\"name\":\"local edit\"}', ?)", [new Date().toISOString()]);
    const result = await pullChanges();
    expect(await query("SELECT id, name FROM products ORDER BY id")).toEqual([
      { id: "p-1", name: "local edit" },
      { id: "p-2", name: "other renamed" },
    ]);
    expect((await windowOf("products"))!.last_synced_at).toBe(stamp);
    expect(result.pulled).toBe(2); // stores and p-2; p-1 is held back
  });

  it("applies a batch whose only queued change is its quantity, and never takes the quantity from the row", async () => {
    seed("products", [product("p-1")]);
    seed("stock_batches", [{ id: "b-1", product_id: "p-1", batch_number: "X", quantity: 999, store_id: owner.store.id }]);
    seed("stock_movements", [{ id: "m-1", stock_batch_id: "b-1", product_id: "p-1", movement_type: "purchase", quantity: 10, store_id: owner.store.id }]);
    await pullChanges();
    expect(await query("SELECT quantity FROM stock_batches WHERE id = 'b-1'")).toEqual([{ quantity: 10 }]);
    await execute("INSERT INTO _sync_queue (table_name, record_id, operation, payload, created_at) VALUES ('stock_batches', 'b-1', 'UPDATE', '{\"quantity\":7,\"updated_at\":\"x\"}', ?)", [new Date().toISOString()]);
    seed("stock_batches", [{ id: "b-1", product_id: "p-1", batch_number: "X-renamed", quantity: 555, store_id: owner.store.id }]);
    await pullChanges();
    expect(await query("SELECT batch_number, quantity FROM stock_batches WHERE id = 'b-1'")).toEqual([{ batch_number: "X-renamed", quantity: 10 }]);
  });

  it("stores a movement whose batch comes a page later at once, and settles its delta when the batch is there", async () => {
    cloud().test.setPullPageSize(1);
    seed("products", [product("p-1")]);
    seed("stock_batches", [{ id: "b-0", product_id: "p-1", store_id: owner.store.id }]);
    seed("stock_movements", [{ id: "m-1", stock_batch_id: "b-1", product_id: "p-1", movement_type: "purchase", quantity: 5, store_id: owner.store.id }]);
    seed("stock_batches", [{ id: "b-1", product_id: "p-1", store_id: owner.store.id }]);
    const midway: unknown[] = [];
    watchPages(async (call) => {
      if (call !== 2) return;
      midway.push(await query("SELECT id FROM stock_movements"), await query("SELECT movement_id, stock_batch_id, quantity FROM _pending_stock_deltas"), await windowOf("stock_movements"));
    });
    await pullChanges();
    expect(midway).toEqual([[{ id: "m-1" }], [{ movement_id: "m-1", stock_batch_id: "b-1", quantity: 5 }], undefined]);
    expect(await query("SELECT id, quantity FROM stock_batches ORDER BY id")).toEqual([
      { id: "b-0", quantity: 0 },
      { id: "b-1", quantity: 5 },
    ]);
    expect(await query("SELECT * FROM _pending_stock_deltas")).toEqual([]);
    expect(await windowOf("stock_movements")).toMatchObject({ last_synced_at: expect.any(String), server_cursor: null });
  });

  it("holds a table back for five uniqueness clashes of a row and gives the row up at the sixth", async () => {
    await execute("INSERT INTO users (id, username, email, role) VALUES ('local-user', 'ada', 'ada@example.test', 'manager')");
    seed("users", [{ id: "cloud-user", username: "ada2", email: "ada@example.test", role: "cashier", store_id: owner.store.id }]);
    const states: (string | null)[] = [];
    for (let run = 1; run <= 6; run++) {
      await pullChanges();
      states.push((await windowOf("users"))?.last_synced_at ?? null);
    }
    expect(states.slice(0, 5)).toEqual([null, null, null, null, null]);
    expect(states[5]).toEqual(expect.any(String));
    expect(JSON.parse(localStorage.getItem("kelvo_sync_unique_skip_counts")!)).toEqual({ "users:cloud-user": 6 });
    // The account's owner came through every time; only the clashing row is missing.
    expect(await query("SELECT id FROM users ORDER BY id")).toEqual([{ id: "local-user" }, { id: owner.user.id }].sort((a, b) => a.id.localeCompare(b.id)));
  });

  it("skips a table the device does not have, and never pulls feedback", async () => {
    seed("loyalty_cards_v9", [{ id: "x-1" }]);
    seed("feedback", [{ id: "f-1", type: "bug" }]);
    seed("products", [product("p-1")]);
    const result = await pullChanges();
    expect(result.updatedTables).not.toContain("loyalty_cards_v9");
    expect(await query("SELECT id FROM products")).toEqual([{ id: "p-1" }]);
    expect(await query("SELECT id FROM feedback WHERE id = 'f-1'")).toEqual([]);
    expect(await windowOf("loyalty_cards_v9")).toBeUndefined();
    await vi.waitFor(async () =>
      expect(await query("SELECT 1 FROM feedback WHERE type = 'bug' AND content LIKE ?", ["%Pull skipped table loyalty_cards_v9: missing from local schema%"])).toHaveLength(1),
      { timeout: 15_000 },
    );
  });

  describe("retiring stores the account no longer has", () => {
    async function localStores(withProductIn?: string) {
      const gone = randomUUID();
      const used = randomUUID();
      await execute("INSERT INTO stores (id, name) VALUES (?, 'Gone'), (?, 'Still used')", [gone, used]);
      await execute("INSERT INTO products (id, name, store_id) VALUES ('p-kept', 'Kept', ?)", [withProductIn ?? used]);
      return { gone, used };
    }
    const live = async () => (await query<{ id: string }>("SELECT id FROM stores WHERE _deleted = 0 ORDER BY id")).map((row) => row.id).sort();

    const cases: [string, () => unknown, boolean][] = [
      ["a full snapshot for the account's owner", () => {}, true],
      ["an incremental pull", async () => void (await execute("INSERT INTO _sync_state (store_id, table_name, last_synced_at) VALUES (?, 'stores', '2026-01-01T00:00:00.000Z')", [owner.store.id])), false],
      ["a user of one store", () => setStoredUser({ id: owner.user.id, role: "store_owner", username: "owner", store_id: owner.store.id }), false],
    ];
    it.each(cases)("%s", async (_, arrange, retires) => {
      const { gone, used } = await localStores();
      await arrange();
      await pullChanges();
      const expected = retires ? [owner.store.id, used] : [owner.store.id, gone, used];
      expect(await live()).toEqual(expected.sort());
    });
  });

  it("answers a refused store with only the account's stores and forgets the store's other windows", async () => {
    seed("products", [product("p-1")]);
    await pullChanges();
    expect((await windows()).map((window) => window.table_name)).toEqual(["products", "stores", "users"]);
    cloud().test.refuseStore(owner.store.id);
    const result = await pullChanges();
    expect(result.refusal).toEqual({ storeId: owner.store.id, accessibleStores: [], storeDeleted: false, reassignedStore: null });
    expect((await windows()).map((window) => window.table_name)).toEqual(["stores", "users"]);
  });
});
