"use client";

/** The inputs of one order line's receipt, shared by the receive table and the narrow-screen cards. */
import { PencilIcon } from "lucide-react";
import { useFormatCurrency } from "@/foundation/format/use-format-currency";
import { Button, DatePickerInput, HintTooltip, Input } from "@/foundation/ui";
import { useStore } from "@/identity";
import { clampMoneyInput, clampReceivedQuantity, outstandingBulkQuantity, resolveBaseUnitCost, sellingPricePlaceholder } from "./line-arithmetic";
import type { PurchaseOrderItem } from "./purchase-order-reads";
import { currentUnitsPerBulk, type ReceiveEntry } from "./receive-entries";

export interface ReceiveFieldProps {
  item: PurchaseOrderItem;
  entry: ReceiveEntry;
  onChange: (patch: Partial<ReceiveEntry>) => void;
  /** The input's own id (the cards label their inputs) or an accessible name (the table's cells). */
  id?: string;
  label?: string;
}

const bulkUnitOf = (item: PurchaseOrderItem) => item.bulk_unit || "Carton";
export const baseUnitOf = (item: PurchaseOrderItem) => item.base_unit || "unit";

export function ReceivedQuantityInput({ item, entry, onChange, id, label }: ReceiveFieldProps) {
  const outstanding = outstandingBulkQuantity(item);
  const baseUnits = clampReceivedQuantity(entry.quantity, outstanding) * currentUnitsPerBulk(item);
  const hint = `Enter the number of ${bulkUnitOf(item)}s received, not base units. This is automatically converted to ${baseUnits} base units in stock, using the product's current packaging setting.`;
  return (
    <HintTooltip text={hint}>
      <Input
        id={id}
        aria-label={label}
        inputMode="numeric"
        value={entry.quantity}
        onChange={(event) => onChange({ quantity: event.target.value === "" ? "" : String(clampReceivedQuantity(event.target.value, outstanding)) })}
      />
    </HintTooltip>
  );
}

export function ReceiptCostInput({ item, entry, onChange, id, label }: ReceiveFieldProps) {
  const format = useFormatCurrency();
  const baseCost = resolveBaseUnitCost(null, item.unit_cost, currentUnitsPerBulk(item));
  const lastBought = Number(item.last_bought_price) > 0 ? ` · last ${format(Number(item.last_bought_price))}` : "";
  return (
    <div className="grid gap-1">
      <Input id={id} aria-label={label} inputMode="decimal" placeholder={format(baseCost)} value={entry.cost} onChange={(event) => onChange({ cost: clampMoneyInput(event.target.value) })} />
      <span className="text-xs text-muted-foreground">{`per ${baseUnitOf(item)}${lastBought}`}</span>
    </div>
  );
}

export function ReceiptSellingPriceInput({ item, entry, onChange, id, label }: ReceiveFieldProps) {
  const placeholder = sellingPricePlaceholder(item.current_selling_price, useStore().storeProfile?.currency);
  return (
    <Input
      id={id}
      aria-label={label}
      inputMode="decimal"
      placeholder={placeholder}
      value={entry.sellingPrice}
      onChange={(event) => onChange({ sellingPrice: clampMoneyInput(event.target.value) })}
    />
  );
}

export function ReceiptLotInput({ entry, onChange, id, label }: ReceiveFieldProps) {
  return <Input id={id} aria-label={label} placeholder="e.g. BATCH-123" value={entry.lotNumber} onChange={(event) => onChange({ lotNumber: event.target.value })} />;
}

export function ReceiptExpiryInput({ entry, onChange, label }: ReceiveFieldProps) {
  const thisYear = new Date().getFullYear();
  return (
    <DatePickerInput
      aria-label={label}
      value={entry.expiryDate}
      onChange={(expiryDate) => onChange({ expiryDate })}
      disablePast
      fromYear={thisYear}
      toYear={thisYear + 15}
    />
  );
}

/** The pencil beside a line's product name that files the product under another category. */
export function EditCategoryButton({ productName, onEdit }: { productName: string; onEdit: () => void }) {
  return (
    <Button type="button" variant="ghost" size="icon" className="size-7 shrink-0" aria-label={`Edit category of ${productName}`} onClick={onEdit}>
      <PencilIcon />
    </Button>
  );
}
