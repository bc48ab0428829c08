"use client";

/** The review step: what submitting will post, and the warning when the stock may be out of date. */
import { AlertTriangleIcon } from "lucide-react";
import { useFormatCurrency } from "@/foundation/format/use-format-currency";
import { Checkbox } from "@/foundation/ui/checkbox";
import { Label } from "@/foundation/ui/label";
import { ProductName } from "@/foundation/ui/product-name";
import { effectiveCountedQty, type AuditCountRow } from "../audit-rows";
import { describeLag, freshnessTitle, type CountFreshness } from "./count-freshness";

const units = (amount: number) => `${amount} ${amount === 1 ? "unit" : "units"}`;

function FreshnessWarning({
  freshness,
  canSeeQuantities,
  acknowledged,
  onAcknowledge,
}: {
  freshness: CountFreshness;
  canSeeQuantities: boolean;
  acknowledged: boolean;
  onAcknowledge: (value: boolean) => void;
}) {
  const stale = freshness.localStale || freshness.stalePeers.length > 0;
  return (
    <div role="alert" data-slot="count-freshness" className="flex flex-col gap-2 rounded-md border border-amber-500/50 bg-amber-50 p-3 text-sm text-amber-950 dark:bg-amber-950/40 dark:text-amber-50">
      <p className="flex items-center gap-2 font-semibold">
        <AlertTriangleIcon aria-hidden className="size-4" />
        {freshnessTitle(freshness)}
      </p>
      {stale && (
        <p>
          A count is saved as the difference between what you counted and what this device currently shows, so anything that has not reached this device yet — a sale on another till, a
          delivery — makes the correction wrong by that amount.
        </p>
      )}
      {freshness.localStale && <p>This device is {describeLag(freshness.localLagMinutes)}. Sync it before submitting if you can.</p>}
      {freshness.stalePeers.map((peer, index) => (
        <p key={index}>
          {peer.label || "Another device"} is {describeLag(peer.minutesBehind)}, so its sales may not be counted here yet.
        </p>
      ))}
      {freshness.shortfalls.length > 0 && (
        <>
          <p>
            More has been sold from these products than was ever recorded as coming in, so the ledger owes the difference. Counting them pays that off first: the shortfall is cleared
            before the count adds anything, and the figure on screen will not move until it is.
          </p>
          <ul className="list-disc pl-5">
            {freshness.shortfalls.map((entry) => (
              <li key={entry.productName}>
                <span className="uppercase">{entry.productName}</span>
                {canSeeQuantities
                  ? `: ${units(entry.quantity)} short, so a count records the difference and leaves the shortfall standing.`
                  : ": carrying a shortfall, so a count records the difference and leaves the shortfall standing."}
              </li>
            ))}
          </ul>
        </>
      )}
      {freshness.owed.length > 0 && (
        <ul className="list-disc pl-5">
          {freshness.owed.map((entry) => (
            <li key={entry.productName}>
              <span className="uppercase">{entry.productName}</span>:{" "}
              {canSeeQuantities
                ? `${entry.outstanding} ${entry.outstanding === 1 ? "unit was" : "units were"} sold before stock was received. Receive the purchase order before counting this item, or the delivery will be counted twice.`
                : "Sold before stock was received. Receive the purchase order before counting this item, or the delivery will be counted twice."}
            </li>
          ))}
        </ul>
      )}
      <div className="flex items-center gap-2 pt-1">
        <Checkbox id="count-submit-anyway" checked={acknowledged} onCheckedChange={(checked) => onAcknowledge(checked === true)} />
        <Label htmlFor="count-submit-anyway">Submit anyway — I understand the correction may be off</Label>
      </div>
    </div>
  );
}

export interface CountReviewProps {
  counted: number;
  adjusted: readonly AuditCountRow[];
  freshness: CountFreshness | null;
  showFreshness: boolean;
  canSeeQuantities: boolean;
  acknowledged: boolean;
  onAcknowledge: (value: boolean) => void;
}

export function CountReview({ counted, adjusted, freshness, showFreshness, canSeeQuantities, acknowledged, onAcknowledge }: CountReviewProps) {
  const money = useFormatCurrency();
  return (
    <div className="flex flex-col gap-4" data-slot="count-review">
      <div>
        <h3 className="text-base font-semibold">Review &amp; submit</h3>
        <p className="text-sm text-muted-foreground">Check the adjustments below before submitting to the ledger.</p>
      </div>
      {showFreshness && freshness && <FreshnessWarning freshness={freshness} canSeeQuantities={canSeeQuantities} acknowledged={acknowledged} onAcknowledge={onAcknowledge} />}
      <div className="grid grid-cols-2 gap-3 sm:max-w-md">
        <div className="rounded-md border p-3">
          <p className="text-xs text-muted-foreground">Total Counted</p>
          <p className="text-2xl font-bold">{counted}</p>
        </div>
        <div className="rounded-md border p-3">
          <p className="text-xs text-muted-foreground">Adjusted</p>
          <p className="text-2xl font-bold">{adjusted.length}</p>
        </div>
      </div>
      {adjusted.length === 0 ? (
        <p className="text-sm text-muted-foreground">
          {counted === 0
            ? "Nothing has been counted yet. Go back and enter what you counted, or tick the rows whose counts matched."
            : "No items were adjusted. All counts matched the system."}
        </p>
      ) : (
        <ul className="flex flex-col divide-y rounded-md border" aria-label="Adjusted items">
          {adjusted.map((row) => (
            <li key={row.id} className="flex flex-col gap-1 p-3 text-sm" data-slot="count-adjustment">
              <ProductName name={row.name} className="font-medium" />
              {effectiveCountedQty(row) !== row.systemQty && (
                <span>
                  Qty: {row.systemQty} → {effectiveCountedQty(row)}
                </span>
              )}
              {row.countedCostPrice !== row.costPrice && (
                <span>
                  Cost: {money(row.costPrice ?? 0)} → {money(row.countedCostPrice ?? 0)}
                </span>
              )}
              {row.countedSellingPrice !== row.sellingPrice && (
                <span>
                  Sell: {money(row.sellingPrice ?? 0)} → {money(row.countedSellingPrice ?? 0)}
                </span>
              )}
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
