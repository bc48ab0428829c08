import { QueryClient, QueryObserver } from "@tanstack/react-query";
import { afterEach, describe, expect, it } from "vitest";
import { execute, query, queueTableInvalidation, setActiveStoreId, setCurrentUser, transaction } from "@/data/db";
import { createTestDatabase, type TestDatabase } from "@/data/testing/test-database";
import {
  connectQueryCacheToDatabase,
  createQueryClient,
  invalidatePendingSyncCount,
  invalidateSyncedTables,
} from "./query-client";
import { type QueryDescription, queryKeys } from "./query-keys";

let test: TestDatabase;
let client: QueryClient;
afterEach(() => {
  client?.clear();
  test?.cleanup();
});

function setUp() {
  test = createTestDatabase("browser");
  client = createQueryClient();
  connectQueryCacheToDatabase(client);
}

async function cache(...descriptions: (QueryDescription | { queryKey: unknown[] })[]) {
  for (const description of descriptions) await client.fetchQuery({ ...description, queryFn: () => "cached" });
}

const stale = (description: { queryKey: readonly unknown[] }) => client.getQueryState(description.queryKey)?.isInvalidated;

describe("cached queries", () => {
  it("marks stale exactly the queries that read a table a committed transaction announced", async () => {
    setUp();
    const touched = [
      queryKeys.dashboard.overview("all"),
      queryKeys.products.withDetails(),
      queryKeys.stockBatches.lowStockAlerts(),
      queryKeys.pos.products(),
      queryKeys.sales.fastMovers(),
      // The customer list carries each customer's spend, so a sale refreshes it.
      queryKeys.customers.all(),
    ];
    const untouched = [queryKeys.heldTransactions.all(), queryKeys.expenses.all(), queryKeys.onlineOrders.all()];
    const withoutTables = { queryKey: ["adHoc"] };
    await cache(...touched, ...untouched, withoutTables);

    await transaction(async (tx) => {
      queueTableInvalidation("sales", tx);
      queueTableInvalidation("stock_batches", tx);
    });

    expect(touched.map(stale)).toEqual(touched.map(() => true));
    expect(untouched.map(stale)).toEqual(untouched.map(() => false));
    expect(stale(withoutTables)).toBe(true);
  });

  it("refetches a shown query when its table is announced, and not for other tables", async () => {
    setUp();
    const fetched: string[][] = [];
    const observer = new QueryObserver(client, {
      ...queryKeys.customers.all(),
      queryFn: async () => {
        const ids = (await query<{ id: string }>("SELECT id FROM customers ORDER BY id")).map((row) => row.id);
        fetched.push(ids);
        return ids;
      },
    });
    const unsubscribe = observer.subscribe(() => {});
    await expect.poll(() => fetched).toEqual([[]]);

    await execute("INSERT INTO expenses (id, category, amount, date) VALUES ('e1', 'rent', 1, '2026-01-01')");
    queueTableInvalidation("expenses");
    await transaction(async (tx) => {
      await tx.execute("INSERT INTO customers (id, first_name) VALUES ('c1', 'Ada')");
      queueTableInvalidation("customers", tx);
    });
    await expect.poll(() => fetched).toEqual([[], ["c1"]]);
    expect(observer.getCurrentResult().data).toEqual(["c1"]);
    unsubscribe();
  });

  it("refreshes after a sync run only by the tables it updated", async () => {
    setUp();
    const customers = queryKeys.customers.all();
    const commission = queryKeys.reseller.commissionList();
    const recent = queryKeys.sales.recent("u1", { start: "2026-01-01", end: "2026-01-31" });
    const withoutTables = { queryKey: ["adHoc"] };
    await cache(customers, commission, recent, withoutTables);

    await invalidateSyncedTables([], client);
    expect([customers, commission, recent, withoutTables].map(stale)).toEqual([false, false, false, false]);

    await invalidateSyncedTables(["customers"], client);
    expect([customers, commission, recent, withoutTables].map(stale)).toEqual([true, true, false, true]);
  });

  it("refreshes the pending-change count alone when asked to", async () => {
    setUp();
    const count = queryKeys.sync.queueCount();
    const other = queryKeys.customers.all();
    const withoutTables = { queryKey: ["adHoc"] };
    await cache(count, other, withoutTables);
    await invalidatePendingSyncCount(client);
    expect([count, other, withoutTables].map(stale)).toEqual([true, false, false]);
  });
});

describe("query keys", () => {
  it("end with the active store and the current user, so a store switch addresses another entry", () => {
    createTestDatabase("browser");
    setCurrentUser({ id: "u1" });
    setActiveStoreId("st1");
    const before = queryKeys.products.detail("p1").queryKey;
    setActiveStoreId("st2");
    const after = queryKeys.products.detail("p1").queryKey;
    expect(before).toEqual(["products", "detail", "p1", "st1", "u1"]);
    expect(after.at(-2)).toBe("st2");
    expect(after.slice(0, -2)).toEqual(before.slice(0, -2));
  });

  it.each([
    [queryKeys.stockBatches.outstandingBackorders([]), ["outstandingBackorders", "all"]],
    [queryKeys.stockBatches.outstandingBackorders(["p1", "p2"]), ["outstandingBackorders", "p1,p2"]],
    [queryKeys.stockMovements.list({ start: "2026-01-01", end: "2026-01-31" }, 1), ["stockMovementsLedger", "2026-01-01", "2026-01-31", true]],
    [queryKeys.expenses.page(), ["expenses", "page", "all", null, "", "All", "", ""]],
    [queryKeys.staff.users(null), ["users", "all"]],
    [queryKeys.activityLog.actions("u9"), ["activityLogActions", "u9"]],
  ])("place their arguments as %j", (description, leading) => {
    expect(description.queryKey.slice(0, -2)).toEqual(leading);
  });
});
