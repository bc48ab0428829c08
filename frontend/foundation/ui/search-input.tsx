"use client";

import { SearchIcon } from "lucide-react";
import type { ComponentProps } from "react";
import { cn } from "../format/cn";
import { Input } from "./input";

export type SearchInputProps = Omit<ComponentProps<"input">, "value" | "onChange"> & {
  value: string;
  onChange: (value: string) => void;
  /** Classes of the field; a muted background unless given. */
  inputClassName?: string;
};

export function SearchInput({
  value,
  onChange,
  placeholder = "Search...",
  className,
  inputClassName = "bg-muted",
  "aria-label": ariaLabel,
  ...props
}: SearchInputProps) {
  return (
    <div data-slot="search-input" className={cn("relative", className)}>
      <SearchIcon className="pointer-events-none absolute top-1/2 left-3 size-4 -translate-y-1/2 text-muted-foreground" />
      <Input
        type="search"
        value={value}
        onChange={(event) => onChange(event.target.value)}
        placeholder={placeholder}
        aria-label={ariaLabel ?? placeholder}
        className={cn("pl-9", inputClassName)}
        {...props}
      />
    </div>
  );
}
