"use client";

import { useFormatCurrency } from "@/foundation/format/use-format-currency";
import { Label, ProductName } from "@/foundation/ui";
import { outstandingBulkQuantity } from "./line-arithmetic";
import type { PurchaseOrderItem } from "./purchase-order-reads";
import type { ReceiveEntry } from "./receive-entries";
import {
  baseUnitOf,
  EditCategoryButton,
  ReceiptCostInput,
  ReceiptExpiryInput,
  ReceiptLotInput,
  ReceiptSellingPriceInput,
  ReceivedQuantityInput,
} from "./receive-fields";

export interface ReceiveItemCardProps {
  item: PurchaseOrderItem;
  entry: ReceiveEntry;
  onChange: (patch: Partial<ReceiveEntry>) => void;
  /** Given to users who may file the product under another category. */
  onEditCategory?: () => void;
}

/** One order line's receipt on a narrow screen. */
export function ReceiveItemCard({ item, entry, onChange, onEditCategory }: ReceiveItemCardProps) {
  const format = useFormatCurrency();
  const bulkUnit = item.bulk_unit || "Carton";
  const received = Math.max(0, Number(item.quantity_received) || 0);
  const field = (name: string) => `receive-${item.id}-${name}`;
  const name = item.product_name ?? "";
  return (
    <section data-slot="receive-item-card" aria-label={name} className="grid gap-3 rounded-lg border p-3">
      <div className="flex min-w-0 items-center gap-1 font-medium">
        <ProductName name={name} />
        {onEditCategory && <EditCategoryButton productName={name} onEdit={onEditCategory} />}
      </div>
      <p className="text-sm text-muted-foreground">
        {`Ordered: ${item.bulk_quantity} ${bulkUnit}(s) @ ${format(Number(item.unit_cost) || 0)}/${bulkUnit}`}
        {received > 0 && <span className="block">{`Already received: ${received} · outstanding: ${outstandingBulkQuantity(item)}`}</span>}
      </p>
      <div className="grid gap-1">
        <Label htmlFor={field("quantity")}>{`Qty Received (in ${bulkUnit}s)`}</Label>
        <ReceivedQuantityInput item={item} entry={entry} onChange={onChange} id={field("quantity")} />
      </div>
      <div className="grid gap-1">
        <Label htmlFor={field("cost")}>{`Cost Price per ${baseUnitOf(item)} (Optional)`}</Label>
        <ReceiptCostInput item={item} entry={entry} onChange={onChange} id={field("cost")} />
      </div>
      <div className="grid gap-1">
        <Label htmlFor={field("price")}>New Selling Price (Optional)</Label>
        <ReceiptSellingPriceInput item={item} entry={entry} onChange={onChange} id={field("price")} />
      </div>
      <div className="grid gap-1">
        <Label htmlFor={field("lot")}>Lot / Batch No. (Optional)</Label>
        <ReceiptLotInput item={item} entry={entry} onChange={onChange} id={field("lot")} />
      </div>
      <div className="grid gap-1">
        <span className="text-sm leading-none font-medium">Expiry Date (Optional)</span>
        <ReceiptExpiryInput item={item} entry={entry} onChange={onChange} label="Expiry Date (Optional)" />
        <span className="text-xs text-muted-foreground">If the package only shows a month and year, pick the 1st of that month.</span>
      </div>
    </section>
  );
}
