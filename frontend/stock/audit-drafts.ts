/**
 * Unfinished counts, one per store, kept on the device in `stock_audit_drafts` so a count
 * survives reloads, store and user switches and a dead network. Changes are held in memory and
 * written 400 ms after the last one; pending writes go out at once when the page hides or the
 * writer role is handed over. Only a window that may write (the desktop host, the browser's
 * writer tab) imports or writes drafts, and storage problems never reach the user.
 */
import { useEffect, useState } from "react";
import { create } from "zustand";
import { execute, getActiveStoreId, initDatabase, isWriterTab, onBeforeWriterHandoff, onWriterTabChange, query, saveBrowserImage, usesHostEngine } from "@/data/db";
import { readRaw, removeKey } from "@/foundation/storage/browser-storage";
import { hasCountedAuditRow, type AuditCountRow } from "./audit-rows";

export const DEFAULT_DRAFT_STORE_ID = "default";
export const LEGACY_IMPORT_MARKER_STORE_ID = "__legacy_local_storage_imported__";
/** The browser-storage key of the drafts before they moved into the database. */
export const LEGACY_AUDIT_DRAFT_KEY = "stock-audit-draft";
const SAVE_DELAY_MS = 400;

type Rows = AuditCountRow[];

export interface StockAuditDraftState {
  drafts: Record<string, Rows>;
  items: Rows;
  activeStoreId: string | null;
  loadedStoreId: string | null;
  setActiveStoreId(storeId: string | null): void;
  loadStoreDraft(storeId: string): Promise<void>;
  setItems(next: Rows | ((rows: Rows) => Rows)): void;
  clearDraft(storeId?: string): Promise<void>;
  clearAllDrafts(): Promise<void>;
  hasActiveCount(storeId?: string | null): boolean;
}

const pending = new Map<string, { timer: ReturnType<typeof setTimeout>; rows: Rows }>();

function logDraftError(action: string, error: unknown): void {
  console.error(`[DB] Failed to ${action}:`, error);
}

/** Opens the database; true when this window may write drafts (else the table writes are skipped). */
async function writableDatabase(): Promise<boolean> {
  try {
    await initDatabase();
    return isWriterTab();
  } catch (error) {
    logDraftError("open the database for cycle count drafts", error);
    return false;
  }
}

function parseRows(text: unknown): Rows | null {
  if (typeof text !== "string") return null;
  try {
    const parsed: unknown = JSON.parse(text);
    return Array.isArray(parsed) ? (parsed as Rows) : null;
  } catch {
    return null;
  }
}

async function readDraftRow(storeId: string): Promise<Rows | null> {
  const [row] = await query<{ items_json: string }>("SELECT items_json FROM stock_audit_drafts WHERE store_id = ?", [storeId]);
  return row ? (parseRows(row.items_json) ?? []) : null;
}

/** Writes the store's rows; false when that failed. */
async function writeDraftRow(storeId: string, rows: Rows): Promise<boolean> {
  if (!(await writableDatabase())) return false;
  try {
    await execute("INSERT OR REPLACE INTO stock_audit_drafts (store_id, user_id, items_json, updated_at) VALUES (?, NULL, ?, ?)", [
      storeId,
      JSON.stringify(rows),
      new Date().toISOString(),
    ]);
    return true;
  } catch (error) {
    logDraftError("save the cycle count draft", error);
    return false;
  }
}

async function deleteDraftRows(storeId?: string): Promise<void> {
  if (!(await writableDatabase())) return;
  try {
    if (storeId === undefined) await execute("DELETE FROM stock_audit_drafts");
    else await execute("DELETE FROM stock_audit_drafts WHERE store_id = ?", [storeId]);
  } catch (error) {
    logDraftError("delete the cycle count draft", error);
  }
}

function cancelSave(storeId: string): void {
  const save = pending.get(storeId);
  if (save) clearTimeout(save.timer);
  pending.delete(storeId);
}

function scheduleSave(storeId: string, rows: Rows): void {
  cancelSave(storeId);
  const timer = setTimeout(() => {
    pending.delete(storeId);
    void writeDraftRow(storeId, rows);
  }, SAVE_DELAY_MS);
  pending.set(storeId, { timer, rows });
}

/** Writes every pending save now. */
export async function flushStockAuditDraftSaves(): Promise<void> {
  const saves = [...pending];
  for (const [storeId] of saves) cancelSave(storeId);
  await Promise.all(saves.map(([storeId, save]) => writeDraftRow(storeId, save.rows)));
}

interface LegacyState {
  drafts?: Record<string, unknown>;
  items?: unknown;
  activeStoreId?: unknown;
}

/** The top-level rows of a version-0 draft kept an untouched system figure as their count. */
function withoutUntouchedCounts(rows: Rows): Rows {
  return rows.map((row) => {
    if (row.counted === true || row.countedQty !== row.systemQty) return row;
    const { countedQty: _count, ...rest } = row;
    return rest;
  });
}

/**
 * Moves the old browser-storage draft into the table, once per device. Returns without the marker
 * (to try again later) when a write fails.
 */
async function importLegacyDraft(loadingStoreId: string): Promise<void> {
  const raw = readRaw(LEGACY_AUDIT_DRAFT_KEY);
  if (raw === null || !(await writableDatabase())) return;
  if ((await readDraftRow(LEGACY_IMPORT_MARKER_STORE_ID)) !== null) return;
  let stored: { state?: LegacyState; version?: unknown } & LegacyState;
  try {
    stored = JSON.parse(raw);
    if (stored === null || typeof stored !== "object") throw new Error("not an object");
  } catch {
    console.warn("[Drafts] Unreadable legacy cycle count draft, leaving it in place");
    return;
  }
  const state: LegacyState = stored.state && typeof stored.state === "object" ? stored.state : stored;
  const version = stored.state ? Number(stored.version ?? 0) : 0;
  const listOf = (value: unknown): Rows => (Array.isArray(value) ? (value as Rows) : []);
  const candidates: [string, Rows][] = [];
  for (const [storeId, rows] of Object.entries(state.drafts ?? {})) if (storeId !== DEFAULT_DRAFT_STORE_ID) candidates.push([storeId, listOf(rows)]);
  const topLevel = listOf(state.items);
  candidates.push([typeof state.activeStoreId === "string" && state.activeStoreId ? state.activeStoreId : loadingStoreId, version === 0 ? withoutUntouchedCounts(topLevel) : topLevel]);
  candidates.push([loadingStoreId, listOf(state.drafts?.[DEFAULT_DRAFT_STORE_ID])]);

  for (const [storeId, rows] of candidates) {
    if (!hasCountedAuditRow(rows)) continue;
    const existing = await readDraftRow(storeId);
    if (existing !== null && hasCountedAuditRow(existing)) continue;
    if (!(await writeDraftRow(storeId, rows))) return;
  }
  if (!(await writeDraftRow(LEGACY_IMPORT_MARKER_STORE_ID, []))) return;
  if (usesHostEngine()) {
    removeKey(LEGACY_AUDIT_DRAFT_KEY);
    return;
  }
  const handle = await initDatabase();
  if (handle.engine === "browser" && (await saveBrowserImage(handle.database))) removeKey(LEGACY_AUDIT_DRAFT_KEY);
}

/** The store's stored rows, taking over the rows saved before a store was known. */
async function readStoredDraft(storeId: string): Promise<Rows | null> {
  const own = await readDraftRow(storeId);
  if (own !== null || storeId === DEFAULT_DRAFT_STORE_ID) return own;
  const unassigned = await readDraftRow(DEFAULT_DRAFT_STORE_ID);
  if (unassigned === null) return null;
  if (await writeDraftRow(storeId, unassigned)) await deleteDraftRows(DEFAULT_DRAFT_STORE_ID);
  return unassigned;
}

const storeKey = (storeId: string | null) => storeId ?? getActiveStoreId() ?? DEFAULT_DRAFT_STORE_ID;

export const useStockAuditDraftStore = create<StockAuditDraftState>()((set, get) => ({
  drafts: {},
  items: [],
  activeStoreId: null,
  loadedStoreId: null,

  setActiveStoreId(storeId) {
    const state = get();
    if (storeId === state.activeStoreId) {
      if (storeId !== null && state.loadedStoreId !== storeId) void state.loadStoreDraft(storeId);
      return;
    }
    const drafts = { ...state.drafts };
    if (state.activeStoreId !== null) drafts[state.activeStoreId] = state.items;
    void flushStockAuditDraftSaves();
    // Rows counted before any store was known go with the first store that has none of its own.
    if (state.activeStoreId === null && storeId !== null && hasCountedAuditRow(state.items) && !hasCountedAuditRow(drafts[storeId] ?? [])) {
      drafts[storeId] = state.items;
      void writeDraftRow(storeId, state.items);
    }
    set({ drafts, activeStoreId: storeId, items: storeId !== null ? (drafts[storeId] ?? []) : [], loadedStoreId: null });
    if (storeId !== null) void get().loadStoreDraft(storeId);
  },

  async loadStoreDraft(storeId) {
    let stored: Rows | null = null;
    if (await writableDatabase()) {
      try {
        await importLegacyDraft(storeId);
      } catch (error) {
        logDraftError("import the legacy cycle count draft", error);
      }
      try {
        stored = await readStoredDraft(storeId);
      } catch (error) {
        logDraftError("load the cycle count draft", error);
      }
    } else {
      try {
        await initDatabase();
        stored = await readDraftRow(storeId);
      } catch (error) {
        logDraftError("load the cycle count draft", error);
      }
    }
    const state = get();
    const memory = storeId === state.activeStoreId ? state.items : (state.drafts[storeId] ?? []);
    let rows = memory;
    if (!hasCountedAuditRow(memory) && stored !== null) {
      rows = stored;
      cancelSave(storeId);
    }
    const drafts = { ...state.drafts, [storeId]: rows };
    if (storeId === get().activeStoreId) set({ drafts, items: rows, loadedStoreId: storeId });
    else set({ drafts });
  },

  setItems(next) {
    const state = get();
    const rows = typeof next === "function" ? next(state.items) : next;
    const storeId = storeKey(state.activeStoreId);
    set({ items: rows, drafts: { ...state.drafts, [storeId]: rows } });
    scheduleSave(storeId, rows);
  },

  async clearDraft(storeId) {
    const state = get();
    const target = storeId ?? storeKey(state.activeStoreId);
    cancelSave(target);
    const { [target]: _dropped, ...drafts } = state.drafts;
    const showsTarget = storeId === undefined || storeId === state.activeStoreId;
    set(showsTarget ? { drafts, items: [] } : { drafts });
    await deleteDraftRows(target);
  },

  async clearAllDrafts() {
    for (const storeId of [...pending.keys()]) cancelSave(storeId);
    set({ drafts: {}, items: [] });
    removeKey(LEGACY_AUDIT_DRAFT_KEY);
    await deleteDraftRows();
  },

  hasActiveCount(storeId) {
    const state = get();
    if (storeId === undefined || storeId === null || storeId === state.activeStoreId) return hasCountedAuditRow(state.items);
    return hasCountedAuditRow(state.drafts[storeId] ?? []);
  },
}));

export function hasActiveStockAuditCount(storeId?: string | null): boolean {
  return useStockAuditDraftStore.getState().hasActiveCount(storeId);
}

export function clearAllStockAuditDrafts(): Promise<void> {
  return useStockAuditDraftStore.getState().clearAllDrafts();
}

/** Some stored draft has a count. */
async function storedDraftHasCount(): Promise<boolean> {
  try {
    await initDatabase();
    const rows = await query<{ items_json: string }>("SELECT items_json FROM stock_audit_drafts WHERE store_id <> ?", [LEGACY_IMPORT_MARKER_STORE_ID]);
    return rows.some((row) => hasCountedAuditRow(parseRows(row.items_json) ?? []));
  } catch (error) {
    logDraftError("read the cycle count drafts", error);
    return false;
  }
}

/** True when enabled and a count is unfinished on this device: in a stored draft or in the rows now. */
export function useUnfinishedStockCountOnDevice(enabled: boolean): boolean {
  const items = useStockAuditDraftStore((state) => state.items);
  const current = enabled && hasCountedAuditRow(items);
  const [stored, setStored] = useState(false);
  useEffect(() => {
    if (!enabled) return;
    let live = true;
    void storedDraftHasCount().then((found) => {
      if (live) setStored(found);
    });
    return () => {
      live = false;
    };
  }, [enabled, items]);
  return enabled && (current || stored);
}

let lifecycleInstalled = false;

/**
 * Hooks the drafts to the page's life: pending saves are written when the page hides and before
 * the writer role is handed over; when this window becomes the writer, its memory is dropped and
 * the active store's draft is read again from the table it now owns.
 */
export function installStockAuditDraftLifecycle(): void {
  if (lifecycleInstalled || typeof window === "undefined") return;
  lifecycleInstalled = true;
  const flush = () => void flushStockAuditDraftSaves();
  window.addEventListener("pagehide", flush);
  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState === "hidden") flush();
  });
  if (usesHostEngine()) return;
  onBeforeWriterHandoff(() => flushStockAuditDraftSaves());
  onWriterTabChange((isWriter) => {
    if (!isWriter) return;
    for (const storeId of [...pending.keys()]) cancelSave(storeId);
    const { activeStoreId } = useStockAuditDraftStore.getState();
    useStockAuditDraftStore.setState({ drafts: {}, items: [], loadedStoreId: null });
    if (activeStoreId !== null) void useStockAuditDraftStore.getState().loadStoreDraft(activeStoreId);
  });
}
