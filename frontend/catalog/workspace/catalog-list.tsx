"use client";

import { useVirtualizer } from "@tanstack/react-virtual";
import { useRef, type ReactNode } from "react";
import { cn, useFormatCurrency } from "@/foundation/format";
import { Badge, Skeleton, SortableHeaderCell, Table, TableBody, TableCell, TableHeader, TableRow, useMediaQuery, type SortDirection } from "@/foundation/ui";
import { useDisplayName, useHasPermission, useStore } from "@/identity";
import { useStockVisibility } from "@/pos/use-stock-visibility";
import { AVG_COST_HINT } from "../product-form/form-rules";
import { quantityInUnit, type CatalogRow, type CatalogSortKey } from "./catalog-rows";

export const CATALOG_ROW_HEIGHT = 72;
const OVERSCAN = 8;
const PLACEHOLDER_ROWS = 8;

export interface CatalogListProps {
  rows: readonly CatalogRow[];
  loading: boolean;
  owed: ReadonlyMap<string, number>;
  sortKey: CatalogSortKey | null;
  sortDirection: SortDirection;
  onSort: (key: CatalogSortKey) => void;
  onOpen?: (row: CatalogRow) => void;
  /** What a row shows in its cells in place of the plain figures (the inline editors). */
  renderCell?: (row: CatalogRow, column: EditableColumn, plain: ReactNode) => ReactNode;
  /** Wraps each row (in a context menu, say); the wrapper keeps the row element as its only child. */
  wrapRow?: (row: CatalogRow, element: ReactNode) => ReactNode;
}

export type EditableColumn = "category" | "sellingPrice" | "stock" | "reorder";

/** The short code below a name: the barcode, else the first 8 characters of the id. */
export const productCode = (row: CatalogRow) => row.barcode || row.id.slice(0, 8);

/** The catalog's rows in a virtual list of 72 px rows; a table from 768 px, two-sided rows below. */
export function CatalogList({ rows, loading, owed, sortKey, sortDirection, onSort, onOpen, renderCell, wrapRow }: CatalogListProps) {
  const { storeType } = useStore();
  const display = useDisplayName();
  const formatCurrency = useFormatCurrency();
  const { describeStock } = useStockVisibility();
  const canSeeCosts = useHasPermission("view_cost_fields");
  const showQuantities = useHasPermission(["view_stock_quantities", "adjust_stock_counts"]);
  const tableLayout = useMediaQuery("(min-width: 768px)");
  const scroller = useRef<HTMLDivElement>(null);
  const virtualizer = useVirtualizer({ count: rows.length, getScrollElement: () => scroller.current, estimateSize: () => CATALOG_ROW_HEIGHT, overscan: OVERSCAN });
  const items = virtualizer.getVirtualItems();
  const pharmacy = storeType === "pharmacy";
  const cell = renderCell ?? ((_row, _column, plain) => plain);
  const wrap = wrapRow ?? ((_row, element) => element);

  const stockText = (row: CatalogRow) => (showQuantities ? quantityInUnit(row.stockQuantity, row.baseUnit) : describeStock(row.stockQuantity, row.reorderLevel));
  const owedText = (row: CatalogRow) => {
    const units = owed.get(row.id) ?? 0;
    if (units <= 0) return null;
    return <span className="text-xs font-medium text-amber-700 dark:text-amber-400">{showQuantities ? `${units} owed` : "Stock owed"}</span>;
  };
  const lowClass = (row: CatalogRow) => (row.stockQuantity <= row.reorderLevel ? "font-semibold text-red-700 dark:text-red-400" : undefined);

  const nameBlock = (row: CatalogRow) => (
    <div className="flex min-w-0 flex-col">
      <div className="flex items-center gap-2">
        <span className="truncate font-medium">{display(row.name)}</span>
        {pharmacy && row.genericName === "" && (
          <Badge variant="outline" title="Missing Generic Name" className="shrink-0">
            No Generic
          </Badge>
        )}
      </div>
      <span className="truncate text-xs text-muted-foreground">{productCode(row)}</span>
    </div>
  );

  const header = (key: CatalogSortKey, label: string, className?: string, tooltip?: string) => (
    <SortableHeaderCell label={label} active={sortKey === key} direction={sortDirection} onClick={() => onSort(key)} className={className} tooltip={tooltip} />
  );

  const before = items.length > 0 ? items[0].start : 0;
  const after = items.length > 0 ? virtualizer.getTotalSize() - items[items.length - 1].end : 0;
  const columns = canSeeCosts ? 6 : 5;

  const rowProps = (row: CatalogRow, index: number) => ({
    "data-index": index,
    "data-slot": "catalog-row",
    ref: virtualizer.measureElement,
    onClick: () => onOpen?.(row),
    className: "group cursor-pointer",
    style: { height: CATALOG_ROW_HEIGHT },
  });

  if (loading && rows.length === 0) {
    return (
      <div className="flex flex-col gap-2" data-slot="catalog-loading">
        {Array.from({ length: PLACEHOLDER_ROWS }, (_, index) => (
          <Skeleton key={index} className="h-16 w-full" />
        ))}
      </div>
    );
  }

  return (
    <div ref={scroller} className="max-h-[calc(100dvh-16rem)] min-h-80 overflow-auto rounded-lg border" data-slot="catalog-list">
      {tableLayout ? (
        <Table>
          <TableHeader className="sticky top-0 z-10 bg-background">
            <TableRow>
              {header("name", "Product")}
              {header("category", "Category")}
              {canSeeCosts && header("costPrice", "Avg Cost", "text-right", AVG_COST_HINT)}
              {header("sellingPrice", "S. Price", "text-right")}
              {header("stockQuantity", "Stock", "text-right")}
              {header("reorderLevel", "Reorder", "text-right")}
            </TableRow>
          </TableHeader>
          <TableBody>
            {before > 0 && (
              <tr aria-hidden>
                <td colSpan={columns} style={{ height: before }} />
              </tr>
            )}
            {items.map((item) => {
              const row = rows[item.index];
              return wrap(
                row,
                <TableRow key={row.id} {...rowProps(row, item.index)}>
                  <TableCell className="max-w-72">{nameBlock(row)}</TableCell>
                  <TableCell className="capitalize">{cell(row, "category", row.category)}</TableCell>
                  {canSeeCosts && (
                    <TableCell className="text-right tabular-nums">
                      <div>{row.costPrice === 0 ? "-" : formatCurrency(row.costPrice)}</div>
                      {row.lastBoughtPrice !== null && (
                        <div className="text-xs text-muted-foreground" title="Cost of the most recently received stock batch">
                          {`Last: ${formatCurrency(row.lastBoughtPrice)}`}
                        </div>
                      )}
                    </TableCell>
                  )}
                  <TableCell className="text-right tabular-nums">{cell(row, "sellingPrice", formatCurrency(row.sellingPrice))}</TableCell>
                  <TableCell className="text-right tabular-nums">
                    {cell(row, "stock", <span className={lowClass(row)}>{stockText(row)}</span>)}
                    {owedText(row)}
                  </TableCell>
                  <TableCell className="text-right tabular-nums">{cell(row, "reorder", row.reorderLevel)}</TableCell>
                </TableRow>,
              );
            })}
            {after > 0 && (
              <tr aria-hidden>
                <td colSpan={columns} style={{ height: after }} />
              </tr>
            )}
          </TableBody>
        </Table>
      ) : (
        <ul style={{ height: virtualizer.getTotalSize(), position: "relative" }}>
          {items.map((item) => {
            const row = rows[item.index];
            return wrap(
              row,
              <li
                key={row.id}
                {...rowProps(row, item.index)}
                className="group absolute inset-x-0 flex cursor-pointer items-center justify-between gap-3 border-b px-3"
                style={{ height: CATALOG_ROW_HEIGHT, transform: `translateY(${item.start}px)` }}
              >
                <div className="flex min-w-0 flex-col">
                  {nameBlock(row)}
                  <span className="truncate text-xs text-muted-foreground capitalize">{row.category}</span>
                </div>
                <div className="flex shrink-0 flex-col items-end text-sm tabular-nums">
                  <span className="font-medium">{formatCurrency(row.sellingPrice)}</span>
                  <span className={cn("text-xs", lowClass(row))}>{stockText(row)}</span>
                  {owedText(row)}
                </div>
              </li>,
            );
          })}
        </ul>
      )}
    </div>
  );
}
