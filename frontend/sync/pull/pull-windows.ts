/**
 * Pull windows: per store and table, how far the pull got. The push rewinds a table's window when
 * the server refused a local change, so the next pull brings the server's version back; three
 * rewinds without a completed pull spend the budget, and the fourth restores the baseline instead.
 */
import { logCrash } from "../../foundation/crash-log";
import { sqlFor, type Tx } from "../../data/db";

export const REWIND_BUDGET = 3;

/** Categories and suppliers are pulled whole on every run, so they never send a stamp or cursor. */
export const TABLES_PULLED_WHOLE: ReadonlySet<string> = new Set(["categories", "suppliers"]);

/** The last row received of a pull that stopped before its table was complete. */
export interface PullCursor {
  updated_at: string;
  id: string;
}

/** One `_sync_state` row. */
export type PullWindow = {
  store_id: string;
  table_name: string;
  last_synced_at: string | null;
  server_cursor: string | null;
  rewind_count: number | null;
  rewound_from: string | null;
};

/** The window statements; every one takes (store, table) first. */
export const PULL_PROGRESS = {
  /** (store, table, cursor): a new window with only its cursor, or the cursor of an existing one. */
  savePosition: `INSERT INTO _sync_state (store_id, table_name, last_synced_at, server_cursor) VALUES (?, ?, NULL, ?)
    ON CONFLICT(store_id, table_name) DO UPDATE SET server_cursor = excluded.server_cursor`,
  /** (store, table, stamp) */
  completeWindow: `INSERT INTO _sync_state (store_id, table_name, last_synced_at, server_cursor, rewind_count, rewound_from) VALUES (?, ?, ?, NULL, 0, NULL)
    ON CONFLICT(store_id, table_name) DO UPDATE SET last_synced_at = excluded.last_synced_at, server_cursor = NULL, rewind_count = 0, rewound_from = NULL`,
  /** (store, table) */
  rewind: `INSERT INTO _sync_state (store_id, table_name, last_synced_at, server_cursor, rewind_count, rewound_from) VALUES (?, ?, NULL, NULL, 1, NULL)
    ON CONFLICT(store_id, table_name) DO UPDATE SET
      rewound_from = COALESCE(rewound_from, last_synced_at), last_synced_at = NULL, server_cursor = NULL, rewind_count = rewind_count + 1`,
  /** (store, table) */
  restoreBaseline: `UPDATE _sync_state SET last_synced_at = COALESCE(rewound_from, last_synced_at), rewound_from = NULL, server_cursor = NULL
    WHERE store_id = ? AND table_name = ?`,
} as const;

const storeKey = (storeId: string | null | undefined) => storeId ?? "";

/** The crash record of a table whose rewind budget is spent. */
export function reportSpentRewindBudget(table: string, reason: string): void {
  void logCrash(
    new Error(
      `Pull window rewind budget (${REWIND_BUDGET}) spent on ${table} by refused re-pushes (${reason}); baseline restored and the incremental pull continues, so this table stops asking for a full re-pull until it drains skip-free`,
    ),
    false,
    { area: "sync-pull-window", table, reason },
  );
}

/** Rewinds the window of (store, table); true when rewound, false when the budget was spent. */
export async function rewindPullWindow(storeId: string | null, table: string, reason: string, tx?: Tx): Promise<boolean> {
  const sql = sqlFor(tx);
  const store = storeKey(storeId);
  const [window] = await sql.query<{ rewind_count: number }>("SELECT rewind_count FROM _sync_state WHERE store_id = ? AND table_name = ?", [store, table]);
  if (window && Number(window.rewind_count) >= REWIND_BUDGET) {
    await sql.execute(PULL_PROGRESS.restoreBaseline, [store, table]);
    reportSpentRewindBudget(table, reason);
    return false;
  }
  await sql.execute(PULL_PROGRESS.rewind, [store, table]);
  return true;
}

export async function savePullPosition(storeId: string | null, table: string, cursor: PullCursor, tx?: Tx): Promise<void> {
  await sqlFor(tx).execute(PULL_PROGRESS.savePosition, [storeKey(storeId), table, JSON.stringify(cursor)]);
}

export async function completePullWindow(storeId: string | null, table: string, stamp: string, tx?: Tx): Promise<void> {
  await sqlFor(tx).execute(PULL_PROGRESS.completeWindow, [storeKey(storeId), table, stamp]);
}

/** Windows whose budget is spent: `feedback`'s goes, any other gets its baseline back. */
export async function restoreExhaustedPullWindows(storeId: string | null, tx?: Tx): Promise<void> {
  const sql = sqlFor(tx);
  const store = storeKey(storeId);
  const spent = await sql.query<{ table_name: string }>("SELECT table_name FROM _sync_state WHERE store_id = ? AND rewind_count >= ?", [store, REWIND_BUDGET]);
  for (const { table_name: table } of spent) {
    if (table === "feedback") {
      await sql.execute("DELETE FROM _sync_state WHERE store_id = ? AND table_name = ?", [store, table]);
      continue;
    }
    await sql.execute(PULL_PROGRESS.restoreBaseline, [store, table]);
    reportSpentRewindBudget(table, "budget still exhausted");
  }
}

function parseCursor(text: string | null): PullCursor | null {
  if (!text) return null;
  try {
    const value: unknown = JSON.parse(text);
    if (value && typeof value === "object") {
      const { updated_at: updatedAt, id } = value as Record<string, unknown>;
      if (typeof updatedAt === "string" && typeof id === "string") return { updated_at: updatedAt, id };
    }
  } catch {
    // an unparsable cursor is ignored: the table starts from its stamp
  }
  return null;
}

/** Where this store's pull starts: the stamps of completed windows and the cursors of interrupted ones. */
export async function readPullStartState(storeId: string | null, tx?: Tx): Promise<{ lastSyncedMap: Record<string, string>; pageCursors: Record<string, PullCursor> }> {
  const windows = await sqlFor(tx).query<PullWindow>("SELECT * FROM _sync_state WHERE store_id = ?", [storeKey(storeId)]);
  const lastSyncedMap: Record<string, string> = {};
  const pageCursors: Record<string, PullCursor> = {};
  for (const window of windows) {
    if (TABLES_PULLED_WHOLE.has(window.table_name)) continue;
    if (window.last_synced_at) lastSyncedMap[window.table_name] = window.last_synced_at;
    const cursor = parseCursor(window.server_cursor);
    if (cursor) pageCursors[window.table_name] = cursor;
  }
  return { lastSyncedMap, pageCursors };
}

/** The cursor of the last row, or null when it lacks a text `updated_at` or an `id`. */
export function cursorForLastRecord(rows: readonly Record<string, unknown>[]): PullCursor | null {
  const last = rows.at(-1);
  if (!last || typeof last.updated_at !== "string" || (typeof last.id !== "string" && typeof last.id !== "number")) return null;
  return { updated_at: last.updated_at, id: String(last.id) };
}

/** Reads and deletes every window of the store; answers what was read. */
export async function clearPullWindows(storeId: string | null, tx?: Tx): Promise<PullWindow[]> {
  const sql = sqlFor(tx);
  const store = storeKey(storeId);
  const windows = await sql.query<PullWindow>("SELECT * FROM _sync_state WHERE store_id = ?", [store]);
  await sql.execute("DELETE FROM _sync_state WHERE store_id = ?", [store]);
  return windows;
}

/** Puts cleared windows back, unless there are none or the store has windows again. */
export async function restorePullWindows(storeId: string | null, rows: readonly PullWindow[], tx?: Tx): Promise<boolean> {
  if (rows.length === 0) return false;
  const sql = sqlFor(tx);
  const store = storeKey(storeId);
  const [existing] = await sql.query("SELECT 1 FROM _sync_state WHERE store_id = ? LIMIT 1", [store]);
  if (existing) return false;
  for (const row of rows) {
    await sql.execute(
      "INSERT OR REPLACE INTO _sync_state (store_id, table_name, last_synced_at, server_cursor, rewind_count, rewound_from) VALUES (?, ?, ?, ?, ?, ?)",
      [store, row.table_name, row.last_synced_at ?? null, row.server_cursor ?? null, Number(row.rewind_count ?? 0) || 0, row.rewound_from ?? null],
    );
  }
  return true;
}

/** Deletes the store's windows of every table not listed (all of them for an empty list). */
export async function forgetWithheldPullWindows(storeId: string | null, tables: readonly string[], tx?: Tx): Promise<void> {
  const store = storeKey(storeId);
  const sql = sqlFor(tx);
  if (tables.length === 0) {
    await sql.execute("DELETE FROM _sync_state WHERE store_id = ?", [store]);
    return;
  }
  await sql.execute(`DELETE FROM _sync_state WHERE store_id = ? AND table_name NOT IN (${tables.map(() => "?").join(", ")})`, [store, ...tables]);
}
