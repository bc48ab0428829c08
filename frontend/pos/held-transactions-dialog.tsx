"use client";

/**
 * The held-sales dialog: one card per held sale, newest first, with its lines on demand, a discard
 * (asked first, one at a time) and, for users who may hold sales, Recall (asked first when the cart
 * already has lines).
 */
import { useQuery } from "@tanstack/react-query";
import { format as formatDate } from "date-fns";
import { ChevronDown, ChevronUp, Trash2 } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { toast } from "sonner";
import { remove } from "@/data/writes";
import { useFormatCurrency } from "@/foundation/format/use-format-currency";
import { queryKeys } from "@/foundation/query/query-keys";
import {
  Badge,
  Button,
  ConfirmDialog,
  Dialog,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogTitle,
} from "@/foundation/ui";
import { isServiceLine } from "./cart-types";
import { getHeldTransactions, parseHeldLines, WALK_IN_CUSTOMER_NAME, type HeldTransactionRow } from "./held-sales";
import { displayName, useTillSettings } from "./till-settings";

export const HELD_DISCARDED_MESSAGE = "Held transaction discarded";
export const HELD_DISCARD_FAILED_MESSAGE = "Failed to delete transaction";

/** The held time as "dd/MM/yyyy HH:mm", or "Unknown time". */
export function heldTime(createdAt: string | null | undefined): string {
  const time = createdAt ? new Date(createdAt) : null;
  return time && !Number.isNaN(time.getTime()) ? formatDate(time, "dd/MM/yyyy HH:mm") : "Unknown time";
}

const heldName = (row: HeldTransactionRow) => row.customer_name?.trim() || WALK_IN_CUSTOMER_NAME;

export interface HeldTransactionsDialogProps {
  open: boolean;
  onOpenChange(open: boolean): void;
  canHoldSales: boolean;
  /** Lines in the cart now: a recall over them asks first. */
  cartLineCount: number;
  onRecall(row: HeldTransactionRow): Promise<void> | void;
}

export function HeldTransactionsDialog({ open, onOpenChange, canHoldSales, cartLineCount, onRecall }: HeldTransactionsDialogProps) {
  const held = useQuery({ ...queryKeys.heldTransactions.all(), queryFn: getHeldTransactions, enabled: open });
  const { refetch } = held;
  const [expanded, setExpanded] = useState<string | null>(null);
  const [discarding, setDiscarding] = useState<HeldTransactionRow | null>(null);
  const [deletingId, setDeletingId] = useState<string | null>(null);
  const [recalling, setRecalling] = useState<HeldTransactionRow | null>(null);
  const deleteRunning = useRef(false);

  useEffect(() => {
    if (open) void refetch();
    else setExpanded(null);
  }, [open, refetch]);

  const discard = async (row: HeldTransactionRow) => {
    if (deleteRunning.current) return;
    deleteRunning.current = true;
    setDeletingId(row.id);
    try {
      await remove("held_transactions", row.id);
      toast.success(HELD_DISCARDED_MESSAGE);
    } catch (error) {
      console.error("Discard failed", error);
      toast.error(HELD_DISCARD_FAILED_MESSAGE);
    } finally {
      deleteRunning.current = false;
      setDeletingId(null);
    }
  };

  const recall = (row: HeldTransactionRow) => {
    if (cartLineCount > 0) setRecalling(row);
    else void onRecall(row);
  };

  const rows = held.data ?? [];
  return (
    <>
      <Dialog open={open} onOpenChange={onOpenChange}>
        <DialogContent className="flex max-h-[85vh] flex-col sm:max-w-lg">
          <DialogHeader>
            <DialogTitle>Held Transactions</DialogTitle>
            <DialogDescription>Recall transactions that were previously paused.</DialogDescription>
          </DialogHeader>
          <div className="-mx-1 grid min-h-0 gap-2 overflow-y-auto px-1">
            {held.isLoading ? (
              <p className="py-6 text-center text-sm text-muted-foreground">Loading held sales...</p>
            ) : rows.length === 0 ? (
              <p className="py-6 text-center text-sm text-muted-foreground">No held transactions found</p>
            ) : (
              rows.map((row) => (
                <HeldCard
                  key={row.id}
                  row={row}
                  expanded={expanded === row.id}
                  onToggle={() => setExpanded((current) => (current === row.id ? null : row.id))}
                  deleting={deletingId === row.id}
                  canHoldSales={canHoldSales}
                  onDiscard={() => setDiscarding(row)}
                  onRecall={() => recall(row)}
                />
              ))
            )}
          </div>
          <DialogFooter>
            <Button type="button" variant="outline" onClick={() => onOpenChange(false)}>
              Close
            </Button>
          </DialogFooter>
        </DialogContent>
      </Dialog>
      <ConfirmDialog
        open={discarding !== null}
        onOpenChange={(next) => !next && setDiscarding(null)}
        title="Discard held sale?"
        description={discarding ? `The held sale for ${heldName(discarding)} will be permanently discarded. This can't be undone.` : undefined}
        confirmLabel="Discard sale"
        onConfirm={() => (discarding ? discard(discarding) : undefined)}
      />
      <ConfirmDialog
        open={recalling !== null}
        onOpenChange={(next) => !next && setRecalling(null)}
        title="Recall this held sale?"
        description={`Your current cart has ${cartLineCount} item(s) that will be discarded.`}
        confirmLabel="Recall Sale"
        variant="default"
        onConfirm={() => (recalling ? onRecall(recalling) : undefined)}
      />
    </>
  );
}

interface HeldCardProps {
  row: HeldTransactionRow;
  expanded: boolean;
  onToggle(): void;
  deleting: boolean;
  canHoldSales: boolean;
  onDiscard(): void;
  onRecall(): void;
}

function HeldCard({ row, expanded, onToggle, deleting, canHoldSales, onDiscard, onRecall }: HeldCardProps) {
  const format = useFormatCurrency();
  const { uppercaseDisplay } = useTillSettings();
  const lines = parseHeldLines(row.items_json) ?? [];
  const name = heldName(row);
  return (
    <article data-slot="held-transaction" aria-label={name} className="grid gap-2 rounded-lg border p-3">
      <div className="flex items-start justify-between gap-2">
        <div className="min-w-0">
          <p className="flex items-center gap-2 text-sm font-medium">
            <span className="truncate">{name}</span>
            <Badge variant="secondary">Held</Badge>
          </p>
          <p className="text-xs text-muted-foreground">{heldTime(row.created_at)}</p>
          <p className="text-xs text-muted-foreground">{lines.length} Items</p>
        </div>
        <div className="text-right">
          <p className="text-xs text-muted-foreground">Total</p>
          <p className="text-sm font-semibold tabular-nums">{format(Number(row.total_amount) || 0)}</p>
        </div>
      </div>
      <div className="flex items-center justify-end gap-1">
        <Button
          type="button"
          variant="ghost"
          size="icon"
          className="size-8"
          aria-label={expanded ? "Collapse line items" : "Expand line items"}
          aria-expanded={expanded}
          onClick={onToggle}
        >
          {expanded ? <ChevronUp aria-hidden="true" /> : <ChevronDown aria-hidden="true" />}
        </Button>
        <Button
          type="button"
          variant="ghost"
          size="icon"
          className="size-8 text-destructive"
          aria-label={`Discard held sale for ${name}`}
          disabled={deleting}
          onClick={onDiscard}
        >
          <Trash2 aria-hidden="true" />
        </Button>
        {canHoldSales && (
          <Button type="button" size="sm" disabled={deleting} onClick={onRecall}>
            Recall
          </Button>
        )}
      </div>
      {expanded && (
        <div className="grid gap-1 border-t pt-2 text-sm">
          <div className="flex justify-between text-xs font-medium text-muted-foreground">
            <span>Line Items ({lines.length})</span>
            <span>Subtotal</span>
          </div>
          {lines.length === 0 ? (
            <p className="text-xs text-muted-foreground">No item details available</p>
          ) : (
            lines.map((line, index) => (
              <div key={`${line.id}-${index}`} className="flex items-start justify-between gap-2">
                <div className="min-w-0">
                  <span>{displayName(String(line.name ?? ""), uppercaseDisplay)}</span>
                  {isServiceLine(line) && (
                    <Badge variant="secondary" className="ml-1 text-[10px]">
                      Service
                    </Badge>
                  )}
                  {line.is_spot_sourced && (
                    <Badge variant="outline" className="ml-1 text-[10px]">
                      Spot Sourced
                    </Badge>
                  )}
                  <p className="text-xs text-muted-foreground">
                    {line.quantity} × {format(Number(line.unit_price) || 0)}
                  </p>
                </div>
                <span className="tabular-nums">{format(Number(line.subtotal) || 0)}</span>
              </div>
            ))
          )}
        </div>
      )}
    </article>
  );
}
