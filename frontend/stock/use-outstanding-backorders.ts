"use client";

import { QueryClientContext, useQuery } from "@tanstack/react-query";
import { useContext } from "react";
import { queryClient } from "@/foundation/query/query-client";
import { queryKeys } from "@/foundation/query/query-keys";
import { getOutstandingBackorders, type OutstandingBackorder } from "./backorders";

const NOTHING_OWED: OutstandingBackorder[] = [];

/**
 * Units still owed per product, refreshed whenever movements or products change. Outside a
 * query-cache provider, when disabled, or for an empty list of ids it stays the shared empty list.
 */
export function useOutstandingBackorders(productIds?: readonly string[] | null, options: { enabled?: boolean } = {}): OutstandingBackorder[] {
  const client = useContext(QueryClientContext);
  const idsUsable = productIds == null || productIds.length > 0;
  const { data } = useQuery(
    {
      ...queryKeys.stockBatches.outstandingBackorders(productIds),
      queryFn: () => getOutstandingBackorders(productIds),
      enabled: !!client && (options.enabled ?? true) && idsUsable,
    },
    client ?? queryClient,
  );
  return data ?? NOTHING_OWED;
}
