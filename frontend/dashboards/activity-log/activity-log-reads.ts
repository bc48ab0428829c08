/**
 * The audit trail as the activity log reads it: filtered, sorted and paged in the database, with
 * each row's user name. Every filter, the LIMIT and the OFFSET are bound; the sort comes from a
 * fixed table, so no caller's text ever reaches the statement.
 */
import { query, type SqlParam } from "@/data/db";
import { activeStoreFilter, pageWindow } from "@/data/services/scope";

export interface ActivityFilters {
  from?: string;
  to?: string;
  action?: string;
  userId?: string;
  role?: string;
  tableName?: string;
  page?: number;
  pageSize?: number;
  sortKey?: string;
  sortDirection?: string;
}

export type AuditRow = Record<string, unknown> & {
  id: string;
  action: string | null;
  table_name: string | null;
  record_id: string | null;
  details: string | null;
  correlation_id: string | null;
  occurrence_count: number | null;
  created_at: string | null;
  user_id: string | null;
  user_name: string;
};

export interface ActivityPage {
  rows: AuditRow[];
  total: number;
}

const USER_NAME = "TRIM(COALESCE(u.first_name, '') || ' ' || COALESCE(u.last_name, ''))";
const SORT_COLUMNS: Record<string, string> = { created_at: "a.created_at", action: "a.action", user_name: "user_name" };
const LIVE = "(a._deleted = 0 OR a._deleted IS NULL)";

function conditions(filters: ActivityFilters): { sql: string; params: SqlParam[] } {
  const store = activeStoreFilter("a");
  const parts: string[] = [LIVE];
  const params: SqlParam[] = [];
  const add = (sql: string, value: string | undefined) => {
    if (value === undefined || value === "") return;
    parts.push(sql);
    params.push(value);
  };
  add("a.created_at >= ?", filters.from);
  add("a.created_at <= ?", filters.to);
  add("a.action = ?", filters.action);
  add("a.user_id = ?", filters.userId);
  add("u.role = ?", filters.role);
  add("a.table_name = ?", filters.tableName);
  return { sql: `WHERE ${parts.join(" AND ")}${store.sql}`, params: [...params, ...store.params] };
}

export async function getActivityLog(filters: ActivityFilters = {}): Promise<ActivityPage> {
  const where = conditions(filters);
  const { limit, offset } = pageWindow(filters.page ?? 1, filters.pageSize ?? 50);
  const column = SORT_COLUMNS[filters.sortKey ?? "created_at"];
  const direction = column && filters.sortDirection === "asc" ? "ASC" : "DESC";
  // Rows of one instant keep the order they were written in, read the same way as the sort.
  const order = `${column ?? "a.created_at"} ${direction}, a.rowid ${direction}`;
  const [counted, rows] = await Promise.all([
    query<{ n: number }>(`SELECT COUNT(*) AS n FROM audit_logs a LEFT JOIN users u ON u.id = a.user_id ${where.sql}`, where.params),
    query<AuditRow>(
      `SELECT a.*, ${USER_NAME} AS user_name FROM audit_logs a LEFT JOIN users u ON u.id = a.user_id ${where.sql}
        ORDER BY ${order} LIMIT ? OFFSET ?`,
      [...where.params, limit, offset],
    ),
  ]);
  return { rows: rows.map((row) => ({ ...row, user_name: row.user_name ?? "" })), total: Number(counted[0]?.n) || 0 };
}

function tableCondition(tableName?: string | null): { sql: string; params: SqlParam[] } {
  return tableName ? { sql: " AND a.table_name = ?", params: [tableName] } : { sql: "", params: [] };
}

/** The distinct actions of the store's live audit rows (of one table when given), ascending. */
export async function getDistinctActivityActions(tableName?: string | null): Promise<string[]> {
  const store = activeStoreFilter("a");
  const table = tableCondition(tableName);
  const rows = await query<{ action: string }>(
    `SELECT DISTINCT a.action FROM audit_logs a WHERE ${LIVE} AND a.action IS NOT NULL${store.sql}${table.sql} ORDER BY a.action ASC`,
    [...store.params, ...table.params],
  );
  return rows.map((row) => row.action);
}

/** The distinct users of the store's live audit rows that have one (of one table when given), by name. */
export function getDistinctActivityUsers(tableName?: string | null): Promise<{ user_id: string; user_name: string }[]> {
  const store = activeStoreFilter("a");
  const table = tableCondition(tableName);
  return query<{ user_id: string; user_name: string }>(
    `SELECT DISTINCT a.user_id, ${USER_NAME} AS user_name FROM audit_logs a LEFT JOIN users u ON u.id = a.user_id
      WHERE ${LIVE} AND a.user_id IS NOT NULL AND a.user_id <> ''${store.sql}${table.sql} ORDER BY user_name ASC`,
    [...store.params, ...table.params],
  );
}
