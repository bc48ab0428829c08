/**
 * Which batches count as sellable and the first-expiry-first-out order in which a sale takes them.
 * The SQL fragments and the in-memory rule say the same thing; the database decides "today" in SQL
 * (its UTC date), the in-memory rule is given it.
 */

export interface BatchOrderFields {
  expiry_date: string | null;
  created_at: string | null;
}

export interface SellableFields extends BatchOrderFields {
  quantity: number;
  is_active: number;
  _deleted: number;
}

/** SQL: the batch alias `b` has no expiry date (NULL or empty text). */
const UNDATED_SQL = "(b.expiry_date IS NULL OR b.expiry_date = '')";

/** SQL: the batch `b` has not expired; a batch that expires today is already out. */
export const NOT_EXPIRED_SQL = `(${UNDATED_SQL} OR date(b.expiry_date) > date('now'))`;

/** SQL: the batch `b` is live, active, holds stock and has not expired. */
export const SELLABLE_SQL = `(b._deleted = 0 AND b.is_active = 1 AND b.quantity > 0 AND ${NOT_EXPIRED_SQL})`;

/**
 * SQL ORDER BY terms for batch alias `b` in first-expiry-first-out order. NULL and empty expiry both
 * mean "undated", so they form one group ordered by age (NULLIF keeps NULL from sorting before '').
 */
export const FEFO_ORDER_SQL = `CASE WHEN ${UNDATED_SQL} THEN 1 ELSE 0 END ASC, NULLIF(b.expiry_date, '') ASC, b.created_at ASC`;

function isUndated(batch: BatchOrderFields): boolean {
  return batch.expiry_date === null || batch.expiry_date === "";
}

/** True when the batch has not expired on `todayUtc` (YYYY-MM-DD). */
export function isNotExpired(batch: BatchOrderFields, todayUtc: string): boolean {
  return isUndated(batch) || (batch.expiry_date as string).slice(0, 10) > todayUtc;
}

export function isSellable(batch: SellableFields, todayUtc: string): boolean {
  return batch._deleted === 0 && batch.is_active === 1 && batch.quantity > 0 && isNotExpired(batch, todayUtc);
}

function compareText(a: string | null, b: string | null): number {
  // SQLite sorts NULL before any text.
  if (a === b) return 0;
  if (a === null) return -1;
  if (b === null) return 1;
  return a < b ? -1 : 1;
}

/** Comparator for first-expiry-first-out: dated batches by date, then undated, ties oldest first. */
export function compareFefo(a: BatchOrderFields, b: BatchOrderFields): number {
  const undated = Number(isUndated(a)) - Number(isUndated(b));
  if (undated !== 0) return undated;
  const expiry = undated === 0 && isUndated(a) ? 0 : compareText(a.expiry_date, b.expiry_date);
  return expiry || compareText(a.created_at, b.created_at);
}

/** Today's date in UTC as YYYY-MM-DD. */
export function utcDate(now: Date = new Date()): string {
  return now.toISOString().slice(0, 10);
}
