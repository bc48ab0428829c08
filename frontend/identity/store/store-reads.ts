/** Reads of the device's stores and the counts that setup, settings and diagnostics show. */
import { getActiveStoreId, query, type Row } from "@/data/db";
import { CRASH_REPORT_QUEUE_ROW_SQL } from "@/data/change-queue/crash-rows";

export { getTotalUserCount } from "../users";

/** A `stores` row: its columns are the store-wide settings; switches are 0/1. */
export type StoreProfile = Row & {
  id: string;
  name?: string | null;
  store_type?: string | null;
  theme?: string | null;
  is_initialized?: number | null;
  vat_percentage?: number | null;
  currency?: string | null;
  uppercase_display_enabled?: number | null;
};

const LIVE = "(_deleted = 0 OR _deleted IS NULL)";

async function count(sql: string): Promise<number> {
  const [row] = await query<{ n: number }>(sql);
  return Number(row?.n ?? 0);
}

export async function getStoreById(id: string): Promise<StoreProfile | null> {
  const [row] = await query<StoreProfile>(`SELECT * FROM stores WHERE id = ? AND ${LIVE}`, [id]);
  return row ?? null;
}

export async function getFirstStore(): Promise<StoreProfile | null> {
  const [row] = await query<StoreProfile>(`SELECT * FROM stores WHERE ${LIVE} LIMIT 1`);
  return row ?? null;
}

export const getStoreProfile = getFirstStore;

export function getAllStores(): Promise<StoreProfile[]> {
  return query<StoreProfile>(`SELECT * FROM stores WHERE ${LIVE}`);
}

export function getLocalStores(): Promise<{ id: string; name: string | null }[]> {
  return query("SELECT id, name FROM stores WHERE _deleted = 0");
}

export function getActiveUserCount(): Promise<number> {
  return count("SELECT COUNT(*) AS n FROM users WHERE is_active = 1");
}

export async function checkIfTableExists(name: string): Promise<boolean> {
  const rows = await query("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?", [name]);
  return rows.length > 0;
}

export function getSyncQueueCount(): Promise<number> {
  return count(`SELECT COUNT(*) AS n FROM _sync_queue q WHERE NOT ${CRASH_REPORT_QUEUE_ROW_SQL}`);
}

export function getSyncQueueBreakdown(): Promise<{ table_name: string; operation: string; count: number }[]> {
  return query(
    "SELECT table_name, operation, COUNT(*) AS count FROM _sync_queue GROUP BY table_name, operation ORDER BY count DESC",
  );
}

export async function getTotalRecordCount(): Promise<number> {
  return (await count("SELECT COUNT(*) AS n FROM products")) + (await count("SELECT COUNT(*) AS n FROM sales"));
}

/** Live payment accounts of the given (else the active) store, newest first; all stores without either. */
export function getPaymentAccounts(storeId?: string | null): Promise<Row[]> {
  const store = storeId ?? getActiveStoreId();
  return query(
    `SELECT * FROM payment_accounts WHERE ${LIVE}${store ? " AND store_id = ?" : ""} ORDER BY created_at DESC`,
    store ? [store] : [],
  );
}
