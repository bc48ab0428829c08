"use client";

import { useState, type KeyboardEvent } from "react";
import { cn } from "../format/cn";

export interface EditableNumberCellProps {
  value: number;
  onCommit: (value: number) => void;
  /** Turns the typed text into a number (NaN when it is none); parseFloat unless given. */
  parse?: (text: string) => number;
  min?: number;
  step?: number;
  error?: boolean;
  widthClassName?: string;
  autoFocus?: boolean;
  onBlur?: () => void;
  onCancel?: () => void;
  onSubmit?: () => void;
  onClear?: () => void;
  "aria-label"?: string;
  inputMode?: "numeric" | "decimal";
  placeholder?: string;
  className?: string;
}

/**
 * A number typed into a table cell. Each change that reads as a number is committed at once (never
 * below `min`); while focused the field keeps exactly what the user typed.
 */
export function EditableNumberCell({
  value,
  onCommit,
  parse = Number.parseFloat,
  min = 0,
  step,
  error,
  widthClassName = "w-20",
  autoFocus,
  onBlur,
  onCancel,
  onSubmit,
  onClear,
  "aria-label": ariaLabel,
  inputMode,
  placeholder,
  className,
}: EditableNumberCellProps) {
  const [draft, setDraft] = useState<string | null>(null);

  const change = (text: string) => {
    setDraft(text);
    if (text.trim() === "" || text.trim() === "-") return;
    const parsed = parse(text);
    if (!Number.isNaN(parsed)) onCommit(Math.max(parsed, min));
  };

  const leave = () => {
    if (draft !== null && draft.trim() === "" && onClear) onClear();
    setDraft(null);
    onBlur?.();
  };

  const handleKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Enter") {
      event.preventDefault();
      if (onSubmit) onSubmit();
      else event.currentTarget.blur();
    } else if (event.key === "Escape") {
      onCancel?.();
    }
  };

  return (
    <input
      type="text"
      data-slot="editable-number-cell"
      inputMode={inputMode ?? (step !== undefined ? "decimal" : "numeric")}
      aria-label={ariaLabel}
      aria-invalid={error || undefined}
      placeholder={placeholder}
      autoFocus={autoFocus}
      value={draft ?? String(value)}
      onFocus={(event) => {
        setDraft(String(value));
        event.currentTarget.select();
      }}
      onChange={(event) => change(event.target.value)}
      onBlur={leave}
      onKeyDown={handleKeyDown}
      className={cn(
        "h-8 rounded-md border border-input bg-transparent px-2 text-right text-sm tabular-nums shadow-xs outline-none focus-visible:border-ring focus-visible:ring-[3px] focus-visible:ring-ring/50 aria-invalid:border-destructive",
        widthClassName,
        className,
      )}
    />
  );
}
