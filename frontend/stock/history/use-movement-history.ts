"use client";

/**
 * The movements a history tab lists: a chosen date range, else the last 30 days until the user
 * searches or filters, after which the whole history stays loaded for the rest of the visit.
 */
import { keepPreviousData, useQuery } from "@tanstack/react-query";
import { useState } from "react";
import type { QueryDescription } from "@/foundation/query/query-keys";
import type { DateRangeValue } from "@/foundation/ui";
import { getStockMovements, type MovementListRow } from "../movement-lists";

export const RECENT_HISTORY_DAYS = 30;

type KeyMaker = (range: { start?: string | null; end?: string | null } | null, fullHistory: boolean) => QueryDescription;

export function useMovementHistory(keyFor: KeyMaker, range: DateRangeValue, wantsEverything: boolean) {
  const [fullHistory, setFullHistory] = useState(false);
  if (wantsEverything && !fullHistory) setFullHistory(true);
  const hasRange = !!(range.from || range.to);
  const query = useQuery({
    ...keyFor(hasRange ? { start: range.from ?? null, end: range.to ?? null } : null, fullHistory),
    queryFn: async (): Promise<MovementListRow[]> =>
      (await getStockMovements(hasRange ? { from: range.from, to: range.to } : fullHistory ? {} : { sinceDays: RECENT_HISTORY_DAYS })).data,
    placeholderData: keepPreviousData,
  });
  return { movements: query.data ?? [], loading: query.isLoading, hasRange, fullHistory, refetch: query.refetch };
}
