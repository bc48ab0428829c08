"use client";

import { Command } from "cmdk";
import { CheckIcon, ChevronsUpDownIcon, SearchIcon } from "lucide-react";
import { useState } from "react";
import { cn } from "../format/cn";
import { Button } from "./button";
import { Popover, PopoverContent, PopoverTrigger } from "./popover";

export interface ComboboxProps {
  options: readonly string[];
  value: string;
  onChange: (value: string) => void;
  placeholder?: string;
  emptyText?: string;
  disabled?: boolean;
  className?: string;
  /** The trigger's id, so that a `<Label htmlFor>` of the field names it. */
  id?: string;
  "aria-label"?: string;
  "aria-labelledby"?: string;
}

/** Pick one option from a searchable list; picking the chosen option again clears it. */
export function Combobox({
  options,
  value,
  onChange,
  placeholder = "Select...",
  emptyText = "No option found.",
  disabled,
  className,
  id,
  "aria-label": ariaLabel,
  "aria-labelledby": ariaLabelledBy,
}: ComboboxProps) {
  const [open, setOpen] = useState(false);
  // A combobox is not named by the value it shows: without a label of its field, the placeholder names it.
  const label = ariaLabel ?? (id || ariaLabelledBy ? undefined : placeholder);
  return (
    <Popover open={open} onOpenChange={setOpen}>
      <PopoverTrigger asChild>
        <Button
          variant="outline"
          id={id}
          role="combobox"
          aria-expanded={open}
          aria-label={label}
          aria-labelledby={ariaLabelledBy}
          disabled={disabled}
          data-slot="combobox-trigger"
          className={cn("w-full justify-between font-normal", !value && "text-muted-foreground", className)}
        >
          <span className="truncate">{value || placeholder}</span>
          <ChevronsUpDownIcon className="opacity-50" />
        </Button>
      </PopoverTrigger>
      <PopoverContent className="w-(--radix-popover-trigger-width) min-w-48 p-0" align="start">
        <Command data-slot="command" className="flex flex-col overflow-hidden rounded-md">
          <div className="flex items-center gap-2 border-b px-3">
            <SearchIcon className="size-4 shrink-0 opacity-50" />
            <Command.Input
              data-slot="command-input"
              placeholder="Search..."
              className="flex h-9 w-full bg-transparent py-3 text-sm outline-hidden placeholder:text-muted-foreground"
            />
          </div>
          <Command.List data-slot="command-list" className="max-h-[300px] overflow-x-hidden overflow-y-auto p-1">
            <Command.Empty data-slot="command-empty" className="py-6 text-center text-sm">
              {emptyText}
            </Command.Empty>
            {options.map((option) => (
              <Command.Item
                key={option}
                value={option}
                data-slot="command-item"
                onSelect={() => {
                  onChange(option === value ? "" : option);
                  setOpen(false);
                }}
                className="relative flex cursor-default items-center gap-2 rounded-sm px-2 py-1.5 text-sm outline-hidden select-none data-[selected=true]:bg-accent data-[selected=true]:text-accent-foreground"
              >
                <CheckIcon className={cn("size-4", option === value ? "opacity-100" : "opacity-0")} />
                {option}
              </Command.Item>
            ))}
          </Command.List>
        </Command>
      </PopoverContent>
    </Popover>
  );
}
