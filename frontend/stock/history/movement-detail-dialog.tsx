"use client";

import { useRouter } from "next/navigation";
import { useState } from "react";
import { toast } from "sonner";
import { Button, ResponsiveModal } from "@/foundation/ui";
import { useHasPermission } from "@/identity";
import { formatMovementDate, formatMovementTime } from "../movement-display";
import { markStockTransferReviewed } from "../transfers";
import type { LedgerRow } from "./ledger-rows";
import { MovementTypeBadge, ReviewBadges, signedQuantity } from "./movement-badges";

export interface MovementDetailDialogProps {
  movement: LedgerRow | null;
  onOpenChange: (open: boolean) => void;
  onReviewed: () => void;
}

function Field({ label, children }: { label: string; children: React.ReactNode }) {
  return (
    <div className="grid gap-0.5">
      <dt className="text-xs text-muted-foreground">{label}</dt>
      <dd className="text-sm font-medium break-words">{children}</dd>
    </div>
  );
}

/** One movement of the ledger, with the review of a transfer a member of staff started. */
export function MovementDetailDialog({ movement, onOpenChange, onReviewed }: MovementDetailDialogProps) {
  const router = useRouter();
  const mayReview = useHasPermission("approve_stock_transfers");
  const [reviewing, setReviewing] = useState(false);
  const isTransfer = movement?.type === "transfer_in" || movement?.type === "transfer_out";

  const review = async () => {
    if (!movement) return;
    setReviewing(true);
    try {
      const changed = await markStockTransferReviewed(movement.reference);
      toast.success(changed > 0 ? "Transfer marked as reviewed" : "This transfer was already reviewed");
      onReviewed();
      onOpenChange(false);
    } catch (error) {
      toast.error(error instanceof Error && error.message ? error.message : "Failed to mark the transfer reviewed");
    } finally {
      setReviewing(false);
    }
  };

  return (
    <ResponsiveModal open={movement !== null} onOpenChange={onOpenChange} title="Movement detail">
      {movement && (
        <div className="grid gap-4 overflow-y-auto pb-2" data-slot="movement-detail">
          <dl className="grid grid-cols-2 gap-3">
            <Field label="Product">{movement.product}</Field>
            <Field label="Date and time">{movement.date ? `${formatMovementDate(movement.date)}, ${formatMovementTime(movement.date)}` : "-"}</Field>
            <Field label="Type">
              <MovementTypeBadge type={movement.type} />
            </Field>
            <Field label="Quantity">{signedQuantity(movement.quantity)}</Field>
            <Field label="Reference / reason">{[movement.reference, movement.reason].filter(Boolean).join(" · ") || "-"}</Field>
            <Field label="Recorded by">{movement.user}</Field>
          </dl>
          {isTransfer && movement.needsReview && (
            <div className="grid gap-2 rounded-md border border-amber-300 bg-amber-50 p-3 text-amber-950 dark:border-amber-800 dark:bg-amber-950 dark:text-amber-100" data-slot="transfer-review">
              <div className="flex items-center gap-2">
                <ReviewBadges row={movement} />
              </div>
              <p className="text-sm">Requested by a member of staff rather than an owner. The stock has already moved. This is a check that it was meant to.</p>
              {mayReview && movement.reference && (
                <Button size="sm" className="w-fit" disabled={reviewing} onClick={() => void review()}>
                  Mark Reviewed
                </Button>
              )}
            </div>
          )}
          <Button variant="link" className="w-fit px-0" onClick={() => router.push("/inventory/catalog")}>
            View product in Catalog →
          </Button>
        </div>
      )}
    </ResponsiveModal>
  );
}
