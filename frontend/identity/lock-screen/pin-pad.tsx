"use client";

import { Delete } from "lucide-react";
import { Button } from "@/foundation/ui/button";

interface PinPadProps {
  value: string;
  onChange(value: string): void;
  maxLength?: number;
  onSubmit?(value: string): void;
}

const DIGITS = ["1", "2", "3", "4", "5", "6", "7", "8", "9"];

/** An on-screen keypad: digits 1-9, then an empty cell, 0 and delete. */
export function PinPad({ value, onChange, maxLength = 4, onSubmit }: PinPadProps) {
  const press = (digit: string) => {
    if (value.length >= maxLength) return;
    const next = value + digit;
    onChange(next);
    if (next.length === maxLength) onSubmit?.(next);
  };
  const key = (digit: string) => (
    <Button key={digit} type="button" variant="outline" className="h-14 text-xl font-semibold" onClick={() => press(digit)}>
      {digit}
    </Button>
  );
  return (
    <div data-slot="pin-pad" className="grid w-full max-w-64 grid-cols-3 gap-3">
      {DIGITS.map(key)}
      <span aria-hidden="true" />
      {key("0")}
      <Button
        type="button"
        variant="ghost"
        className="h-14"
        aria-label="Delete last digit"
        onClick={() => onChange(value.slice(0, -1))}
      >
        <Delete aria-hidden="true" />
      </Button>
    </div>
  );
}
