import { afterEach, describe, expect, it } from "vitest";
import { execute, query, setActiveStoreId } from "@/data/db";
import { createTestDatabase, ENGINES, type TestDatabase } from "@/data/testing/test-database";
import { promoteDraftPurchaseOrdersToPending } from "./purchase-order-states";

let test: TestDatabase;
afterEach(() => {
  test?.cleanup();
  setActiveStoreId(null);
});

describe.each(ENGINES)("promoteDraftPurchaseOrdersToPending on the %s engine", (engine) => {
  it("moves the active store's live drafts to pending through the record writes, and nothing else", async () => {
    test = createTestDatabase(engine);
    await execute(`INSERT INTO purchase_orders (id, status, store_id, _deleted, _synced) VALUES
      ('po-draft', 'draft', 'A', 0, 1), ('po-deleted', 'draft', 'A', 1, 1), ('po-other', 'draft', 'B', 0, 1),
      ('po-received', 'received', 'A', 0, 1)`);
    setActiveStoreId("A");

    expect(await promoteDraftPurchaseOrdersToPending()).toBe(1);

    expect(await query("SELECT id, status, _synced FROM purchase_orders ORDER BY id")).toEqual([
      { id: "po-deleted", status: "draft", _synced: 1 },
      { id: "po-draft", status: "pending", _synced: 0 },
      { id: "po-other", status: "draft", _synced: 1 },
      { id: "po-received", status: "received", _synced: 1 },
    ]);
    expect(await query("SELECT record_id, operation FROM _sync_queue WHERE table_name = 'purchase_orders'")).toEqual([
      { record_id: "po-draft", operation: "UPDATE" },
    ]);
  });
});
