// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { query } from "@/data/db";
import { ENGINES, type TestDatabase } from "@/data/testing/test-database";
import type { AuditCountRow } from "./audit-rows";
import { LEGACY_AUDIT_DRAFT_KEY, LEGACY_IMPORT_MARKER_STORE_ID, flushStockAuditDraftSaves, hasActiveStockAuditCount, useStockAuditDraftStore } from "./audit-drafts";
import { STORE_ID, closeShop, openShop } from "./test-fixtures";

const row = (id: string, fields: Partial<AuditCountRow> = {}): AuditCountRow => ({ id, name: id, sku: `SKU-${id}`, category: "Uncategorized", systemQty: 5, ...fields });
const counted = [row("a", { countedQty: 4, counted: true }), row("b", { countedQty: 5, counted: true }), row("c", { countedQty: 0, counted: true })];

const drafts = () => useStockAuditDraftStore.getState();
const storedDrafts = () => query<{ store_id: string; items_json: string; user_id: string | null }>("SELECT store_id, items_json, user_id FROM stock_audit_drafts ORDER BY store_id");

/** A page load: memory empty, then the store context names the active store and its draft is read. */
async function openPage(storeId = STORE_ID): Promise<void> {
  useStockAuditDraftStore.setState({ drafts: {}, items: [], activeStoreId: null, loadedStoreId: null });
  drafts().setActiveStoreId(storeId);
  await vi.waitFor(() => expect(drafts().loadedStoreId).toBe(storeId));
}

let test: TestDatabase | undefined;

describe.each(ENGINES)("count drafts on the %s engine", (engine) => {
  beforeEach(async () => {
    localStorage.clear();
    test = await openShop(engine);
    vi.spyOn(console, "warn").mockImplementation(() => {});
  });
  afterEach(() => {
    closeShop(test);
    vi.restoreAllMocks();
  });

  it("keeps three counted rows through a reload, written once after the last change", async () => {
    await openPage();
    drafts().setItems(counted.slice(0, 1));
    drafts().setItems(counted);
    expect(await storedDrafts()).toEqual([]);
    await vi.waitFor(async () => expect(await storedDrafts()).toHaveLength(1), { timeout: 2000 });
    const [saved] = await storedDrafts();
    expect([saved.store_id, saved.user_id, JSON.parse(saved.items_json)]).toEqual([STORE_ID, null, counted]);

    test!.reopen();
    await openPage();
    expect(drafts().items).toEqual(counted);
    expect(hasActiveStockAuditCount()).toBe(true);

    await drafts().clearDraft();
    expect([drafts().items, await storedDrafts()]).toEqual([[], []]);
  });

  it("takes over rows saved before a store was known", async () => {
    useStockAuditDraftStore.setState({ drafts: {}, items: [], activeStoreId: null, loadedStoreId: null });
    drafts().setItems(counted);
    await flushStockAuditDraftSaves();
    expect((await storedDrafts()).map((d) => d.store_id)).toEqual([STORE_ID]);
  });

  it("imports the old browser-storage draft once and removes it", async () => {
    const legacyTop = [row("a", { countedQty: 5 }), row("b", { countedQty: 3 }), row("c", { countedQty: 5, counted: true })];
    localStorage.setItem(LEGACY_AUDIT_DRAFT_KEY, JSON.stringify({ state: { drafts: { "store-2": counted }, items: legacyTop, activeStoreId: null }, version: 0 }));
    await openPage();
    // Version 0 kept an untouched system figure as the count of unticked rows: that one is dropped.
    expect(drafts().items).toEqual([row("a"), legacyTop[1], legacyTop[2]]);
    expect(localStorage.getItem(LEGACY_AUDIT_DRAFT_KEY)).toBeNull();
    expect((await storedDrafts()).map((d) => [d.store_id, JSON.parse(d.items_json).length])).toEqual([
      [LEGACY_IMPORT_MARKER_STORE_ID, 0],
      [STORE_ID, 3],
      ["store-2", 3],
    ]);

    // Once only: a key written again is not imported over the table.
    await drafts().clearDraft();
    localStorage.setItem(LEGACY_AUDIT_DRAFT_KEY, JSON.stringify({ state: { items: counted }, version: 1 }));
    await openPage();
    expect(drafts().items).toEqual([]);
  });

  it("leaves an unreadable old draft in place", async () => {
    localStorage.setItem(LEGACY_AUDIT_DRAFT_KEY, "{not json");
    await openPage();
    expect(localStorage.getItem(LEGACY_AUDIT_DRAFT_KEY)).toBe("{not json");
    expect(console.warn).toHaveBeenCalledWith("[Drafts] Unreadable legacy cycle count draft, leaving it in place");
    expect(await storedDrafts()).toEqual([]);
  });
});
