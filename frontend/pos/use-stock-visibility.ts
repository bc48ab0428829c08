"use client";

import { useMemo } from "react";
import { describeStock } from "./stock-wording";
import { useTillSettings } from "./till-settings";

/** Whether the user may see stock numbers, and `describeStock` bound to that answer. */
export function useStockVisibility() {
  const { canSeeQuantities } = useTillSettings();
  return useMemo(
    () => ({
      canSeeQuantities,
      describeStock: (quantity: number, reorderLevel?: number | null) =>
        describeStock(quantity, reorderLevel, canSeeQuantities),
    }),
    [canSeeQuantities],
  );
}
