"use client";

/**
 * The reseller-sale switch of the cart panel and, while it is on, the choice of who the markup is
 * for. Shown only with lines in the cart and reseller sales enabled for the store; when the store
 * turns them off, a reseller sale in progress is switched off.
 */
import { Check } from "lucide-react";
import { forwardRef, useEffect } from "react";
import { Button, Label, Switch } from "@/foundation/ui";
import { cn } from "@/foundation/format/cn";
import type { MarkupType } from "./cart-types";

export interface ResellerSalePickerProps {
  hasLines: boolean;
  /** The store's `markup_sales_enabled` is 1. */
  enabled: boolean;
  isResellerSale: boolean;
  markupType: MarkupType | null;
  setIsResellerSale(on: boolean): void;
  setMarkupType(type: MarkupType): void;
  className?: string;
}

const CHOICES: readonly { type: MarkupType; label: string }[] = [
  { type: "reseller", label: "For a Reseller Agent" },
  { type: "store", label: "Store Markup" },
];

export const ResellerSalePicker = forwardRef<HTMLDivElement, ResellerSalePickerProps>(function ResellerSalePicker(
  { hasLines, enabled, isResellerSale, markupType, setIsResellerSale, setMarkupType, className },
  ref,
) {
  useEffect(() => {
    if (!enabled && isResellerSale) setIsResellerSale(false);
  }, [enabled, isResellerSale, setIsResellerSale]);

  if (!hasLines || !enabled) return null;
  return (
    <div ref={ref} data-slot="reseller-sale-picker" className={cn("grid gap-2 rounded-md border p-3", className)}>
      <div className="flex items-center justify-between gap-2">
        <Label htmlFor="reseller-sale-switch">Reseller sale</Label>
        <Switch id="reseller-sale-switch" checked={isResellerSale} onCheckedChange={setIsResellerSale} />
      </div>
      {isResellerSale && (
        <div role="group" aria-label="Who the markup is for" className="grid grid-cols-2 gap-2">
          {CHOICES.map((choice) => (
            <Button
              key={choice.type}
              type="button"
              size="sm"
              variant="outline"
              className={cn(markupType === choice.type && "border-primary font-semibold ring-1 ring-primary")}
              aria-pressed={markupType === choice.type}
              onClick={() => setMarkupType(choice.type)}
            >
              {markupType === choice.type && <Check aria-hidden="true" />}
              {choice.label}
            </Button>
          ))}
        </div>
      )}
    </div>
  );
});
