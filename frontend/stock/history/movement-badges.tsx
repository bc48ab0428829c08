"use client";

import { Badge } from "@/foundation/ui";
import { cn } from "@/foundation/format/cn";
import { getTypeColor, getTypeLabel } from "../movement-display";
import type { LedgerRow } from "./ledger-rows";

export function MovementTypeBadge({ type }: { type: string }) {
  return <Badge className={cn("border-transparent", getTypeColor(type))}>{getTypeLabel(type)}</Badge>;
}

/** The review badges of a transfer movement. */
export function ReviewBadges({ row }: { row: Pick<LedgerRow, "needsReview" | "reviewed"> }) {
  if (row.needsReview) {
    return (
      <Badge className="border-transparent bg-amber-100 text-amber-900 dark:bg-amber-950 dark:text-amber-200" title="Requested by a cashier - not yet reviewed">
        Needs Review
      </Badge>
    );
  }
  if (row.reviewed) {
    return (
      <Badge variant="outline" title="Was flagged for review, and has been reviewed">
        Reviewed
      </Badge>
    );
  }
  return null;
}

/** A quantity with "+" for additions. */
export function signedQuantity(quantity: number): string {
  return quantity > 0 ? `+${quantity}` : String(quantity);
}
