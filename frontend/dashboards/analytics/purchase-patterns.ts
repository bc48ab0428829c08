/**
 * When in the day customers buy: sales from the period's start onwards per time slot of their
 * local hour, with the category most often on their lines.
 */
import { query } from "@/data/db";
import type { AnalyticsFilters } from "./analytics-period";
import { joinClauses, num, saleFilters, within } from "./analytics-sql";

export interface PurchasePatterns {
  timeSlotData: { slot: string; transactions: number; avg_value: number }[];
  slotCategoryData: { slot: string; category: string }[];
}

export interface PatternRow {
  period: string;
  transactions: number;
  averageValue: number;
  topCategory: string;
}

const HOUR = "strftime('%H', s.transaction_date, 'localtime')";
const SLOT_SQL = `CASE WHEN CAST(${HOUR} AS INTEGER) BETWEEN 6 AND 11 THEN 'Morning (6am-12pm)'
  WHEN CAST(${HOUR} AS INTEGER) BETWEEN 12 AND 16 THEN 'Afternoon (12pm-5pm)'
  WHEN CAST(${HOUR} AS INTEGER) BETWEEN 17 AND 21 THEN 'Evening (5pm-10pm)'
  ELSE 'Night (10pm-6am)' END`;

export async function getPurchasePatterns(start: string, filters: AnalyticsFilters): Promise<PurchasePatterns> {
  const scope = joinClauses(within("s.transaction_date", start, null), saleFilters(filters));
  const [slots, categories] = await Promise.all([
    query(
      `SELECT ${SLOT_SQL} AS slot, COUNT(*) AS transactions, AVG(s.total_amount) AS avg_value, MIN(${HOUR}) AS first_hour
         FROM sales s WHERE s._deleted = 0${scope.sql}
        GROUP BY slot ORDER BY first_hour`,
      scope.params,
    ),
    query(
      `SELECT ${SLOT_SQL} AS slot, COALESCE(c.name, 'General') AS category, COUNT(*) AS lines
         FROM sale_items si JOIN sales s ON s.id = si.sale_id
         LEFT JOIN products p ON p.id = si.product_id LEFT JOIN categories c ON c.id = p.category_id
        WHERE s._deleted = 0 AND (si._deleted = 0 OR si._deleted IS NULL)${scope.sql}
        GROUP BY slot, category`,
      scope.params,
    ),
  ]);
  const top = new Map<string, { category: string; lines: number }>();
  for (const row of categories) {
    const slot = String(row.slot);
    const best = top.get(slot);
    if (!best || num(row.lines) > best.lines) top.set(slot, { category: String(row.category), lines: num(row.lines) });
  }
  return {
    timeSlotData: slots.map((row) => ({ slot: String(row.slot), transactions: num(row.transactions), avg_value: num(row.avg_value) })),
    slotCategoryData: [...top].map(([slot, best]) => ({ slot, category: best.category })),
  };
}

/** The rows the customers tab shows: the slot's first word, its figures and its top category. */
export function patternRows(patterns: PurchasePatterns): PatternRow[] {
  const top = new Map(patterns.slotCategoryData.map((entry) => [entry.slot, entry.category]));
  return patterns.timeSlotData.map((entry) => ({
    period: entry.slot.split(" ")[0],
    transactions: entry.transactions,
    averageValue: entry.avg_value || 0,
    topCategory: top.get(entry.slot) ?? "N/A",
  }));
}
