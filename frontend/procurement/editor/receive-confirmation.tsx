"use client";

/** "Receive this purchase now?": what goes into stock, which selling prices change, and the zero-price warnings. */
import { useFormatCurrency } from "@/foundation/format/use-format-currency";
import { Button, ResponsiveModal } from "@/foundation/ui";
import { useDisplayName, useStore } from "@/identity";
import {
  formatProductNamesList,
  getOrderTotal,
  getTotalBaseUnits,
  getZeroCostLineItems,
  getZeroSellingPriceLineItems,
  resolveReceiveButtonLabel,
  zeroPriceAmount,
} from "../line-arithmetic";
import { OwedSettlementNotice } from "../owed-settlement-notice";
import type { EditorLine } from "./editor-rules";
import type { OfferedProduct } from "./use-procurement-data";

export interface ReceiveConfirmationProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  lines: readonly EditorLine[];
  products: readonly OfferedProduct[];
  priceChanges: number;
  saving: boolean;
  onConfirm: () => void;
}

export function ReceiveConfirmation({ open, onOpenChange, lines, products, priceChanges, saving, onConfirm }: ReceiveConfirmationProps) {
  const format = useFormatCurrency();
  const display = useDisplayName();
  const currency = useStore().storeProfile?.currency ?? null;
  const zero = zeroPriceAmount(currency);
  const units = getTotalBaseUnits(lines);
  const unitsText = `${units} ${units === 1 ? "unit" : "units"}`;
  const what = lines.length === 1 ? `${unitsText} of ${display(lines[0].product_name ?? "")}` : `${unitsText} across ${lines.length} products`;
  const zeroCost = getZeroCostLineItems(lines);
  const zeroPrice = getZeroSellingPriceLineItems(lines, products);
  const warned = zeroCost.length > 0 || zeroPrice.length > 0;
  const names = (found: readonly EditorLine[]) => formatProductNamesList(found.map((line) => display(line.product_name ?? "")));
  return (
    <ResponsiveModal
      open={open}
      onOpenChange={(next) => !saving && onOpenChange(next)}
      title="Receive this purchase now?"
      footer={
        <>
          <Button type="button" variant="outline" disabled={saving} onClick={() => onOpenChange(false)}>
            {warned ? "Go Back & Edit Prices" : "Go Back"}
          </Button>
          <Button
            type="button"
            disabled={saving}
            className={warned ? "bg-amber-700 text-white hover:bg-amber-800" : undefined}
            data-warned={warned || undefined}
            onClick={onConfirm}
          >
            {resolveReceiveButtonLabel(zeroCost.length > 0, zeroPrice.length > 0, currency)}
          </Button>
        </>
      }
    >
      <div className="grid gap-3 text-sm" data-slot="receive-confirmation">
        <p>{`${what}, worth ${format(getOrderTotal(lines, "immediate"))}, will be added to your stock right away.`}</p>
        <p>
          {priceChanges > 0
            ? `This also changes the selling price of ${priceChanges === 1 ? "1 product" : `${priceChanges} products`} store-wide, everywhere they are sold.`
            : "No selling price will change."}
        </p>
        {warned && (
          <div className="grid gap-1 rounded-md border border-amber-600/50 bg-amber-50 p-3 dark:bg-amber-950/30" data-slot="price-warning">
            <p className="font-semibold">Price warning on items being received</p>
            {zeroCost.length > 0 && (
              <p>{`Zero Cost Price (${zero}): ${names(zeroCost)} Stock will enter inventory at ${zero} cost, which will distort your inventory valuation and profit margins.`}</p>
            )}
            {zeroPrice.length > 0 && (
              <p>{`Zero Selling Price (${zero}): ${names(zeroPrice)} These products will be sold for free (${zero}) at the register unless a selling price is set.`}</p>
            )}
          </div>
        )}
        <OwedSettlementNotice
          lines={lines.map((line) => ({ productId: line.product_id, baseUnits: (Number(line.bulk_quantity) || 0) * (Number(line.units_per_bulk) || 1) }))}
        />
        <p className="font-medium">This cannot be undone.</p>
      </div>
    </ResponsiveModal>
  );
}
