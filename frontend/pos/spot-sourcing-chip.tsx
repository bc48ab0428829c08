"use client";

/**
 * The note under a cart line about sourcing outside the shelf: on a spot-sourced line its cost and
 * a button to edit it; on a product line asking for more than the recorded stock, an offer to
 * source it outside. Either button opens the sourcing dialog for the line.
 */
import { PackageSearch } from "lucide-react";
import { useFormatCurrency } from "@/foundation/format/use-format-currency";
import { Button } from "@/foundation/ui";
import { isServiceLine, type CartLine } from "./cart-types";

export interface SpotSourcingChipProps {
  line: CartLine;
  isPrescriptionLocked: boolean;
  onOpen(line: CartLine): void;
}

export function SpotSourcingChip({ line, isPrescriptionLocked, onOpen }: SpotSourcingChipProps) {
  const format = useFormatCurrency();
  if (line.is_spot_sourced) {
    return (
      <div data-slot="spot-sourcing-chip" className="flex items-center gap-2 text-xs">
        <Button type="button" size="sm" variant="outline" className="h-6 px-2 text-xs" title="Edit spot sourcing details" onClick={() => onOpen(line)}>
          <PackageSearch aria-hidden="true" />
          Spot Sourced
        </Button>
        <span className="text-muted-foreground">Cost {format(line.sourcing_cost ?? line.cost_price ?? 0)}</span>
      </div>
    );
  }
  const stock = line.stock;
  if (isServiceLine(line) || isPrescriptionLocked || stock === null || stock === undefined || line.quantity <= stock) return null;
  return (
    <div data-slot="spot-sourcing-chip" className="flex items-center gap-2 text-xs">
      <Button
        type="button"
        size="sm"
        variant="outline"
        className="h-6 px-2 text-xs"
        title="Source this item on the spot from an external store"
        onClick={() => onOpen(line)}
      >
        <PackageSearch aria-hidden="true" />
        Source outside
      </Button>
      <span className="text-muted-foreground">{stock <= 0 ? "Out of stock" : `${line.quantity - stock} short`}</span>
    </div>
  );
}
