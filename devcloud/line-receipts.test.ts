// @vitest-environment jsdom
// Received quantities of one order line pushed by several tills: the stand-in adds up each till's
// rise and refuses for good what would take the line above the quantity ordered. Then two real
// tills, each with its own database, receive the same delivery in full through one stand-in.
import { afterEach, describe, expect, it, vi } from "vitest";
import { getDatabase, initDatabase, saveBrowserImage, setActiveStoreId, setCurrentUser } from "../frontend/data/db";
import { createTestDatabase, ENGINES, type TestDatabase } from "../frontend/data/testing/test-database";
import { dismissDroppedReceiptSignal, getDroppedReceiptSignal } from "../frontend/procurement/dropped-receipt";
import { createPurchaseOrder, updatePurchaseOrderStatus } from "../frontend/procurement/purchase-orders";
import { receivePurchaseOrder } from "../frontend/procurement/receiving";
import { insert } from "../frontend/data/writes";
import { connectStockLedger } from "../frontend/stock";
import { sync } from "../frontend/sync/sync-run";
import { pushPacing } from "../frontend/sync/push";
import { closeOwnerTill, openOwnerTill } from "./sync-testing";
import { pointClientAt, signedInOwner, useDevCloud } from "./testing";

const served = useDevCloud();
const cloud = () => served.cloud;

describe("received quantities on the stand-in", () => {
  it("merges each till's rise over what it last synced and refuses a rise past the quantity ordered", async () => {
    pointClientAt(cloud());
    const owner = signedInOwner(cloud());
    const call = async (path: string, device: string, body: unknown) => {
      const response = await fetch(`${cloud().apiUrl}${path}`, {
        method: "POST",
        headers: { "Content-Type": "application/json", Authorization: `Bearer ${owner.token}`, "X-Store-Id": owner.store.id, "X-Device-Id": device },
        body: JSON.stringify(body),
      });
      return response.json();
    };
    let queueId = 0;
    const push = (device: string, operation: string, payload: Record<string, unknown>) =>
      call("/app/sync/push", device, { changes: [{ id: ++queueId, table_name: "purchase_order_items", record_id: "line-1", operation, payload: { id: "line-1", ...payload } }] });
    const stored = () => cloud().test.syncRecords(owner.store.id, "purchase_order_items")[0].data.quantity_received;

    expect((await push("till-a", "INSERT", { po_id: "po-1", bulk_quantity: 10, quantity_received: 0, _version: 1 })).failed).toEqual([]);
    expect((await push("till-a", "UPDATE", { quantity_received: 4, bulk_quantity: 10, _version: 1 })).failed).toEqual([]);
    await call("/app/sync/pull", "till-b", {}); // till B now holds 4
    expect((await push("till-b", "UPDATE", { quantity_received: 7, bulk_quantity: 10, _version: 1 })).failed).toEqual([]);
    expect(stored()).toBe(7);

    const refused = await push("till-a", "UPDATE", { quantity_received: 10, bulk_quantity: 10, _version: 2 });
    expect(refused.failed).toEqual([{ id: queueId, table_name: "purchase_order_items", record_id: "line-1", reason: "quantity_received_exceeds_ordered" }]);
    expect(stored()).toBe(7);
    // A till that never synced the line counts from nothing.
    expect((await push("till-c", "UPDATE", { quantity_received: 3, bulk_quantity: 10, _version: 1 })).failed).toEqual([]);
    expect(stored()).toBe(10);
  });
});

describe.each(ENGINES)("two tills receiving one delivery on the %s engine", (engine) => {
  const tills: TestDatabase[] = [];
  afterEach(() => {
    for (const till of tills.splice(0)) till.cleanup();
    closeOwnerTill(undefined);
    setCurrentUser(null);
  });

  it("keeps the stock of the first receipt, refuses the second till's line for good and warns there until dismissed", async () => {
    const { db: first, owner } = await openOwnerTill(cloud(), engine);
    tills.push(first);
    pushPacing.sleep = async () => {};
    connectStockLedger();
    setCurrentUser({ id: owner.user.id });
    const storage = new Map<TestDatabase, Record<string, string>>();
    /** Leaves the till on screen for another: its database saved, its device storage kept apart. */
    const leave = async (till: TestDatabase) => {
      const handle = getDatabase();
      if (handle?.engine === "browser") await saveBrowserImage(handle.database);
      storage.set(till, { ...localStorage });
    };
    const enter = async (till: TestDatabase) => {
      localStorage.clear();
      for (const [key, value] of Object.entries(storage.get(till) ?? {})) localStorage.setItem(key, value);
      till.reopen();
      await initDatabase();
      setActiveStoreId(owner.store.id);
    };

    const product = await insert("products", { name: "insulin", selling_price: 150, units_per_bulk: 12 });
    const orderId = await createPurchaseOrder(null, null, [{ product_id: product, bulk_quantity: 10, units_per_bulk: 12, unit_cost: 1200 }]);
    await updatePurchaseOrderStatus(orderId, "sent");
    expect(await sync()).toMatchObject({ success: true });
    await leave(first);

    const second = createTestDatabase(engine);
    tills.push(second);
    const shared = { ...localStorage };
    localStorage.clear();
    for (const key of ["kelvo_api_url", "auth_token", "auth_token_issued_at", "kelvo_user"]) if (shared[key]) localStorage.setItem(key, shared[key]);
    await initDatabase();
    setActiveStoreId(owner.store.id);
    expect(await sync()).toMatchObject({ success: true });
    expect(await receivePurchaseOrder(orderId)).toBe("received");
    expect(await sync()).toMatchObject({ success: true });
    await leave(second);

    await enter(first);
    expect(await receivePurchaseOrder(orderId)).toBe("received");
    await sync();
    const answer = cloud().test.pushes().at(-1)!.answer;
    expect(answer.failed.filter((item) => item.table_name === "purchase_order_items").map((item) => item.reason)).toEqual(["quantity_received_exceeds_ordered"]);
    const batches = cloud().test.syncRecords(owner.store.id, "stock_batches");
    expect(batches.map((batch) => batch.data.quantity)).toEqual([120]);

    const signal = await getDroppedReceiptSignal(orderId);
    expect(signal).toMatchObject({ lineCount: 1, conflictIds: [expect.any(Number)] });
    await dismissDroppedReceiptSignal(signal!.conflictIds);
    expect(await getDroppedReceiptSignal(orderId)).toBeNull();
    vi.restoreAllMocks();
  });
});
