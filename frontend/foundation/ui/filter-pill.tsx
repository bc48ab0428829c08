"use client";

import { ChevronDownIcon, XIcon } from "lucide-react";
import { cn } from "../format/cn";
import { DropdownMenu, DropdownMenuContent, DropdownMenuRadioGroup, DropdownMenuRadioItem, DropdownMenuTrigger } from "./dropdown-menu";

/** "All" (or the given all-text) for "all"; otherwise "low_stock" becomes "Low Stock". */
export function formatFilterLabel(value: string, allText = "All"): string {
  if (value === "all") return allText;
  return value
    .replace(/_/g, " ")
    .split(" ")
    .map((word) => (word ? word[0].toUpperCase() + word.slice(1) : word))
    .join(" ");
}

export interface FilterPillProps {
  label: string;
  value: string;
  onValueChange: (value: string) => void;
  options: readonly { value: string; label: string }[];
  allValue?: string;
  className?: string;
}

export function FilterPill({ label, value, onValueChange, options, allValue = "all", className }: FilterPillProps) {
  const chosen = options.find((option) => option.value === value)?.label ?? "All";
  const filtered = value !== allValue;
  return (
    <div
      data-slot="filter-pill"
      data-active={filtered || undefined}
      className={cn(
        "inline-flex h-8 items-center rounded-full border text-sm",
        filtered ? "border-primary/40 bg-primary/10 text-primary" : "bg-background",
        className,
      )}
    >
      <DropdownMenu>
        <DropdownMenuTrigger className="inline-flex h-full items-center gap-1 rounded-full px-3 outline-none focus-visible:ring-[3px] focus-visible:ring-ring/50">
          {/* Muted grey is too faint on the tint of an active pill, which keeps its own colour. */}
          <span className={filtered ? undefined : "text-muted-foreground"}>{label}:</span>
          <span className="font-medium">{chosen}</span>
          <ChevronDownIcon className="size-3.5 opacity-60" />
        </DropdownMenuTrigger>
        <DropdownMenuContent align="start">
          <DropdownMenuRadioGroup value={value} onValueChange={onValueChange}>
            {options.map((option) => (
              <DropdownMenuRadioItem key={option.value} value={option.value}>
                {option.label}
              </DropdownMenuRadioItem>
            ))}
          </DropdownMenuRadioGroup>
        </DropdownMenuContent>
      </DropdownMenu>
      {filtered && (
        <button
          type="button"
          aria-label={`Clear ${label} filter`}
          onClick={() => onValueChange(allValue)}
          className="mr-1 rounded-full p-1 hover:bg-primary/15"
        >
          <XIcon className="size-3.5" />
        </button>
      )}
    </div>
  );
}
