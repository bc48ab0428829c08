"use client";

/**
 * A cart line's unit price: "<price> each", or, in a reseller sale for a user who may override
 * prices, a field for it. The typed value applies when the field loses focus or on Enter, never
 * below 0; a value that does not read as a number puts the shown price back.
 */
import { useEffect, useState } from "react";
import { useFormatCurrency } from "@/foundation/format/use-format-currency";
import { Input } from "@/foundation/ui";

export interface CartLinePriceProps {
  lineId: string;
  unitPrice: number;
  listPrice: number;
  isResellerSale: boolean;
  /** The user holds `override_price`. */
  canOverridePrice: boolean;
  updateUnitPrice(id: string, price: number): void;
}

export function CartLinePrice({ isResellerSale, canOverridePrice, ...field }: CartLinePriceProps) {
  const format = useFormatCurrency();
  if (!isResellerSale || !canOverridePrice) {
    return <span className="text-xs text-muted-foreground">{format(field.unitPrice)} each</span>;
  }
  return <PriceOverrideField {...field} />;
}

function PriceOverrideField({ lineId, unitPrice, listPrice, updateUnitPrice }: Omit<CartLinePriceProps, "isResellerSale" | "canOverridePrice">) {
  const format = useFormatCurrency();
  const [text, setText] = useState(String(unitPrice));
  useEffect(() => setText(String(unitPrice)), [unitPrice]);

  const apply = () => {
    const value = text.trim() === "" ? Number.NaN : Number(text);
    if (!Number.isFinite(value)) {
      setText(String(unitPrice));
      return;
    }
    const price = Math.max(0, value);
    setText(String(price));
    if (price !== unitPrice) updateUnitPrice(lineId, price);
  };

  return (
    <div data-slot="price-override-field" className="flex items-center gap-1.5 text-xs text-muted-foreground">
      <Input
        type="number"
        min={0}
        inputMode="decimal"
        aria-label="Override unit price"
        className="h-7 w-24 px-2 text-sm"
        value={text}
        onChange={(event) => setText(event.target.value)}
        onBlur={apply}
        onKeyDown={(event) => {
          if (event.key === "Enter") {
            event.preventDefault();
            apply();
          }
        }}
      />
      <span>each (list {format(listPrice)})</span>
    </div>
  );
}

