"use client";

import { ArrowDownIcon, ArrowUpDownIcon, ArrowUpIcon } from "lucide-react";
import type { ReactNode } from "react";
import { cn } from "../format/cn";
import { HintTooltip } from "./hint-tooltip";
import { TableHead } from "./table";
import type { SortDirection } from "./use-sortable-data";

export interface SortableHeaderCellProps {
  label: ReactNode;
  active: boolean;
  direction: SortDirection;
  onClick: () => void;
  className?: string;
  tooltip?: ReactNode;
}

export function SortableHeaderCell({ label, active, direction, onClick, className, tooltip }: SortableHeaderCellProps) {
  const Arrow = !active ? ArrowUpDownIcon : direction === "asc" ? ArrowUpIcon : ArrowDownIcon;
  const button = (
    <button
      type="button"
      onClick={onClick}
      data-slot="sortable-header-button"
      data-sort={active ? direction : undefined}
      className="inline-flex items-center gap-1 font-medium"
    >
      {label}
      <Arrow aria-hidden className={cn("size-3.5", !active && "opacity-30")} />
    </button>
  );
  return (
    <TableHead
      aria-sort={active ? (direction === "asc" ? "ascending" : "descending") : undefined}
      className={className}
    >
      {tooltip ? <HintTooltip text={tooltip}>{button}</HintTooltip> : button}
    </TableHead>
  );
}
