/**
 * What the analysis queries share: live rows, the period's sales under the active store and the
 * staff and payment filters, returns net of their tax share, and the cost of goods that came back.
 */
import { query, type SqlParam } from "@/data/db";
import { activeStoreFilter } from "@/data/services/scope";
import type { AnalyticsFilters } from "./analytics-period";

export const LIVE = (alias: string) => `(${alias}._deleted = 0 OR ${alias}._deleted IS NULL)`;

export interface Clause {
  sql: string;
  params: SqlParam[];
}

/** `column` within [from, to], or [from, to) when `toExclusive`; no upper bound without `to`. */
export function within(column: string, from: string, to: string | null, toExclusive = false): Clause {
  if (to === null) return { sql: ` AND ${column} >= ?`, params: [from] };
  return { sql: ` AND ${column} >= ? AND ${column} ${toExclusive ? "<" : "<="} ?`, params: [from, to] };
}

/** The staff and payment filters on the sale `s`, and the active store. */
export function saleFilters(filters: Pick<AnalyticsFilters, "staffId" | "paymentMethod">): Clause {
  const store = activeStoreFilter("s");
  let sql = store.sql;
  const params = [...store.params];
  if (filters.staffId) {
    sql += " AND s.user_id = ?";
    params.push(filters.staffId);
  }
  if (filters.paymentMethod) {
    sql += " AND s.payment_method = ?";
    params.push(filters.paymentMethod);
  }
  return { sql, params };
}

/** Conditions joined into one clause, in order. */
export function joinClauses(...clauses: Clause[]): Clause {
  return { sql: clauses.map((clause) => clause.sql).join(""), params: clauses.flatMap((clause) => clause.params) };
}

/** A return's amount without its share of the sale's tax; the whole refund when the sale total is unknown. */
export const NET_REFUND_SQL = `r.total_refunded * CASE WHEN COALESCE(s.total_amount, 0) = 0 THEN 1
  ELSE (s.total_amount - COALESCE(s.tax_amount, 0)) * 1.0 / s.total_amount END`;

export const num = (value: unknown): number => Number(value) || 0;

export interface ReturnedCost {
  /** The return's local month, "YYYY-MM". */
  month: string;
  cost: number;
}

/**
 * The cost of goods back from returns created within [from, to]: per returned product of each
 * return, the restocking movements' cost, or else the units times the product's average cost in
 * the original sale (0 when unknown).
 */
export async function getReturnedCosts(from: string, to: string | null, filters: AnalyticsFilters, toExclusive = false): Promise<ReturnedCost[]> {
  const scope = joinClauses(within("r.created_at", from, to, toExclusive), saleFilters(filters));
  const rows = await query<{ month: string; units: unknown; restocked: unknown; average_cost: unknown }>(
    `SELECT strftime('%Y-%m', r.created_at, 'localtime') AS month, SUM(ri.quantity) AS units,
            (SELECT SUM(m.total_cost) FROM stock_movements m
              WHERE ${LIVE("m")} AND m.reference_type = 'return' AND m.reference_id = ri.return_id AND m.product_id = ri.product_id) AS restocked,
            (SELECT SUM(si.cost_price * si.quantity) * 1.0 / NULLIF(SUM(si.quantity), 0) FROM sale_items si
              WHERE ${LIVE("si")} AND si.sale_id = r.sale_id AND si.product_id = ri.product_id) AS average_cost
       FROM return_items ri JOIN returns r ON r.id = ri.return_id LEFT JOIN sales s ON s.id = r.sale_id
      WHERE ${LIVE("ri")} AND ${LIVE("r")}${scope.sql}
      GROUP BY ri.return_id, ri.product_id`,
    scope.params,
  );
  return rows.map((row) => ({ month: row.month, cost: row.restocked === null || row.restocked === undefined ? num(row.units) * num(row.average_cost) : num(row.restocked) }));
}
