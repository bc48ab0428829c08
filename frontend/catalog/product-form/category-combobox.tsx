"use client";

import { CheckIcon, PlusIcon } from "lucide-react";
import { cn } from "@/foundation/format";
import { useCategoryList } from "../use-catalog-queries";
import { PickerField, type PickerItem } from "@/foundation/ui";

export interface CategoryComboboxProps {
  value: string;
  onValueChange: (text: string) => void;
  placeholder?: string;
  id?: string;
  disabled?: boolean;
}

/** Picks a category by name or names a new one; the category is made only when the form is saved. */
export function CategoryCombobox({ value, onValueChange, placeholder = "Select or type category", id, disabled }: CategoryComboboxProps) {
  const { data: categories = [] } = useCategoryList();
  const typed = value.trim();
  const needle = value.toLowerCase();
  const names = categories.map((category) => category.name);
  const matches = names.filter((name) => name.toLowerCase().includes(needle));
  const exact = names.some((name) => name.toLowerCase() === typed.toLowerCase());

  const items: PickerItem[] = [];
  if (typed && !exact) {
    items.push({
      key: "create",
      content: (
        <>
          <PlusIcon className="size-4" />
          {`Create "${typed}"`}
        </>
      ),
      choose: () => onValueChange(typed),
    });
  }
  for (const name of matches) {
    const selected = name.toLowerCase() === typed.toLowerCase();
    items.push({
      key: name,
      selected,
      content: (
        <>
          <CheckIcon className={cn("size-4", selected ? "opacity-100" : "opacity-0")} />
          <span className="capitalize">{name}</span>
        </>
      ),
      choose: () => onValueChange(name),
    });
  }

  return (
    <PickerField
      openOnFocus
      id={id}
      text={value}
      onTextChange={onValueChange}
      placeholder={placeholder}
      disabled={disabled}
      items={items}
      emptyText={names.length === 0 ? "No categories yet - type a name to create your first one." : undefined}
    />
  );
}
