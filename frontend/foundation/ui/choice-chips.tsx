"use client";

import { cn } from "../format/cn";
import { Button } from "./button";

export interface ChoiceChipsProps {
  /** Names the group for assistive technology. */
  label: string;
  options: readonly { value: string; label: string }[];
  value: string;
  onValueChange(value: string): void;
  className?: string;
}

/** A row of round toggle buttons of which one is chosen: category or status filters. */
export function ChoiceChips({ label, options, value, onValueChange, className }: ChoiceChipsProps) {
  return (
    <div role="group" aria-label={label} data-slot="choice-chips" className={cn("flex gap-2 overflow-x-auto pb-1", className)}>
      {options.map((option) => (
        <Button
          key={option.value}
          type="button"
          size="sm"
          variant={value === option.value ? "default" : "outline"}
          aria-pressed={value === option.value}
          className="rounded-full"
          onClick={() => onValueChange(option.value)}
        >
          {option.label}
        </Button>
      ))}
    </div>
  );
}
