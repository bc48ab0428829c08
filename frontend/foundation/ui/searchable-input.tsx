"use client";

import { useMemo, useState, type ComponentProps } from "react";
import { PickerField, type PickerItem } from "./picker-field";

export type SearchableOption = string | { label: string; value: string };

interface NormalOption {
  label: string;
  value: string;
}

export type SearchableInputProps = Omit<ComponentProps<"input">, "value" | "onChange" | "ref"> & {
  options: readonly SearchableOption[];
  value: string;
  onValueChange: (value: string) => void;
  onEscape?: () => void;
  /** Called when a value is settled: an option taken, or the typed text on Enter. */
  onCommit?: (value: string) => void;
};

function normalise(option: SearchableOption): NormalOption {
  return typeof option === "string" ? { label: option, value: option } : option;
}

/** Free text with suggestions: the typed text is the value unless an option is taken. */
export function SearchableInput({ options, value, onValueChange, onEscape, onCommit, className, ...props }: SearchableInputProps) {
  const all = useMemo(() => options.map(normalise), [options]);
  const shownText = all.find((option) => option.value === value)?.label ?? value;
  const [text, setText] = useState(shownText);
  const [reported, setReported] = useState(value);

  // A value set from outside (not the one this field just reported) replaces the text.
  if (value !== reported) {
    setReported(value);
    setText(shownText);
  }

  const report = (next: string) => {
    setReported(next);
    onValueChange(next);
  };

  const needle = text.toLowerCase();
  const items: PickerItem[] = all
    .filter((option) => option.label.toLowerCase().includes(needle) || option.value.toLowerCase().includes(needle))
    .map((option, index) => ({
      key: `${option.value}-${index}`,
      content: <span className="truncate">{option.label}</span>,
      choose: () => {
        setText(option.label);
        report(option.value);
        onCommit?.(option.value);
      },
    }));

  return (
    <PickerField
      {...props}
      data-slot="searchable-input"
      inputClassName={className}
      text={text}
      onTextChange={(next) => {
        setText(next);
        report(next);
      }}
      items={items}
      onEnterUnhighlighted={() => {
        onCommit?.(text);
        return true;
      }}
      onDismiss={(how) => {
        if (how === "escape") onEscape?.();
      }}
    />
  );
}
