"use client";

import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { queryKeys } from "@/foundation/query/query-keys";
import { dismissDroppedReceiptSignal, getDroppedReceiptSignal } from "./dropped-receipt";

export function useDroppedReceiptSignal(orderId: string) {
  return useQuery({ ...queryKeys.purchaseOrders.droppedReceiptSignal(orderId), queryFn: () => getDroppedReceiptSignal(orderId) });
}

/** Dismisses the warning; the conflict log is not a table the cache follows, so the signal is refreshed here. */
export function useDismissDroppedReceiptSignal(orderId: string) {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (conflictIds: readonly number[]) => dismissDroppedReceiptSignal(conflictIds),
    onSuccess: () => client.invalidateQueries({ queryKey: queryKeys.purchaseOrders.droppedReceiptSignal(orderId).queryKey }),
  });
}
