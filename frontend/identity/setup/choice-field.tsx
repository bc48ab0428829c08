"use client";

import { Label } from "@/foundation/ui/label";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "@/foundation/ui/select";

interface ChoiceFieldProps {
  id: string;
  label: string;
  value: string;
  options: readonly { value: string; label: string }[];
  placeholder?: string;
  onChange(value: string): void;
}

/** A labelled pick of one option, as the setup steps ask for a store type or a store. */
export function ChoiceField({ id, label, value, options, placeholder, onChange }: ChoiceFieldProps) {
  return (
    <div className="flex flex-col gap-1.5">
      <Label htmlFor={id}>{label}</Label>
      <Select value={value} onValueChange={onChange}>
        <SelectTrigger id={id} className="w-full">
          <SelectValue placeholder={placeholder} />
        </SelectTrigger>
        <SelectContent>
          {options.map((option) => (
            <SelectItem key={option.value} value={option.value}>
              {option.label}
            </SelectItem>
          ))}
        </SelectContent>
      </Select>
    </div>
  );
}
