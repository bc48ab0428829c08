/**
 * The analysis period from the filter bar's local days: the current period, the previous one of the
 * same length just before it, and the end the queries read up to (never past now).
 */
import { format, subDays } from "date-fns";
import { toQueryRange } from "@/reports/expense-spread";
import type { ReportFilters } from "@/reports/report-filters-bar";

export type AnalyticsFilters = ReportFilters;

export interface AnalyticsPeriod {
  /** Instants as ISO UTC text. */
  start: string;
  end: string;
  previousStart: string;
  /** The end capped at now: what the queries read up to. */
  queryEnd: string;
}

const DAY_TEXT = /^\d{4}-\d{2}-\d{2}$/;
const DEFAULT_LOOKBACK_DAYS = 180;
const DAY_MS = 86_400_000;

const validDay = (text: string | undefined): text is string => typeof text === "string" && DAY_TEXT.test(text) && !Number.isNaN(new Date(`${text}T00:00:00`).getTime());

export function computeAnalyticsPeriod(filters: AnalyticsFilters, now: Date = new Date()): AnalyticsPeriod {
  const { from, to } = filters.dateRange;
  const start = validDay(from) ? new Date(toQueryRange({ from }).from) : new Date(now.getTime() - DEFAULT_LOOKBACK_DAYS * DAY_MS);
  const end = validDay(to) ? new Date(toQueryRange({ from: to, to }).to!) : now;
  const length = Math.max(end.getTime() - start.getTime(), 1);
  const queryEnd = end.getTime() < now.getTime() ? end : now;
  return {
    start: start.toISOString(),
    end: end.toISOString(),
    previousStart: new Date(start.getTime() - length).toISOString(),
    queryEnd: queryEnd.toISOString(),
  };
}

/** The filter bar's first range: from 30 days before today to today, as local days. */
export function defaultAnalyticsRange(today: Date = new Date()): { from: string; to: string } {
  return { from: format(subDays(today, 30), "yyyy-MM-dd"), to: format(today, "yyyy-MM-dd") };
}
