/**
 * Which batches count as sellable and the first-expiry-first-out order in which a sale takes them,
 * as SQL over the batch alias `b`; the database decides "today" (its UTC date). There is no second,
 * in-memory copy of the rule: every reader asks the database.
 */

/** SQL: the batch alias `b` has no expiry date (NULL or empty text). */
export const UNDATED_SQL = "(b.expiry_date IS NULL OR b.expiry_date = '')";

/** SQL: the batch `b` has not expired; a batch that expires today is already out. */
export const NOT_EXPIRED_SQL = `(${UNDATED_SQL} OR date(b.expiry_date) > date('now'))`;

/** SQL: the batch `b` is live, active, holds stock and has not expired. */
export const SELLABLE_SQL = `(b._deleted = 0 AND b.is_active = 1 AND b.quantity > 0 AND ${NOT_EXPIRED_SQL})`;

/**
 * SQL ORDER BY terms for batch alias `b` in first-expiry-first-out order. NULL and empty expiry both
 * mean "undated", so they form one group ordered by age (NULLIF keeps NULL from sorting before '').
 */
export const FEFO_ORDER_SQL = `CASE WHEN ${UNDATED_SQL} THEN 1 ELSE 0 END ASC, NULLIF(b.expiry_date, '') ASC, b.created_at ASC`;

/** Today's date in UTC as YYYY-MM-DD. */
export function utcDate(now: Date = new Date()): string {
  return now.toISOString().slice(0, 10);
}
