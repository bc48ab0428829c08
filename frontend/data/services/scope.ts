import { getActiveStoreId, type SqlParam } from "../db";

/**
 * The store filter of the record lists: the active store's rows, or every store's when no store is
 * active yet (first run, support inspection before a store is chosen).
 */
export function activeStoreFilter(alias: string): { sql: string; params: SqlParam[] } {
  const storeId = getActiveStoreId();
  return storeId ? { sql: ` AND ${alias}.store_id = ?`, params: [storeId] } : { sql: "", params: [] };
}

/** A list page as the record lists answer it. */
export interface Page<T> {
  data: T[];
  page: number;
  limit: number;
}

/** Page number and size as whole numbers of at least 1, so the offset can never go negative. */
export function pageWindow(page: number, limit: number): { page: number; limit: number; offset: number } {
  const safePage = Math.max(1, Math.floor(Number(page) || 1));
  const safeLimit = Math.max(1, Math.floor(Number(limit) || 1));
  return { page: safePage, limit: safeLimit, offset: (safePage - 1) * safeLimit };
}
