// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { query, transaction } from "@/data/db";
import { ENGINES, type TestDatabase } from "@/data/testing/test-database";
import {
  draftSubmissionItems,
  typeAdjustmentQuantity,
  hasActiveStockAdjustmentDraft,
  migrateAdjustmentDraftState,
  useStockAdjustmentDraftStore,
  type AdjustmentDraftItem,
} from "./adjustment-drafts";
import { clearLocalDrafts } from "./local-drafts";
import { applyStockDelta } from "./stock-delta";
import { addProduct, closeShop, openShop, receiveBatch } from "./test-fixtures";

const item = (productId: string, currentStock: number, quantity: number | null, typed = quantity !== null): AdjustmentDraftItem => ({
  productId,
  name: productId,
  sku: `SKU-${productId}`,
  currentStock,
  quantity,
  ...(typed ? { typed: true } : {}),
});

describe("what a draft submits", () => {
  it.each([
    ["inventory_count", item("zero", 10, 0), -10],
    ["inventory_count", item("untyped", 10, null), null],
    ["inventory_count", item("old zero", 10, 0, false), null],
    ["inventory_count", item("same", 4, 4), null],
    ["damage", item("empty", 10, null), null],
    ["damage", item("zero", 10, 0), null],
    ["damage", item("five", 10, 5), -5],
    ["receive_items", item("four", 0, 4), 4],
  ])("%s with %o posts %s", (reason, entry, delta) => {
    const items = draftSubmissionItems({ reason, note: "", items: [entry] });
    expect(items.map((i) => i.delta)).toEqual(delta === null ? [] : [delta]);
  });

  it("reads older stored states: the shown draft's fields at the top, a 0 without the typed mark as untyped", () => {
    expect(migrateAdjustmentDraftState({ reason: "loss", note: "n", items: [{ productId: "p", quantity: 0, currentStock: 3 }], storeDrafts: { s: { note: "x" } } })).toEqual({
      activeStoreId: null,
      draft: { reason: "loss", note: "n", items: [{ productId: "p", name: "", sku: "", currentStock: 3, quantity: null }] },
      drafts: { s: { reason: "damage", note: "x", items: [] } },
    });
  });
});

describe.each(ENGINES)("adjustment drafts on the %s engine", (engine) => {
  let test: TestDatabase;
  const store = () => useStockAdjustmentDraftStore.getState();
  const rows = () => query<{ store_id: string; user_id: string | null; draft_json: string }>("SELECT store_id, user_id, draft_json FROM stock_adjustment_drafts ORDER BY store_id");

  beforeEach(async () => {
    test = await openShop(engine);
    store().clearAllDrafts();
    useStockAdjustmentDraftStore.setState({ activeStoreId: null });
  });
  afterEach(() => closeShop(test));

  it("keeps one draft per store, mirrors it to the table and brings it back after a switch", async () => {
    store().setActiveStoreId("store-1");
    store().setReason("inventory_count");
    store().addItem({ productId: "p-1", name: "Amoxil", sku: "123", currentStock: 10 });
    store().setQuantity("p-1", 6, 7);
    expect(store().draft.items[0]).toMatchObject({ quantity: 6, typed: true, currentStock: 7 });
    await vi.waitFor(async () => expect((await rows()).map((r) => [r.store_id, r.user_id, JSON.parse(r.draft_json).reason])).toEqual([["store-1", null, "inventory_count"]]));

    store().setActiveStoreId("store-2");
    expect(store().draft.items).toEqual([]);
    expect(hasActiveStockAdjustmentDraft("store-1")).toBe(true);
    expect(hasActiveStockAdjustmentDraft("store-2")).toBe(false);

    // A device whose browser storage lost the draft reads it back from the table.
    useStockAdjustmentDraftStore.setState({ drafts: {} });
    store().setActiveStoreId("store-1");
    await vi.waitFor(() => expect(store().draft.items.map((i) => i.quantity)).toEqual([6]));

    await clearLocalDrafts({ preserveStoreAdjustment: true });
    expect(hasActiveStockAdjustmentDraft("store-1")).toBe(true);
    await clearLocalDrafts({ preserveStoreAudit: true });
    expect(hasActiveStockAdjustmentDraft("store-1")).toBe(false);
    await vi.waitFor(async () => expect(await rows()).toEqual([]));
  });

  it("measures a count against the stock on hand when it is typed, not when the item was added", async () => {
    const product = await addProduct("Amoxil");
    await receiveBatch(product, { units: 10 });
    store().setActiveStoreId("store-1");
    store().setReason("inventory_count");
    store().addItem({ productId: product, name: "Amoxil", sku: "123", currentStock: 10 });
    await transaction((tx) => applyStockDelta({ productId: product, delta: -3, unitCost: 0, reason: "sold", referenceId: "s", referenceType: "sale", batchPrefix: "X", performedBy: null }, tx));

    await typeAdjustmentQuantity(product, 7);
    expect(store().draft.items[0]).toMatchObject({ currentStock: 7, quantity: 7, typed: true });
    expect(draftSubmissionItems(store().draft)).toEqual([]);
    await typeAdjustmentQuantity(product, 0);
    expect(draftSubmissionItems(store().draft).map((item) => item.delta)).toEqual([-7]);
    await typeAdjustmentQuantity(product, null);
    expect(store().draft.items[0]).toMatchObject({ quantity: null });
    expect(store().draft.items[0].typed).toBeUndefined();
  });

  it("carries a draft begun before any store was known over to the first store", async () => {
    const { setActiveStoreId } = await import("@/data/db");
    setActiveStoreId(null);
    store().setNote("count the fridge");
    setActiveStoreId("store-1");
    store().setActiveStoreId("store-1");
    expect(store().drafts).toEqual({ "store-1": { reason: "damage", note: "count the fridge", items: [] } });
    await vi.waitFor(async () => expect((await rows()).map((r) => r.store_id)).toEqual(["store-1"]));
  });
});
