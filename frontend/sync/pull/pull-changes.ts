/**
 * The pull: page by page, every row that changed on the server since this device's last complete
 * pull of each table goes into the local tables, each page in one transaction with the batches it
 * touched recomputed, and each table's window remembers how far it got.
 */
import { transaction, type Tx } from "../../data/db";
import { logCrash } from "../../foundation/crash-log";
import { keepPulledRecostRows, recomputeBatchQuantities, recostSalesTouchedByPull, type PulledRecostRow } from "../../stock";
import { apiClient } from "../api-client";
import {
  applyDeferredStockDeltas,
  countDeferredStockDeltas,
  discardDeferredStockDeltas,
  type DeferredStockDelta,
} from "../conflicts/deferred-stock-deltas";
import { isDuplicateNameTable, mergeLocalDuplicates } from "../conflicts/identity-remap";
import { readStoreRefusal, type StoreRefusal } from "../store-refusal";
import { resolveSyncRun, type SyncRun } from "../sync-run-identity";
import { applyPulledRows, getValidColumns, type ApplyContext, type PulledRow, type PullSkip } from "./apply-records";
import { retireAbsentStores, storesSnapshotIsAccountWide } from "./retire-stores";
import {
  completePullWindow,
  cursorForLastRecord,
  forgetWithheldPullWindows,
  readPullStartState,
  restoreExhaustedPullWindows,
  rewindPullWindow,
  savePullPosition,
  TABLES_PULLED_WHOLE,
  type PullCursor,
} from "./pull-windows";

export const MAX_PULL_PAGES = 1000;
export const SETUP_CRITICAL_TABLES: readonly string[] = ["stores", "users"];
const REPORTED_SKIPS = 20;

export interface SyncPullRequest {
  last_synced: Record<string, string>;
  page_offset: Record<string, number>;
  page_cursor: Record<string, PullCursor>;
}

export interface SyncPullPage {
  changes?: Record<string, unknown> | null;
  server_timestamp?: string;
  has_more?: Record<string, boolean>;
  refused_store_id?: string;
}

export interface PullResult {
  pulled: number;
  updatedTables: string[];
  refusal?: StoreRefusal;
}

/** What the pull keeps aside for `stock_movements` while some of its deltas wait for their batch. */
interface HeldMovementWindow {
  stamp: string | null;
  position: PullCursor | null;
}

/** One pull's state across its pages. */
class PullSession {
  pulled = 0;
  readonly updatedTables = new Set<string>();
  readonly skips: PullSkip[] = [];
  readonly recost: PulledRecostRow[] = [];
  /** Movements of this pull whose batch had not arrived. */
  deferred = 0;
  readonly offsets: Record<string, number> = {};
  readonly cursors: Record<string, PullCursor> = {};
  readonly skippedTables = new Set<string>();
  readonly missingReported = new Set<string>();
  readonly setupPending = new Set(SETUP_CRITICAL_TABLES);
  readonly heldMovements: HeldMovementWindow = { stamp: null, position: null };
  stamp: string | null = null;
  /** The `stores` rows gathered over this pull's pages, for the retirement of absent stores. */
  readonly storeIds = new Set<string>();
  private readonly storesPulledFromStart: boolean;

  constructor(
    readonly storeId: string | null,
    private readonly lastSynced: Record<string, string>,
    startCursors: Record<string, PullCursor>,
  ) {
    Object.assign(this.cursors, startCursors);
    this.storesPulledFromStart = !Object.hasOwn(lastSynced, "stores") && !Object.hasOwn(startCursors, "stores");
  }

  request(): SyncPullRequest {
    const cursors: Record<string, PullCursor> = {};
    for (const [table, cursor] of Object.entries(this.cursors)) if (!TABLES_PULLED_WHOLE.has(table)) cursors[table] = { ...cursor };
    const lastSynced: Record<string, string> = {};
    for (const [table, stamp] of Object.entries(this.lastSynced)) if (!TABLES_PULLED_WHOLE.has(table)) lastSynced[table] = stamp;
    return { last_synced: lastSynced, page_offset: { ...this.offsets }, page_cursor: cursors };
  }

  /** Applies one page in one transaction. */
  async applyPage(changes: Record<string, unknown>, hasMore: Record<string, unknown>, tx: Tx): Promise<void> {
    const context: ApplyContext = { tx, touched: new Map(), skips: this.skips, deferred: this.deferred };
    const tables = Object.keys(changes).filter((table) => Array.isArray(changes[table]));
    const ordered = [...tables.filter((table) => table === "stock_batches"), ...tables.filter((table) => table !== "stock_batches")];
    const carriedBatches = ordered[0] === "stock_batches";
    for (const [index, table] of ordered.entries()) {
      const rows = changes[table] as PulledRow[];
      if (carriedBatches && index === 1) await settleDeltasAfterBatches(changes, tx);
      const validColumns = await getValidColumns(table, tx);
      if (validColumns.size === 0) {
        this.reportMissingTable(table);
        this.advance(table, rows);
        continue;
      }
      const outcomes = await applyPulledRows(table, rows, validColumns, context);
      if (rows.length > 0) this.updatedTables.add(table);
      this.pulled += outcomes.filter((outcome) => outcome.counted).length;
      if (outcomes.some((outcome) => outcome.skipped)) this.skippedTables.add(table);
      if (table === "stores") for (const row of rows) if (row && (typeof row.id === "string" || typeof row.id === "number")) this.storeIds.add(String(row.id));
      if (isDuplicateNameTable(table)) await mergeLocalDuplicates(table, rows, tx);
      this.advance(table, rows);
      await this.moveWindow(table, hasMore[table] === true, context.deferred > 0, tx);
    }
    this.deferred = context.deferred;
    await recomputeBatchQuantities(context.touched, tx);
  }

  private reportMissingTable(table: string): void {
    if (this.missingReported.has(table)) return;
    this.missingReported.add(table);
    console.warn(`[Sync] This device has no local schema for the pulled table "${table}"; its rows are skipped`);
    void logCrash(new Error(`Pull skipped table ${table}: missing from local schema`), false, { area: "sync-pull", table });
  }

  private advance(table: string, rows: readonly PulledRow[]): void {
    this.offsets[table] = (this.offsets[table] ?? 0) + rows.length;
    const cursor = cursorForLastRecord(rows);
    if (cursor) this.cursors[table] = cursor;
  }

  private async moveWindow(table: string, more: boolean, deferredInPull: boolean, tx: Tx): Promise<void> {
    if (this.skippedTables.has(table)) return;
    const holdAside = table === "stock_movements" && deferredInPull;
    if (more) {
      const cursor = this.cursors[table];
      if (!cursor) return;
      if (holdAside) this.heldMovements.position = cursor;
      else await savePullPosition(this.storeId, table, cursor, tx);
      return;
    }
    this.setupPending.delete(table);
    if (this.stamp === null) return;
    if (holdAside) {
      this.heldMovements.stamp = this.stamp;
      return;
    }
    await completePullWindow(this.storeId, table, this.stamp, tx);
    // Only a whole snapshot of the account's stores can say that a store is gone.
    if (table === "stores" && this.storesPulledFromStart && this.storeIds.size > 0 && storesSnapshotIsAccountWide()) {
      await retireAbsentStores(this.storeIds, tx);
    }
  }

  /** Settles the movement window held aside: pending deltas first (counting attempts), then the window. */
  async settleMovements(): Promise<DeferredStockDelta[]> {
    const pending = await countDeferredStockDeltas();
    const { stamp, position } = this.heldMovements;
    if (pending === 0 && stamp === null && position === null) return [];
    return transaction(async (tx) => {
      const chronic = await applyDeferredStockDeltas({ countAttempts: true }, tx);
      if (stamp !== null) await completePullWindow(this.storeId, "stock_movements", stamp, tx);
      else if (position !== null) await savePullPosition(this.storeId, "stock_movements", position, tx);
      return chronic;
    });
  }
}

/** After a page's batches: deltas of movements that arrive deleted go, the others may settle now. */
async function settleDeltasAfterBatches(changes: Record<string, unknown>, tx: Tx): Promise<void> {
  const movements = Array.isArray(changes.stock_movements) ? (changes.stock_movements as PulledRow[]) : [];
  const deletedIds = movements.filter((row) => row && (row._deleted === true || row._deleted === 1) && row.id !== undefined).map((row) => String(row.id));
  if (deletedIds.length > 0) await discardDeferredStockDeltas(deletedIds, tx);
  await applyDeferredStockDeltas({ countAttempts: false }, tx);
}

async function reportChronicDeltas(storeId: string | null, chronic: readonly DeferredStockDelta[]): Promise<void> {
  if (chronic.length === 0) return;
  await rewindPullWindow(storeId, "stock_batches", "unresolved stock delta");
  for (const delta of chronic) {
    void logCrash(
      new Error(`Pull deferred stock delta unresolved: movement ${delta.movement_id} still has no stock_batches row ${delta.stock_batch_id}`),
      false,
      { area: "sync-pull", table: "stock_movements" },
    );
  }
}

function reportSkips(skips: readonly PullSkip[]): void {
  if (skips.length === 0) return;
  const tables = [...new Set(skips.map((skip) => skip.table))].sort();
  void logCrash(new Error(`Pull skipped ${skips.length} record(s) across ${tables.length} table(s): ${tables.join(", ")}`), false, {
    area: "sync-pull",
    skips: JSON.stringify(skips.slice(0, REPORTED_SKIPS)),
  });
}

const isObject = (value: unknown): value is Record<string, unknown> => value !== null && typeof value === "object" && !Array.isArray(value);

/** Called once by a setup run's pull: true once the setup-critical tables are in, false when the pull failed. */
export type SetupReadyCallback = (ok: boolean) => void;

/** The call-back, called at most once whatever calls it later; its own failure is only logged. */
export function setupReadyOnce(onSetupReady?: SetupReadyCallback): SetupReadyCallback {
  let signalled = false;
  return (ok) => {
    if (signalled) return;
    signalled = true;
    try {
      onSetupReady?.(ok);
    } catch (error) {
      console.warn("[Sync] The setup call-back failed:", error);
    }
  };
}

/**
 * Pulls every page the server has for this device's store (at most 1000). Throws on failure;
 * `onSetupReady` is called exactly once: true as soon as `stores` and `users` are complete,
 * else true at the end, or false when the pull failed.
 */
export async function pullChanges(manual = false, setup = false, onSetupReady?: SetupReadyCallback, run?: SyncRun): Promise<PullResult> {
  const signal = setupReadyOnce(onSetupReady);
  try {
    const result = await runPull(manual, setup, run, () => signal(true));
    signal(true);
    return result;
  } catch (error) {
    await logCrash(error, false, { area: "sync-pull" });
    signal(false);
    throw error;
  }
}

async function runPull(manual: boolean, setup: boolean, run: SyncRun | undefined, setupReady: () => void): Promise<PullResult> {
  const syncRun = resolveSyncRun(run);
  const storeId = syncRun.storeId;
  await restoreExhaustedPullWindows(storeId);
  const start = await readPullStartState(storeId);
  const session = new PullSession(storeId, start.lastSyncedMap, start.pageCursors);
  const chronic: DeferredStockDelta[] = [];
  if ((await countDeferredStockDeltas()) > 0) chronic.push(...(await transaction((tx) => applyDeferredStockDeltas({ countAttempts: true }, tx))));

  let refusal: StoreRefusal | undefined;
  let drained = false;
  let more = true;
  for (let pageNumber = 1; pageNumber <= MAX_PULL_PAGES && more; pageNumber++) {
    const page = await apiClient.pullChanges<SyncPullPage>(session.request(), manual, setup, syncRun.id, storeId);
    if (pageNumber === 1) {
      session.stamp = typeof page?.server_timestamp === "string" && page.server_timestamp !== "" ? page.server_timestamp : null;
      const refused = readStoreRefusal(page, storeId);
      if (refused) {
        refusal = refused;
        const carried = isObject(page.changes) ? Object.keys(page.changes) : [];
        await forgetWithheldPullWindows(storeId, carried);
      }
    }
    const changes = isObject(page?.changes) ? page.changes : null;
    if (!changes || Object.keys(changes).length === 0) {
      drained = true;
      break;
    }
    keepPulledRecostRows(page as { changes: Record<string, PulledRow[]> }, session.recost);
    const hasMore = isObject(page.has_more) ? page.has_more : {};
    await transaction((tx) => session.applyPage(changes, hasMore, tx));
    if (session.setupPending.size === 0) setupReady();
    more = Object.values(hasMore).some((value) => value === true);
  }
  if (drained || !more) await recostSalesTouchedByPull(session.recost, storeId);
  chronic.push(...(await session.settleMovements()));
  await reportChronicDeltas(storeId, chronic);
  reportSkips(session.skips);
  const result: PullResult = { pulled: session.pulled, updatedTables: [...session.updatedTables] };
  if (refusal) result.refusal = refusal;
  return result;
}
