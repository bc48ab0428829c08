/**
 * Pull windows: per store and table, how far the pull got. The push rewinds a table's window when
 * the server refused a local change, so the next pull brings the server's version back; three
 * rewinds without a completed pull spend the budget, and the fourth restores the baseline instead.
 */
import { logCrash } from "../../foundation/crash-log";
import { sqlFor, type Tx } from "../../data/db";

export const REWIND_BUDGET = 3;

const REWIND_SQL = `INSERT INTO _sync_state (store_id, table_name, last_synced_at, server_cursor, rewind_count, rewound_from)
  VALUES (?, ?, NULL, NULL, 1, NULL)
  ON CONFLICT(store_id, table_name) DO UPDATE SET
    rewound_from = COALESCE(rewound_from, last_synced_at), last_synced_at = NULL, server_cursor = NULL, rewind_count = rewind_count + 1`;

const RESTORE_BASELINE_SQL = `UPDATE _sync_state SET last_synced_at = COALESCE(rewound_from, last_synced_at), rewound_from = NULL, server_cursor = NULL
  WHERE store_id = ? AND table_name = ?`;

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
  const store = storeId ?? "";
  const [window] = await sql.query<{ rewind_count: number }>("SELECT rewind_count FROM _sync_state WHERE store_id = ? AND table_name = ?", [store, table]);
  if (window && Number(window.rewind_count) >= REWIND_BUDGET) {
    await sql.execute(RESTORE_BASELINE_SQL, [store, table]);
    reportSpentRewindBudget(table, reason);
    return false;
  }
  await sql.execute(REWIND_SQL, [store, table]);
  return true;
}
