/**
 * Unfinished stock adjustments, one per store, kept in browser storage (the shown draft and a map of
 * drafts by store) and mirrored into `stock_adjustment_drafts` 400 ms after the last change, so a
 * draft survives closing the flow, a reload and a store switch. Table trouble is only logged: a
 * draft that cannot be mirrored never stops the user.
 */
import { create } from "zustand";
import { createJSONStorage, persist, type StateStorage } from "zustand/middleware";
import { execute, getActiveStoreId, getDatabase, query } from "@/data/db";
import { readRaw, removeKey, writeRaw } from "@/foundation/storage/browser-storage";
import { DEFAULT_ADJUSTMENT_REASON, resolveAdjustmentDelta } from "./adjustment-reasons";
import { getProductStockQuantity } from "./batches";
import type { StockAdjustmentItem } from "./stock-adjustments";

export const STOCK_ADJUSTMENT_DRAFT_KEY = "stock-adjustment-draft";
const DRAFT_VERSION = 2;
const SAVE_DELAY_MS = 400;
const COUNT_REASON = "inventory_count";

export interface AdjustmentDraftItem {
  productId: string;
  name: string;
  sku: string;
  /** On-hand stock when the quantity was last typed (when added, before that). */
  currentStock: number;
  /** Null until a quantity is typed. */
  quantity: number | null;
  /** Set with a typed quantity; a 0 without it (older drafts) reads as untyped. */
  typed?: boolean;
  unitCost?: number;
}

export interface AdjustmentDraft {
  reason: string;
  note: string;
  items: AdjustmentDraftItem[];
}

interface DraftState {
  activeStoreId: string | null;
  draft: AdjustmentDraft;
  drafts: Record<string, AdjustmentDraft>;
}

export interface StockAdjustmentDraftStore extends DraftState {
  setActiveStoreId(storeId: string | null): void;
  loadStoreDraft(storeId: string): Promise<void>;
  setReason(reason: string): void;
  setNote(note: string): void;
  addItem(item: Omit<AdjustmentDraftItem, "quantity" | "typed">): void;
  /** A typed quantity (null clears it), with the on-hand stock read as it was typed. */
  setQuantity(productId: string, quantity: number | null, currentStock?: number): void;
  removeItem(productId: string): void;
  clearDraft(storeId?: string | null): void;
  clearAllDrafts(): void;
  hasActiveDraft(): boolean;
}

export const emptyAdjustmentDraft = (): AdjustmentDraft => ({ reason: DEFAULT_ADJUSTMENT_REASON, note: "", items: [] });

export function isActiveAdjustmentDraft(draft: AdjustmentDraft | null | undefined): boolean {
  return !!draft && (draft.items.length > 0 || draft.note.trim() !== "");
}

/** Whether the item's quantity was typed: a value with the mark. */
export function isTypedQuantity(item: AdjustmentDraftItem): boolean {
  return item.typed === true && typeof item.quantity === "number";
}

/** The signed delta an item would post: a count posts every typed value (0 included), other reasons a non-zero quantity. */
export function draftItemDelta(reason: string, item: AdjustmentDraftItem): number {
  if (reason === COUNT_REASON) return isTypedQuantity(item) ? resolveAdjustmentDelta(reason, item.quantity as number, item.currentStock) : 0;
  const quantity = isTypedQuantity(item) ? (item.quantity as number) : 0;
  return quantity === 0 ? 0 : resolveAdjustmentDelta(reason, quantity, item.currentStock);
}

/** The items of the draft that would post a delta, as `submitStockAdjustment` takes them. */
export function draftSubmissionItems(draft: AdjustmentDraft): (StockAdjustmentItem & { name: string })[] {
  return draft.items
    .map((item) => ({ productId: item.productId, name: item.name, delta: draftItemDelta(draft.reason, item), unitCost: item.unitCost ?? null }))
    .filter((item) => item.delta !== 0);
}

const isRecord = (value: unknown): value is Record<string, unknown> => typeof value === "object" && value !== null;

function readItem(value: unknown): AdjustmentDraftItem | null {
  if (!isRecord(value) || typeof value.productId !== "string") return null;
  const quantity = typeof value.quantity === "number" && Number.isFinite(value.quantity) ? value.quantity : null;
  const typed = value.typed === true && quantity !== null;
  return {
    productId: value.productId,
    name: typeof value.name === "string" ? value.name : "",
    sku: typeof value.sku === "string" ? value.sku : "",
    currentStock: Number(value.currentStock) || 0,
    quantity: typed ? quantity : null,
    ...(typed ? { typed: true } : {}),
    ...(typeof value.unitCost === "number" && Number.isFinite(value.unitCost) ? { unitCost: value.unitCost } : {}),
  };
}

/** A stored draft in the current form; anything unreadable gives the empty draft's fields. */
export function readAdjustmentDraft(value: unknown): AdjustmentDraft {
  if (!isRecord(value)) return emptyAdjustmentDraft();
  return {
    reason: typeof value.reason === "string" && value.reason ? value.reason : DEFAULT_ADJUSTMENT_REASON,
    note: typeof value.note === "string" ? value.note : "",
    items: Array.isArray(value.items) ? value.items.map(readItem).filter((item): item is AdjustmentDraftItem => item !== null) : [],
  };
}

function readDraftMap(value: unknown): Record<string, AdjustmentDraft> {
  if (!isRecord(value)) return {};
  return Object.fromEntries(Object.entries(value).map(([storeId, draft]) => [storeId, readAdjustmentDraft(draft)]));
}

/** Any stored state, of this version or older, as the current state. */
export function migrateAdjustmentDraftState(saved: unknown): DraftState {
  const state = isRecord(saved) ? saved : {};
  // Version 1 kept the shown draft's fields at the top level.
  const shown = isRecord(state.draft) ? state.draft : state;
  return {
    activeStoreId: typeof state.activeStoreId === "string" ? state.activeStoreId : null,
    draft: readAdjustmentDraft(shown),
    drafts: readDraftMap(state.drafts ?? state.storeDrafts),
  };
}

const pendingSaves = new Map<string, ReturnType<typeof setTimeout>>();

const hasDatabase = () => getDatabase() !== null;

async function writeDraftRow(storeId: string, draft: AdjustmentDraft): Promise<void> {
  if (!hasDatabase()) return;
  try {
    if (isActiveAdjustmentDraft(draft)) {
      await execute("INSERT OR REPLACE INTO stock_adjustment_drafts (store_id, user_id, draft_json, updated_at) VALUES (?, NULL, ?, ?)", [
        storeId,
        JSON.stringify(draft),
        new Date().toISOString(),
      ]);
    } else {
      await execute("DELETE FROM stock_adjustment_drafts WHERE store_id = ?", [storeId]);
    }
  } catch (error) {
    console.error("[Drafts] Failed to save the stock adjustment draft", error);
  }
}

async function deleteDraftRows(storeId: string | null): Promise<void> {
  if (!hasDatabase()) return;
  try {
    if (storeId === null) await execute("DELETE FROM stock_adjustment_drafts");
    else await execute("DELETE FROM stock_adjustment_drafts WHERE store_id = ?", [storeId]);
  } catch (error) {
    console.error("[Drafts] Failed to delete the stock adjustment draft", error);
  }
}

function cancelSave(storeId: string): void {
  const timer = pendingSaves.get(storeId);
  if (timer !== undefined) clearTimeout(timer);
  pendingSaves.delete(storeId);
}

const neverThrowingStorage: StateStorage = { getItem: readRaw, setItem: writeRaw, removeItem: removeKey };

export const useStockAdjustmentDraftStore = create<StockAdjustmentDraftStore>()(
  persist(
    (set, get) => {
      const storeKey = () => get().activeStoreId ?? getActiveStoreId() ?? "default";

      const scheduleSave = (storeId: string) => {
        cancelSave(storeId);
        pendingSaves.set(
          storeId,
          setTimeout(() => {
            pendingSaves.delete(storeId);
            void writeDraftRow(storeId, get().drafts[storeId] ?? emptyAdjustmentDraft());
          }, SAVE_DELAY_MS),
        );
      };

      const change = (next: (draft: AdjustmentDraft) => AdjustmentDraft) => {
        const key = storeKey();
        const draft = next(get().draft);
        set({ draft, drafts: { ...get().drafts, [key]: draft } });
        scheduleSave(key);
      };

      return {
        activeStoreId: null,
        draft: emptyAdjustmentDraft(),
        drafts: {},

        setActiveStoreId(storeId) {
          const { activeStoreId: leaving, draft, drafts } = get();
          if (storeId === leaving) return;
          if (leaving !== null && isActiveAdjustmentDraft(draft)) {
            cancelSave(leaving);
            void writeDraftRow(leaving, draft);
          }
          if (storeId === null) {
            set({ activeStoreId: null, draft: emptyAdjustmentDraft() });
            return;
          }
          // A draft begun before any store was known belongs to the first store.
          if (leaving === null && Object.keys(drafts).every((key) => key === "default") && isActiveAdjustmentDraft(draft)) {
            const { default: _carried, ...rest } = drafts;
            set({ activeStoreId: storeId, draft, drafts: { ...rest, [storeId]: draft } });
            void writeDraftRow(storeId, draft);
          } else {
            set({ activeStoreId: storeId, draft: drafts[storeId] ?? emptyAdjustmentDraft() });
          }
          void get().loadStoreDraft(storeId);
        },

        async loadStoreDraft(storeId) {
          if (!hasDatabase()) return;
          let stored: AdjustmentDraft | null = null;
          try {
            const [row] = await query<{ draft_json: string }>("SELECT draft_json FROM stock_adjustment_drafts WHERE store_id = ?", [storeId]);
            if (row) stored = readAdjustmentDraft(JSON.parse(row.draft_json));
          } catch (error) {
            console.error("[Drafts] Failed to load the stock adjustment draft", error);
            return;
          }
          if (!stored || !isActiveAdjustmentDraft(stored)) return;
          const { drafts, activeStoreId } = get();
          if (isActiveAdjustmentDraft(drafts[storeId])) return;
          set({ drafts: { ...drafts, [storeId]: stored }, ...(storeId === activeStoreId ? { draft: stored } : {}) });
        },

        setReason(reason) {
          change((draft) => ({ ...draft, reason }));
        },
        setNote(note) {
          change((draft) => ({ ...draft, note }));
        },
        addItem(item) {
          change((draft) =>
            draft.items.some((existing) => existing.productId === item.productId) ? draft : { ...draft, items: [...draft.items, { ...item, quantity: null }] },
          );
        },
        setQuantity(productId, quantity, currentStock) {
          change((draft) => ({
            ...draft,
            items: draft.items.map((item) => {
              if (item.productId !== productId) return item;
              const { typed: _typed, ...rest } = item;
              const stock = currentStock ?? item.currentStock;
              return quantity === null || !Number.isFinite(quantity)
                ? { ...rest, quantity: null, currentStock: stock }
                : { ...rest, quantity, typed: true, currentStock: stock };
            }),
          }));
        },
        removeItem(productId) {
          change((draft) => ({ ...draft, items: draft.items.filter((item) => item.productId !== productId) }));
        },

        clearDraft(storeId) {
          const key = storeId ?? storeKey();
          cancelSave(key);
          void deleteDraftRows(key);
          const { [key]: _dropped, ...drafts } = get().drafts;
          const shownIsIt = storeId === undefined || storeId === null || key === get().activeStoreId;
          set({ drafts, ...(shownIsIt ? { draft: emptyAdjustmentDraft() } : {}) });
        },
        clearAllDrafts() {
          for (const key of [...pendingSaves.keys()]) cancelSave(key);
          void deleteDraftRows(null);
          set({ draft: emptyAdjustmentDraft(), drafts: {} });
        },
        hasActiveDraft() {
          return isActiveAdjustmentDraft(get().draft);
        },
      };
    },
    {
      name: STOCK_ADJUSTMENT_DRAFT_KEY,
      version: DRAFT_VERSION,
      storage: createJSONStorage(() => neverThrowingStorage),
      partialize: ({ activeStoreId, draft, drafts }) => ({ activeStoreId, draft, drafts }),
      migrate: (saved) => migrateAdjustmentDraftState(saved),
      merge: (saved, current) => ({ ...current, ...migrateAdjustmentDraftState(saved) }),
    },
  ),
);

/** Whether this device holds an unfinished adjustment for the store. */
export function hasActiveStockAdjustmentDraft(storeId: string | null): boolean {
  return storeHasActiveDraft(useStockAdjustmentDraftStore.getState(), storeId);
}

function storeHasActiveDraft(state: DraftState, storeId: string | null): boolean {
  if (storeId !== null && storeId === state.activeStoreId) return isActiveAdjustmentDraft(state.draft);
  return isActiveAdjustmentDraft(state.drafts[storeId ?? "default"]);
}

export function clearAllStockAdjustmentDrafts(): void {
  useStockAdjustmentDraftStore.getState().clearAllDrafts();
}

/** The same, following the drafts as they change. */
export function useHasActiveStockAdjustmentDraft(storeId: string | null): boolean {
  return useStockAdjustmentDraftStore((state) => storeHasActiveDraft(state, storeId));
}

/**
 * A quantity typed into the draft, then the on-hand stock read again into the item, so that what is
 * posted is measured against the stock as it stands when counted, not when the item was added.
 */
export async function typeAdjustmentQuantity(productId: string, quantity: number | null): Promise<void> {
  const { setQuantity } = useStockAdjustmentDraftStore.getState();
  setQuantity(productId, quantity);
  try {
    const stock = await getProductStockQuantity(productId);
    const item = useStockAdjustmentDraftStore.getState().draft.items.find((entry) => entry.productId === productId);
    if (item) setQuantity(productId, isTypedQuantity(item) ? item.quantity : null, stock);
  } catch (error) {
    console.error("Reading the on-hand stock failed", error);
  }
}
