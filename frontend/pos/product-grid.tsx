"use client";

/**
 * The till's product grid. Catalogs reach 100,000 products, so only the rows near the view are
 * built. When the cart quantity of a product rises (a tap, a scan), its row is brought to the
 * middle of the view unless it is already shown.
 */
import { useVirtualizer } from "@tanstack/react-virtual";
import { useEffect, useRef, useState, type ReactNode, type RefObject } from "react";
import type { BrowserProduct } from "./product-tile";

/** 4 columns from 1280 px of window, 3 from 640 px, else 2. */
export function gridColumnsFor(windowWidth: number): number {
  if (windowWidth >= 1280) return 4;
  if (windowWidth >= 640) return 3;
  return 2;
}

const ROW_OVERSCAN = 6;
const rowEstimate = (columns: number) => (columns === 2 ? 112 : 140);

function useGridColumns(): number {
  const [columns, setColumns] = useState(() => (typeof window === "undefined" ? 4 : gridColumnsFor(window.innerWidth)));
  useEffect(() => {
    const resize = () => setColumns(gridColumnsFor(window.innerWidth));
    resize();
    window.addEventListener("resize", resize);
    return () => window.removeEventListener("resize", resize);
  }, []);
  return columns;
}

/** The product whose cart quantity rose last, and a count that moves with every rise. */
export interface ScrollRequest {
  productId: RefObject<string | null>;
  seq: number;
}

/**
 * Watches the cart quantities for a rise. Kept above the grids: a scan clears the search, which
 * swaps the results grid for the full one in the same render, and the new grid must still see it.
 */
export function useCartRiseScroll(cartQuantities: ReadonlyMap<string, number>): ScrollRequest {
  const productId = useRef<string | null>(null);
  const previous = useRef(cartQuantities);
  const [seq, setSeq] = useState(0);
  useEffect(() => {
    const before = previous.current;
    previous.current = cartQuantities;
    let risen: string | null = null;
    for (const [id, quantity] of cartQuantities) if (quantity > (before.get(id) ?? 0)) risen = id;
    if (risen === null) return;
    productId.current = risen;
    setSeq((count) => count + 1);
  }, [cartQuantities]);
  return { productId, seq };
}

export interface ProductGridProps {
  products: readonly BrowserProduct[];
  renderTile(product: BrowserProduct): ReactNode;
  label: string;
  scrollRequest: ScrollRequest;
}

export function ProductGrid({ products, renderTile, label, scrollRequest }: ProductGridProps) {
  const columns = useGridColumns();
  const scroller = useRef<HTMLDivElement>(null);
  const rowCount = Math.ceil(products.length / columns);
  const virtualizer = useVirtualizer({
    count: rowCount,
    getScrollElement: () => scroller.current,
    estimateSize: () => rowEstimate(columns),
    overscan: ROW_OVERSCAN,
  });

  useEffect(() => {
    virtualizer.measure();
  }, [columns, virtualizer]);

  const { productId: requested, seq } = scrollRequest;
  useEffect(() => {
    const id = requested.current;
    if (id === null) return;
    const index = products.findIndex((product) => product.id === id);
    if (index < 0) return;
    requested.current = null;
    const row = Math.floor(index / columns);
    const element = scroller.current;
    const item = virtualizer.measurementsCache[row];
    if (element && item && item.start >= element.scrollTop && item.end <= element.scrollTop + element.clientHeight) return;
    virtualizer.scrollToIndex(row, { align: "center" });
  }, [seq, requested, products, columns, virtualizer]);

  return (
    <div
      ref={scroller}
      role="region"
      aria-label={label}
      tabIndex={0}
      data-slot="product-grid"
      data-columns={columns}
      className="max-h-[100dvh] min-h-0 flex-1 overflow-y-auto rounded-md outline-none focus-visible:ring-[3px] focus-visible:ring-ring/50"
    >
      <div className="relative w-full" style={{ height: virtualizer.getTotalSize() }}>
        {virtualizer.getVirtualItems().map((row) => (
          <div
            key={row.key}
            data-index={row.index}
            ref={virtualizer.measureElement}
            className="absolute top-0 left-0 grid w-full gap-2 pb-2"
            style={{ transform: `translateY(${row.start}px)`, gridTemplateColumns: `repeat(${columns}, minmax(0, 1fr))` }}
          >
            {products.slice(row.index * columns, row.index * columns + columns).map((product) => (
              <div key={product.id} className="min-w-0">
                {renderTile(product)}
              </div>
            ))}
          </div>
        ))}
      </div>
    </div>
  );
}
