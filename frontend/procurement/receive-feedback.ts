"use client";

/**
 * What the user is told after confirming a receipt, and the order screen's receive action that
 * runs it: one receipt at a time, the order list refreshed whatever happened.
 */
import { useQueryClient } from "@tanstack/react-query";
import { useCallback, useRef, useState } from "react";
import { toast } from "sonner";
import { getAverageCostPrice } from "@/catalog/product-reads";
import { formatCurrency } from "@/foundation/format/currency";
import { errorDescription } from "@/foundation/ui";
import { costOverriddenLines, isGiven, type ReceiveLine } from "./line-arithmetic";
import { receivePurchaseOrder, type ReceiveOutcome } from "./receiving";

const items = (count: number) => (count === 1 ? "1 item" : `${count} items`);

export function notifySellingPriceUpdates(count: number): void {
  if (count <= 0) return;
  toast.success(`Selling price updated for ${items(count)}`);
}

/** Receipt lines whose new selling price differs from the product's price when the panel opened. */
export function countReceiptPriceChanges(lines: readonly ReceiveLine[]): number {
  return lines.filter((line) => isGiven(line.selling_price) && Number(line.selling_price) !== Number(line.current_selling_price ?? Number.NaN)).length;
}

const COST_NOTICE_SEVERAL =
  "Each new batch keeps the cost you typed. The catalog's Avg. Cost is a display figure across all batches, so it won't match any single one.";
const COST_NOTICE_ONE_UNREAD = "This batch's cost is what margin on this stock uses; the catalog's Avg. Cost is a display figure across all batches.";

/** Tells the user where typed costs went: into each new batch, not the catalog's average. */
export async function announceRecordedCosts(lines: readonly ReceiveLine[], currency?: string | null): Promise<void> {
  const costed = costOverriddenLines(lines);
  if (costed.length === 0) return;
  if (costed.length > 1) {
    toast.success(`Cost recorded for ${costed.length} items`, { description: COST_NOTICE_SEVERAL });
    return;
  }
  const [{ productId, cost }] = costed;
  let average: number | null = null;
  try {
    average = await getAverageCostPrice(productId);
  } catch {
    average = null;
  }
  const description =
    average === null
      ? COST_NOTICE_ONE_UNREAD
      : `This batch's cost is what margin on this stock uses. The catalog's Avg. Cost, a display figure across all batches, is now ${formatCurrency(average, currency)}.`;
  toast.success(`Cost recorded at ${formatCurrency(cost, currency)} for 1 item`, { description });
}

/** The toast for a finished receipt. */
export function announceReceiveOutcome(outcome: ReceiveOutcome, priceChanges: number): void {
  switch (outcome) {
    case "already_received":
      toast.info("This order was already received, so nothing changed.");
      return;
    case "not_found":
      toast.error("Couldn't find this order", { description: "It may have been deleted on another device." });
      return;
    case "partially_received":
      toast.success("Partial receipt recorded, the outstanding balance is still open.");
      return;
    case "received":
      toast.success("Order received and stock updated!");
      return;
    default:
      if (priceChanges > 0) toast.success(`No stock was received, but the selling price was updated for ${items(priceChanges)}.`);
      else toast.success("Nothing was received, the order is unchanged.");
  }
}

/**
 * The order screen's receive action. `receive` answers true when the panel should return to the
 * order's details (every outcome but an error); a second call while one runs is ignored (false).
 */
export function useReceivePurchaseOrder(currency?: string | null) {
  const client = useQueryClient();
  const running = useRef(false);
  const [receiving, setReceiving] = useState(false);
  const receive = useCallback(
    async (orderId: string, lines: readonly ReceiveLine[]): Promise<boolean> => {
      if (running.current) return false;
      running.current = true;
      setReceiving(true);
      try {
        const outcome = await receivePurchaseOrder(orderId, lines);
        const priceChanges = countReceiptPriceChanges(lines);
        announceReceiveOutcome(outcome, priceChanges);
        if (outcome === "partially_received" || outcome === "received") {
          notifySellingPriceUpdates(priceChanges);
          await announceRecordedCosts(lines, currency);
        }
        return true;
      } catch (error) {
        toast.error("Couldn't receive this order", { description: errorDescription(error) });
        return false;
      } finally {
        running.current = false;
        setReceiving(false);
        void client.invalidateQueries({ queryKey: ["purchase_orders"] });
      }
    },
    [client, currency],
  );
  return { receive, receiving };
}
