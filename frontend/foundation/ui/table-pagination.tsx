"use client";

import { ChevronLeftIcon, ChevronRightIcon } from "lucide-react";
import { Button } from "./button";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "./select";

export interface TablePaginationProps {
  page: number;
  totalPages: number;
  totalItems: number;
  pageSize: number;
  onPageChange: (page: number) => void;
  onPageSizeChange: (size: number) => void;
  pageSizeOptions?: readonly number[];
}

/** The first and last item of a page, 1-based; the first is 0 when there are no items. */
export function pageRange(page: number, pageSize: number, totalItems: number): { first: number; last: number } {
  return {
    first: totalItems === 0 ? 0 : (page - 1) * pageSize + 1,
    last: Math.min(page * pageSize, totalItems),
  };
}

export function TablePagination({
  page,
  totalPages,
  totalItems,
  pageSize,
  onPageChange,
  onPageSizeChange,
  pageSizeOptions = [10, 25, 50, 100, 500],
}: TablePaginationProps) {
  const { first, last } = pageRange(page, pageSize, totalItems);
  return (
    <div data-slot="table-pagination" className="flex flex-wrap items-center justify-between gap-3 px-2 py-3 text-sm">
      <div className="flex items-center gap-2">
        <span className="text-muted-foreground">Rows per page</span>
        <Select value={String(pageSize)} onValueChange={(size) => onPageSizeChange(Number(size))}>
          <SelectTrigger aria-label="Rows per page" className="h-8 w-20">
            <SelectValue />
          </SelectTrigger>
          <SelectContent>
            {pageSizeOptions.map((size) => (
              <SelectItem key={size} value={String(size)}>
                {size}
              </SelectItem>
            ))}
          </SelectContent>
        </Select>
      </div>
      {totalItems > 0 && (
        <span data-slot="table-pagination-range" className="text-muted-foreground">
          {`Showing ${first}–${last} of ${totalItems}`}
        </span>
      )}
      <div className="flex items-center gap-2">
        <span data-slot="table-pagination-page">{`Page ${page} of ${totalPages}`}</span>
        <Button variant="outline" size="icon" aria-label="Previous page" disabled={page <= 1} onClick={() => onPageChange(page - 1)}>
          <ChevronLeftIcon />
        </Button>
        <Button
          variant="outline"
          size="icon"
          aria-label="Next page"
          disabled={page >= totalPages}
          onClick={() => onPageChange(page + 1)}
        >
          <ChevronRightIcon />
        </Button>
      </div>
    </div>
  );
}
