"use client";

/**
 * A table whose body draws only the rows near the view: the scroll area holds a real table, and
 * two spacer rows stand in for the rows above and below, so headers, roles and sorting stay those
 * of a plain table.
 */
import { useVirtualizer } from "@tanstack/react-virtual";
import { useCallback, useRef, type ReactNode } from "react";
import { cn } from "../format/cn";

export interface VirtualTableProps<T> {
  rows: readonly T[];
  rowHeight: number;
  overscan: number;
  /** The header row(s), inside the table head. */
  header: ReactNode;
  columnCount: number;
  renderRow: (row: T, index: number) => ReactNode;
  className?: string;
  "aria-label"?: string;
  /** Receives the scroll area, for callers that scroll it themselves. */
  scrollAreaRef?: (element: HTMLDivElement | null) => void;
}

export function VirtualTable<T>({ rows, rowHeight, overscan, header, columnCount, renderRow, className, scrollAreaRef, ...rest }: VirtualTableProps<T>) {
  const scrollRef = useRef<HTMLDivElement>(null);
  // Stable, so that React hands the element over once, not on every render.
  const attachScrollArea = useCallback(
    (element: HTMLDivElement | null) => {
      scrollRef.current = element;
      scrollAreaRef?.(element);
    },
    [scrollAreaRef],
  );
  const virtualizer = useVirtualizer({
    count: rows.length,
    getScrollElement: () => scrollRef.current,
    estimateSize: () => rowHeight,
    overscan,
    // Before the first measure (and in layouts without size) draw a screenful rather than nothing.
    initialRect: { width: 0, height: rowHeight * 12 },
  });
  const items = virtualizer.getVirtualItems();
  const before = items.length > 0 ? items[0].start : 0;
  const after = items.length > 0 ? virtualizer.getTotalSize() - items[items.length - 1].end : 0;

  return (
    <div
      ref={attachScrollArea}
      className={cn("relative max-h-[65vh] overflow-auto rounded-md border", className)} data-slot="virtual-table" tabIndex={0} aria-label={rest["aria-label"]} role="region">
      <table className="w-full caption-bottom text-sm">
        <thead className="sticky top-0 z-10 bg-background [&_tr]:border-b">{header}</thead>
        <tbody>
          {before > 0 ? (
            <tr aria-hidden>
              <td colSpan={columnCount} style={{ height: before, padding: 0 }} />
            </tr>
          ) : null}
          {items.map((item) => renderRow(rows[item.index], item.index))}
          {after > 0 ? (
            <tr aria-hidden>
              <td colSpan={columnCount} style={{ height: after, padding: 0 }} />
            </tr>
          ) : null}
        </tbody>
      </table>
    </div>
  );
}
