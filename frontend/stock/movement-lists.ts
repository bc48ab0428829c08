/**
 * The stock ledger as lists for people, and the one entry point for a single movement. Hidden
 * movement types count in batch quantities but never appear here.
 */
import { AUDIT_ACTIONS } from "@/foundation/audit/audit-actions";
import { generateId, query, type Row, type SqlParam } from "@/data/db";
import { activeStoreFilter, pageWindow, type Page } from "@/data/services";
import { insert, type RecordValues } from "@/data/writes";
import { HIDDEN_MOVEMENT_TYPES, HIDDEN_MOVEMENT_TYPES_SQL, MOVEMENT_TYPES } from "./constants";

export type MovementListRow = Row & {
  id: string;
  product_name: string | null;
  performed_by_name: string | null;
  batch_number: string | null;
  supplier_name: string | null;
};

export type StockAdjustmentRow = MovementListRow & { adjustment_type: "increase" | "decrease"; approved: 1 };

export interface StockMovementRange {
  /** Movements created within the last N days (ignored when `from` or `to` is given). */
  sinceDays?: number;
  /** First calendar day (YYYY-MM-DD) of the created date, inclusive. */
  from?: string;
  /** Last calendar day (YYYY-MM-DD) of the created date, inclusive. */
  to?: string;
}

const DAY_MS = 86_400_000;

// Joins do not filter deleted products, users, batches or suppliers, so that history keeps its names.
const MOVEMENT_SELECT = `SELECT sm.*, p.name AS product_name,
    CASE WHEN u.id IS NULL THEN NULL ELSE TRIM(COALESCE(u.first_name, '') || ' ' || COALESCE(u.last_name, '')) END AS performed_by_name,
    sb.batch_number AS batch_number, s.name AS supplier_name
  FROM stock_movements sm
  LEFT JOIN products p ON p.id = sm.product_id
  LEFT JOIN users u ON u.id = sm.performed_by
  LEFT JOIN stock_batches sb ON sb.id = sm.stock_batch_id
  LEFT JOIN suppliers s ON s.id = sb.supplier_id`;

function liveVisibleMovements(): { sql: string; params: SqlParam[] } {
  const store = activeStoreFilter("sm");
  return {
    sql: `${MOVEMENT_SELECT} WHERE sm._deleted = 0 AND sm.movement_type NOT IN ${HIDDEN_MOVEMENT_TYPES_SQL}${store.sql}`,
    params: [...HIDDEN_MOVEMENT_TYPES, ...store.params],
  };
}

/** The store's visible movement history, newest first, optionally limited to a day range or the last N days. */
export async function getStockMovements(range: StockMovementRange = {}): Promise<{ data: MovementListRow[] }> {
  const base = liveVisibleMovements();
  let sql = base.sql;
  const params = [...base.params];
  if (range.from || range.to) {
    // The created date is the date part of the stored ISO text.
    if (range.from) {
      sql += " AND substr(sm.created_at, 1, 10) >= ?";
      params.push(range.from);
    }
    if (range.to) {
      sql += " AND substr(sm.created_at, 1, 10) <= ?";
      params.push(range.to);
    }
  } else if (range.sinceDays !== undefined && Number.isFinite(range.sinceDays)) {
    // julianday reads both the ISO stamps of record writes and SQLite's own "YYYY-MM-DD HH:MM:SS".
    sql += " AND julianday(sm.created_at) >= julianday(?)";
    params.push(new Date(Date.now() - range.sinceDays * DAY_MS).toISOString());
  }
  sql += " ORDER BY sm.created_at DESC";
  return { data: await query<MovementListRow>(sql, params) };
}

/** One page of the store's stock adjustments, newest first. */
export async function getStockAdjustments(page = 1, limit = 50): Promise<Page<StockAdjustmentRow>> {
  const window = pageWindow(page, limit);
  const store = activeStoreFilter("sm");
  const data = await query<StockAdjustmentRow>(
    `SELECT * FROM (
       SELECT list.*, CASE WHEN list.quantity > 0 THEN 'increase' ELSE 'decrease' END AS adjustment_type, 1 AS approved
       FROM (${MOVEMENT_SELECT} WHERE sm._deleted = 0 AND sm.movement_type = ?${store.sql}) list
     ) ORDER BY created_at DESC LIMIT ? OFFSET ?`,
    [MOVEMENT_TYPES.adjustment, ...store.params, window.limit, window.offset],
  );
  return { data, page: window.page, limit: window.limit };
}

const MOVEMENT_AUDIT_ACTIONS: Readonly<Record<string, string>> = {
  adjustment: AUDIT_ACTIONS.STOCK_ADJUSTMENT,
  expired: AUDIT_ACTIONS.STOCK_EXPIRED,
  damaged: AUDIT_ACTIONS.STOCK_DAMAGED,
};

/** Records one movement through the record writes (its batch is recomputed there); answers its id. */
export function createStockMovement(movement: RecordValues): Promise<string> {
  const id = typeof movement.id === "string" && movement.id !== "" ? movement.id : generateId();
  const action = MOVEMENT_AUDIT_ACTIONS[String(movement.movement_type)];
  return insert(
    "stock_movements",
    { ...movement, id, created_at: new Date().toISOString(), _version: 1, _synced: 0 },
    action ? { action } : {},
  );
}
