"use client";

import { useMutation, useQueryClient } from "@tanstack/react-query";
import { queryKeys } from "@/foundation/query/query-keys";
import { submitStockAudit, type StockAuditSubmission } from "./stock-audits";

/** Records a count, then refreshes the catalog rows and the count history. */
export function useSubmitStockAuditMutation() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: ({ submissions, performer, referenceType }: { submissions: StockAuditSubmission[]; performer: string | null | undefined; referenceType?: string }) =>
      submitStockAudit(submissions, performer, referenceType),
    onSuccess: async () => {
      await Promise.all([
        client.invalidateQueries({ queryKey: queryKeys.products.withDetails().queryKey.slice(0, 1) }),
        client.invalidateQueries({ queryKey: queryKeys.stockAudits.all().queryKey.slice(0, 1) }),
      ]);
    },
  });
}
