"use client";

import { getQuickCashOptions } from "@/foundation/money";
import { parseTendered } from "./payment-validation";

export interface QuickCashButtonsProps {
  total: number;
  /** The tendered amount as typed. */
  amountPaid: string;
  onPick(amount: number): void;
  format(amount: number): string;
  disabled?: boolean;
}

/**
 * The quick-cash row: the total rounded up to a whole unit (marked "Exact") and the next note
 * amounts above it. Nothing when the total is not above 0.
 */
export function QuickCashButtons({ total, amountPaid, onPick, format, disabled }: QuickCashButtonsProps) {
  const options = getQuickCashOptions(total);
  if (total <= 0 || options.length === 0) return null;
  const exact = Math.ceil(total);
  const tendered = parseTendered(amountPaid);
  return (
    <div className="flex flex-wrap items-center gap-2" data-slot="quick-cash">
      <span className="text-sm text-muted-foreground">Quick:</span>
      {options.map((amount) => {
        const chosen = tendered === amount;
        return (
          <button
            key={amount}
            type="button"
            disabled={disabled}
            aria-pressed={chosen}
            onClick={() => onPick(amount)}
            className={
              chosen
                ? "rounded-md border border-primary bg-primary px-2.5 py-1 text-sm font-medium text-primary-foreground"
                : "rounded-md border bg-background px-2.5 py-1 text-sm font-medium hover:bg-accent"
            }
          >
            {amount === exact ? `Exact (${format(amount)})` : format(amount)}
          </button>
        );
      })}
    </div>
  );
}
