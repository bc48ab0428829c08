"use client";

import { getCategoryIcon } from "@/catalog/category-icon";
import { cn } from "@/foundation/format/cn";
import { Tooltip, TooltipContent, TooltipTrigger } from "@/foundation/ui";
import type { CartProduct } from "./cart-types";
import { stockLevel, type StockLevel } from "./stock-wording";

/** Where a product stands in the till's order. */
export type PosGroup = "suggestion" | "recent" | "common" | "standard";

export type BrowserProduct = CartProduct & { posGroup?: PosGroup };

const GROUP_BADGES: Partial<Record<PosGroup, { label: string; badge: string; tile: string }>> = {
  suggestion: {
    label: "Suggested",
    badge: "bg-violet-100 text-violet-900 dark:bg-violet-950 dark:text-violet-100",
    tile: "bg-violet-50/60 dark:bg-violet-950/30",
  },
  recent: {
    label: "Recent",
    badge: "bg-sky-100 text-sky-900 dark:bg-sky-950 dark:text-sky-100",
    tile: "bg-sky-50/60 dark:bg-sky-950/30",
  },
  common: {
    label: "Popular",
    badge: "bg-amber-100 text-amber-900 dark:bg-amber-950 dark:text-amber-100",
    tile: "bg-amber-50/60 dark:bg-amber-950/30",
  },
};

const STOCK_CHIP: Record<StockLevel, string> = {
  out: "bg-red-100 text-red-800 dark:bg-red-950 dark:text-red-200",
  low: "bg-amber-100 text-amber-900 dark:bg-amber-950 dark:text-amber-100",
  in: "bg-emerald-100 text-emerald-800 dark:bg-emerald-950 dark:text-emerald-200",
};

export interface ProductTileProps {
  product: BrowserProduct;
  /** The product's quantity already in the cart. */
  cartQuantity: number;
  /** The name as the store shows it. */
  displayName: string;
  price: string;
  /** The stock chip's text, or null when the store hides stock levels. */
  stockText: string | null;
  /** Out of stock where the store does not sell without stock: dimmed, yet a tap still adds (spot sourcing). */
  unavailable: boolean;
  onAdd(product: BrowserProduct): void;
}

/** One product of the till's grids. */
export function ProductTile({ product, cartQuantity, displayName, price, stockText, unavailable, onAdd }: ProductTileProps) {
  const Icon = getCategoryIcon(product.category_name);
  const group = product.posGroup ? GROUP_BADGES[product.posGroup] : undefined;
  const details = [product.generic_name, product.strength].filter((part) => part).join(" • ");
  const level = stockLevel(Number(product.stock ?? 0), product.reorder_level);
  return (
    <button
      type="button"
      data-slot="product-tile"
      data-product-id={product.id}
      aria-disabled={unavailable || undefined}
      onClick={() => onAdd(product)}
      className={cn(
        "relative flex h-full w-full flex-col gap-1 rounded-lg border bg-card p-2.5 text-left shadow-xs transition-colors outline-none hover:border-primary focus-visible:ring-[3px] focus-visible:ring-ring/50",
        group?.tile,
        unavailable && "opacity-60",
      )}
    >
      <span className="flex min-h-5 items-center justify-between gap-1">
        {group ? <span className={cn("rounded px-1.5 py-0.5 text-[11px] font-semibold", group.badge)}>{group.label}</span> : <span />}
        {cartQuantity > 0 && (
          <span className="rounded-full bg-primary px-1.5 text-xs font-semibold text-primary-foreground" aria-label={`${cartQuantity} in cart`}>
            {cartQuantity}
          </span>
        )}
      </span>
      <span className="flex items-start gap-1.5">
        <Icon className="mt-0.5 size-4 shrink-0 text-muted-foreground" aria-hidden />
        <Tooltip delayDuration={1000}>
          <TooltipTrigger asChild>
            <span className="line-clamp-2 text-sm leading-tight font-medium" data-slot="product-tile-name">
              {displayName}
            </span>
          </TooltipTrigger>
          <TooltipContent>{displayName}</TooltipContent>
        </Tooltip>
      </span>
      {details && <span className="truncate text-xs text-muted-foreground">{details}</span>}
      <span className="mt-auto flex flex-wrap items-center justify-between gap-1">
        <span className="text-sm font-semibold">{price}</span>
        {stockText !== null && <span className={cn("rounded px-1.5 py-0.5 text-[11px] font-medium", STOCK_CHIP[level])}>{stockText}</span>}
      </span>
    </button>
  );
}
