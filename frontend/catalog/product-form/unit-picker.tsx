"use client";

import { PlusIcon } from "lucide-react";
import { useState } from "react";
import { toast } from "sonner";
import { useStore } from "@/identity";
import { parseCustomUnits, unitOptions, withUnitAdded } from "../units";
import { errorDescription, PickerField, type PickerItem } from "@/foundation/ui";

export interface UnitPickerProps {
  value: string;
  onChange: (unit: string) => void;
  placeholder?: string;
  id?: string;
}

/** Picks one of the store's or the built-in units, or adds the typed one to the store's own list. */
export function UnitPicker({ value, onChange, placeholder, id }: UnitPickerProps) {
  const { storeProfile, updateStoreProfile } = useStore();
  const [text, setText] = useState(value);
  const [shownValue, setShownValue] = useState(value);
  if (value !== shownValue) {
    setShownValue(value);
    setText(value);
  }

  const customUnits = parseCustomUnits(storeProfile?.custom_units);
  const typed = text.trim();
  const needle = text === value ? "" : text.toLowerCase();
  const matches = unitOptions(customUnits).filter((unit) => unit.toLowerCase().includes(needle));
  const addable = typed !== "" && !unitOptions(customUnits).some((unit) => unit.toLowerCase() === typed.toLowerCase());

  const take = (unit: string) => {
    setText(unit);
    onChange(unit);
  };
  const add = async () => {
    const next = withUnitAdded(customUnits, typed);
    if (!next) return;
    try {
      await updateStoreProfile({ custom_units: JSON.stringify(next) });
      take(typed);
    } catch (error) {
      // The typed text stays for another try.
      console.error("Saving the store's units failed", error);
      toast.error("Failed to save units", { description: errorDescription(error) });
    }
  };

  const items: PickerItem[] = matches.map((unit) => ({ key: unit, content: unit, selected: unit === value, choose: () => take(unit) }));
  if (addable) {
    items.push({
      key: "add",
      content: (
        <>
          <PlusIcon className="size-4" />
          {`Add "${typed}" as a new unit`}
        </>
      ),
      choose: () => void add(),
    });
  }

  return (
    <PickerField
      openOnFocus
      id={id}
      text={text}
      onTextChange={setText}
      placeholder={placeholder}
      items={items}
      onEnterUnhighlighted={() => {
        if (addable && items.length === 1) {
          void add();
          return true;
        }
        setText(value);
        return false;
      }}
      onDismiss={(how) => {
        if (how === "escape" || how === "outside") setText(value);
      }}
    />
  );
}
