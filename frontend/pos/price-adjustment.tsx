"use client";

/** How far a sale or a line was sold from the list price: a badge for the sale, a note for a line. */
import { useFormatCurrency } from "@/foundation/format/use-format-currency";
import { Badge } from "@/foundation/ui";

/** Below half a kobo a difference is float dust, neither markup nor cut. */
const PRICE_STEP = 0.005;

export function PriceAdjustmentBadge({ markup, cut }: { markup: number | null | undefined; cut: number | null | undefined }) {
  const format = useFormatCurrency();
  const up = Number(markup) || 0;
  const down = Number(cut) || 0;
  if (up <= PRICE_STEP && down <= PRICE_STEP) return null;
  return (
    <span data-slot="price-adjustment-badge" className="inline-flex flex-wrap gap-1">
      {up > PRICE_STEP ? (
        <Badge variant="outline" className="border-emerald-600/40 text-emerald-800 dark:text-emerald-300">{`+${format(up)}`}</Badge>
      ) : null}
      {down > PRICE_STEP ? (
        <Badge variant="outline" className="border-red-600/40 text-red-800 dark:text-red-300">{`Price cut −${format(down)}`}</Badge>
      ) : null}
    </span>
  );
}

export function LinePriceNote({ unitPrice, listPrice }: { unitPrice: number; listPrice: number | null | undefined }) {
  const format = useFormatCurrency();
  if (listPrice === null || listPrice === undefined) return null;
  const difference = Number(unitPrice) - Number(listPrice);
  if (!(Math.abs(difference) > PRICE_STEP)) return null;
  const markup = difference > 0;
  return (
    <span data-slot="line-price-note" className={markup ? "block text-xs text-emerald-700 dark:text-emerald-400" : "block text-xs text-red-700 dark:text-red-400"}>
      {`list ${format(Number(listPrice))} · ${markup ? "+" : "−"}${format(Math.abs(difference))} each`}
    </span>
  );
}
